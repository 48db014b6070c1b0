/*
 * Plays AudioSource components through whichever AudioDevice is open, keeping voices, listener and
 * device changes in one shared AudioModule. Sources forward Play, Stop and Pause to the module,
 * which borrows a voice id from the device and returns it to a free list afterwards. Render then
 * does the per-frame work: it replaces a lost device, retires faded voices, places the listener
 * and pushes each sounding source's settings. Stops and pauses on an audible device take effect in
 * two steps, silence first and the real stop or pause in a later Render, so they depend on Render
 * being called. AudioBackend connects all this to the engine's module hooks.
 */
#include "platform/audio/audio_module.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/app.h"
#include "platform/core/app_options.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/device/backends.h"

namespace rl {

AudioModule& AudioModule::Instance() {
    // Never destroyed: clips released at process exit still find it.
    static AudioModule* m = new AudioModule();
    return *m;
}

// The silent device is in place from the start, so the code here can use device_ without a null
// check. The reserve of 32 on the fading lists is also a limit: StopSource compares against that
// capacity and never lets the list grow past it.
AudioModule::AudioModule() : device_(CreateNullAudioDevice()) {
    sources_.reserve(128);
    listeners_.reserve(4);
    freeVoices_.reserve(128);
    fading_.reserve(32);
    fadingNext_.reserve(32);
    Engine::applicationPauseChanged().Subscribe([this](bool paused) { OnAppPause(paused); }, this);
}

std::vector<AudioModule::Sounding> AudioModule::SoundingNow() const {
    // Read before the new device is made: making it switches OpenAL's current context.
    std::vector<Sounding> sounding;
    for (AudioSource* s : sources_)
        if (HasVoice(*s) && s->clip && device_->State(s->voice_) != VoiceState::Stopped)
            sounding.push_back({s, device_->Time(s->voice_), s->paused_});
    return sounding;
}

// Voice ids mean something only to the device that made them, so everything holding one is emptied
// before the old device goes. The sources in carryOn are then started afresh at their recorded
// times. Callers must collect that list beforehand, while the old voices can still be asked.
void AudioModule::SwitchDevice(std::unique_ptr<AudioDevice> device, const std::vector<Sounding>& carryOn) {
    // Voices belong to the old device; sources ask the new one for fresh voices.
    for (AudioSource* s : sources_) {
        s->voice_ = -1;
        s->held_ = false;
    }
    freeVoices_.clear();
    fading_.clear();
    fadingNext_.clear();
    device_.reset();
    device_ = std::move(device);
    ++generation_;
    // The pause state lives in the module, so a device opened while the app is in the background
    // has to be told of it.
    if (appPaused_) device_->SetDevicePaused(true);
    // A device that mixes samples gets them decoded off the main thread; the silent one
    // needs the clips' lengths only.
    AudioClip::DecodeInBackground(device_->NeedsSamples());
    // What sounded on the old device goes on where it was on the new one (a lost device
    // reopened): the music does not start over, a playlist does not skip a track.
    for (const Sounding& k : carryOn) {
        // The list holds plain pointers, so a source is touched only if it is still registered.
        if (std::find(sources_.begin(), sources_.end(), k.source) == sources_.end()) continue;
        StartSource(*k.source, k.time);
        if (k.paused && HasVoice(*k.source)) {
            // StartSource clears paused_, so a sound the game had paused gets its flag and its
            // device pause back only after the start.
            k.source->paused_ = true;
            device_->Pause(k.source->voice_);
        }
    }
}

// The generation check rejects an id taken from an earlier device, which could by now number some
// other source's voice on the present one.
bool AudioModule::HasVoice(const AudioSource& s) const { return s.voice_ >= 0 && s.generation_ == generation_; }

void AudioModule::UseNullDevice() { SwitchDevice(CreateNullAudioDevice(), {}); }

bool AudioModule::OpenDefaultDevice(std::string& error) {
    std::vector<Sounding> sounding = SoundingNow();
    std::unique_ptr<AudioDevice> d = CreateOpenAlDevice(error);
    if (!d) {
        // The game keeps the sounds' timing without sound.
        SwitchDevice(CreateNullAudioDevice(), sounding);
        return false;
    }
    SwitchDevice(std::move(d), sounding);
    return true;
}

// Unlike OpenDefaultDevice, a failure here leaves the current device and its voices as they were.
bool AudioModule::OpenLoopback(int frequency, std::string& error) {
    std::vector<Sounding> sounding = SoundingNow();
    std::unique_ptr<AudioDevice> d = CreateOpenAlLoopbackDevice(frequency, error);
    if (!d) return false;
    SwitchDevice(std::move(d), sounding);
    return true;
}

void AudioModule::RenderMix(float* out, int frames) { RenderLoopback(*device_, out, frames); }

bool AudioModule::StartCapture(const std::string& path, int frequency, std::string& error) {
    if (!OpenLoopback(frequency, error)) return false;
    if (!capture_.Open(path, frequency, error)) {
        // The loopback device is already in use by now, and without a file nobody would ask it for
        // its mix, so the silent device takes over.
        UseNullDevice();
        return false;
    }
    capturing_ = true;
    captureCarry_ = 0.0;
    // Room for a tenth of a second in stereo: at 48000 Hz that is 4800 frames, 9600 floats. Longer
    // frames make the buffer grow.
    captureBuffer_.reserve(static_cast<size_t>(frequency) / 10 * 2);
    return true;
}

void AudioModule::CaptureFrame() {
    if (!capturing_ || !capture_.IsOpen()) return;
    // A frame's time is seldom a whole number of sample frames: the remainder carries on to
    // the next frame, so the capture keeps the game's clock.
    const double want = captureCarry_ + static_cast<double>(Time::unscaledDeltaTime()) * capture_.Rate();
    // At 48000 Hz a frame of 0.0069 s wants 331.2 sample frames: 331 are rendered and 0.2 is
    // carried, so the next such frame wants 331.4. A stall is cut to ten seconds of sound, and the
    // clamp on the carry drops the rest rather than rendering it later.
    const int frames = static_cast<int>(std::clamp(std::floor(want), 0.0, 10.0 * capture_.Rate()));
    captureCarry_ = std::clamp(want - frames, 0.0, 1.0);
    if (frames <= 0) return;
    if (captureBuffer_.size() < static_cast<size_t>(frames) * 2) captureBuffer_.resize(static_cast<size_t>(frames) * 2);
    RenderMix(captureBuffer_.data(), frames);
    capture_.Add(captureBuffer_.data(), frames);
}

void AudioModule::ClipCreated(const AudioClip& clip) { Instance().device_->PrepareClip(clip); }
void AudioModule::ClipDestroyed(const AudioClip* clip) { Instance().device_->ForgetClip(clip); }

void AudioModule::Register(AudioSource* s) {
    if (s->registered_) return;
    s->registered_ = true;
    sources_.push_back(s);
}

// Runs from both OnDestroy and the destructor; registered_ makes the second call do nothing. If
// StopSource handed the voice to the fading list, HasVoice is false here and Render frees the
// voice later. Otherwise it goes back to the free list at once, so an id is never returned twice.
void AudioModule::Unregister(AudioSource* s) {
    if (!s->registered_) return;
    StopSource(*s);
    if (HasVoice(*s)) {
        device_->Stop(s->voice_);
        freeVoices_.push_back(s->voice_);
    }
    s->voice_ = -1;
    s->registered_ = false;
    std::erase(sources_, s);
}

void AudioModule::RegisterListener(AudioListener* l) {
    if (std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) listeners_.push_back(l);
}
void AudioModule::UnregisterListener(AudioListener* l) { std::erase(listeners_, l); }

int AudioModule::AcquireVoice() {
    if (!freeVoices_.empty()) {
        int v = freeVoices_.back();
        freeVoices_.pop_back();
        return v;
    }
    return device_->CreateVoice();
}

// Needs a source that holds a voice. Render repeats this for each sounding source, which is how
// changes to volume, pitch or position reach a sound already playing.
void AudioModule::ApplyTo(AudioSource& s, float gainScale) {
    VoiceParams p;
    p.gain = Mathf::Clamp01(s.volume) * gainScale;
    p.pitch = Mathf::Clamp(s.pitch, 0.01f, 8.0f);
    p.loop = s.loop;
    // There is no partial blend: 0.4 plays flat to the speakers, 0.5 is fully positional.
    p.spatial = s.spatialBlend >= 0.5f;
    p.linearRolloff = s.rolloffMode == AudioRolloffMode::Linear;
    p.minDistance = std::max(s.minDistance, 0.01f);
    // Keeps the range from turning inside out: with both distances at 0, both become 0.01.
    p.maxDistance = std::max(s.maxDistance, p.minDistance);
    if (Transform* t = s.transform()) p.position = t->position();
    device_->Apply(s.voice_, p);
}

void AudioModule::StartSource(AudioSource& s, float offset) {
    Register(&s);
    if (!s.clip) return;
    // A restart fades the old sound out on its own voice and starts on a fresh one.
    StopSource(s);
    // A voice that StopSource stopped outright is still the source's and is used again. One that
    // went off to fade left voice_ at -1, so another is acquired. When the device has none left,
    // the source stays silent and the next Play tries again.
    if (!HasVoice(s)) {
        s.voice_ = AcquireVoice();
        s.generation_ = generation_;
        if (s.voice_ < 0) return;
    }
    s.paused_ = false;
    s.held_ = false;
    s.delay_ = -1.0f;
    s.quietSince_ = -1;
    bool listenerHolds = AudioListener::pause && !s.ignoreListenerPause;
    // Settings go in before the start, so the first samples are already mixed at the right level
    // and place.
    ApplyTo(s, 1.0f);
    device_->Start(s.voice_, *s.clip, std::clamp(offset, 0.0f, s.clip->length()));
    if (listenerHolds) {
        device_->Pause(s.voice_);
        s.held_ = true;
    }
}

// Clears the pending delay and both kinds of pause, then silences the voice. On an audible device
// a playing voice is turned down to zero and given up to the fading list, so the source may hold
// no voice afterwards; callers must check HasVoice again.
void AudioModule::StopSource(AudioSource& s) {
    s.delay_ = -1.0f;
    s.quietSince_ = -1;
    s.paused_ = false;
    s.held_ = false;
    if (!HasVoice(s)) return;
    if (device_->Audible() && device_->State(s.voice_) == VoiceState::Playing) {
        VoiceParams silent;
        silent.gain = 0.0f;
        // Pitch and loop keep the source's values: the defaults would shift the pitch or let a
        // looping clip run out while the sound is still dying away.
        silent.pitch = Mathf::Clamp(s.pitch, 0.01f, 8.0f);
        silent.loop = s.loop;
        device_->Apply(s.voice_, silent);
        // With the list full, the voice is cut off at once and stays with the source.
        if (fading_.size() < fading_.capacity()) {
            fading_.push_back(s.voice_);
            s.voice_ = -1;
            return;
        }
    }
    device_->Stop(s.voice_);
}

// A source waiting out its delay counts as playing, and so does one held by the listener's or the
// app's pause. Only the source's own Pause makes it report false while its voice is merely paused,
// so game code can tell a finished sound from an interrupted one.
bool AudioModule::SourcePlaying(const AudioSource& s) const {
    if (s.delay_ >= 0.0f) return true;
    if (!HasVoice(s) || s.paused_) return false;
    VoiceState st = device_->State(s.voice_);
    return st == VoiceState::Playing || (st == VoiceState::Paused && (s.held_ || appPaused_));
}

float AudioModule::SourceTime(const AudioSource& s) const { return HasVoice(s) ? device_->Time(s.voice_) : 0.0f; }

// A time set while the source holds no voice is dropped, not remembered for the next Play.
void AudioModule::SetSourceTime(AudioSource& s, float t) {
    if (HasVoice(s)) device_->SetTime(s.voice_, t);
}

// Turns the voice down now and leaves the pause itself to Render. If mixTick_ is 5, quietSince_
// becomes 5; the next Render to begin at tick 6 sees 5 < 6 and pauses the voice. The silent device
// has nothing to mix, so it pauses immediately. A second call while one is pending keeps the first
// tick.
void AudioModule::QuietThenPause(AudioSource& s) {
    if (!device_->Audible()) {
        device_->Pause(s.voice_);
        return;
    }
    if (s.quietSince_ >= 0) return;
    ApplyTo(s, 0.0f);
    s.quietSince_ = mixTick_;
}

void AudioModule::ResumeQuietly(AudioSource& s) {
    s.quietSince_ = -1;
    // From silence: the next frame's level ramps in rather than jumping in mid-wave.
    ApplyTo(s, 0.0f);
    if (device_->State(s.voice_) == VoiceState::Paused) device_->Resume(s.voice_);
}

// paused_ is the game's own pause and held_ the listener's; both can be set, and the voice runs
// again only when neither is.
void AudioModule::PauseSource(AudioSource& s, bool paused) {
    if (!HasVoice(s)) return;
    VoiceState st = device_->State(s.voice_);
    if (paused) {
        if (s.paused_ || st == VoiceState::Stopped) return;
        s.paused_ = true;
        if (st == VoiceState::Playing && !s.held_) QuietThenPause(s);
    } else if (s.paused_) {
        s.paused_ = false;
        if (AudioListener::pause && !s.ignoreListenerPause) {
            // The listener's pause still applies, so the source passes from one hold to the other
            // and Render resumes it once that pause ends.
            s.held_ = true;
            if (st == VoiceState::Playing) QuietThenPause(s);
        } else {
            ResumeQuietly(s);
        }
    }
}

// Paused and held voices count. Those fading out do not, since no source owns them any more.
int AudioModule::VoicesInUse() const {
    int n = 0;
    for (const AudioSource* s : sources_)
        if (HasVoice(*s) && device_->State(s->voice_) != VoiceState::Stopped) ++n;
    return n;
}

void AudioModule::OnAppPause(bool paused) {
    if (appPaused_ == paused) return;
    appPaused_ = paused;
    device_->SetDevicePaused(paused);
}

void AudioModule::Render() {
    // More than one registration of the module (the app's and a test's): once a frame.
    if (lastFrame_ == Time::frameCount()) return;
    lastFrame_ = Time::frameCount();
    float dt = Time::unscaledDeltaTime();
    // Checked before anything else uses the device, so the rest of the frame already runs on the
    // replacement.
    if (device_->Lost()) {
        // Unplugged headphones, a sound server gone: open what is there now and carry on.
        std::string error;
        if (OpenDefaultDevice(error)) Log::Info("Audio: the sound device was lost; now on " + device_->Name());
        else Log::Warning("Audio: the sound device was lost (" + error + "); the game runs without sound");
    }
    device_->Advance(dt);
    // Clips the worker decoded since the last frame reach the device now, not at their first play.
    while (const AudioClip* clip = AudioClip::NextDecoded()) device_->PrepareClip(*clip);

    // Two lists give each fading voice time to be mixed silent. A voice stopped between two frames
    // moves to fadingNext_ in the first Render after that, and is stopped and freed in the second.
    // Freeing it sooner could let a new sound take it before the old one had died away.
    for (int v : fadingNext_) {
        device_->Stop(v);
        freeVoices_.push_back(v);
    }
    fadingNext_.clear();
    std::swap(fading_, fadingNext_);

    AudioListener* listener = nullptr;
    // The first enabled listener in order of registration wins. With none, the ears are at the
    // origin facing +z.
    for (AudioListener* l : listeners_)
        if (l->isActiveAndEnabled()) {
            listener = l;
            break;
        }
    Vector3 pos{0, 0, 0}, fwd{0, 0, 1}, up{0, 1, 0};
    if (listener) {
        Transform* t = listener->transform();
        pos = t->position();
        fwd = t->forward();
        up = t->up();
    }
    device_->SetListener(pos, fwd, up, Mathf::Clamp01(AudioListener::volume));

    int inUse = 0;
    for (size_t i = 0; i < sources_.size(); ++i) {
        AudioSource& s = *sources_[i];
        // Delays run on unscaled time and go on during AudioListener::pause; the sound then starts
        // held. With 0.05 s left and frames of 0.016 s, the count goes 0.034, 0.018, 0.002,
        // -0.014, so it starts on the fourth frame.
        if (s.delay_ >= 0.0f) {
            s.delay_ -= dt;
            if (s.delay_ < 0.0f) StartSource(s, 0.0f);
        }
        if (!HasVoice(s)) continue;
        VoiceState st = device_->State(s.voice_);
        bool hold = AudioListener::pause && !s.ignoreListenerPause;
        if (hold && !s.held_ && !s.paused_ && st == VoiceState::Playing) {
            s.held_ = true;
            QuietThenPause(s);
        } else if (!hold && s.held_ && !appPaused_) {
            s.held_ = false;
            // A source the game paused during the hold stays paused until its own UnPause.
            if (!s.paused_) ResumeQuietly(s);
        }
        // The silence of a pause has been mixed by now: the voice can stop where it is.
        if (s.quietSince_ >= 0 && s.quietSince_ < mixTick_) {
            s.quietSince_ = -1;
            // The state is asked again because the clip may have run out during the silence, and a
            // stopped voice should not be paused.
            if ((s.paused_ || s.held_) && device_->State(s.voice_) == VoiceState::Playing) device_->Pause(s.voice_);
        }
        st = device_->State(s.voice_);
        if (st != VoiceState::Stopped) {
            ++inUse;
            // A pausing voice still counts as sounding until the device pauses it, so it must be
            // kept at zero here; full gain would undo the silence QuietThenPause set.
            ApplyTo(s, (s.paused_ || s.held_) ? 0.0f : 1.0f);
        }
    }
    peakVoices_ = std::max(peakVoices_, inUse);
    ++mixTick_;
}

// Makes the next Render run whatever the frame count is by then.
void AudioModule::SceneUnloaded() { lastFrame_ = -1; }

// The capture is closed first, while its device still exists; then the real device is let go and
// the silent one stays for sources destroyed later.
void AudioModule::Shutdown() {
    if (capture_.IsOpen()) {
        std::string error;
        if (capture_.Close(error)) Log::Info("Audio: the sound was captured to " + capture_.Path());
        else Log::Error("Audio: " + error);
    }
    UseNullDevice();
}

// ---- AudioSource ----

AudioSource::AudioSource(const AudioSource& o)
    : Component(o), clip(o.clip), loop(o.loop), playOnAwake(o.playOnAwake), volume(o.volume), pitch(o.pitch),
      spatialBlend(o.spatialBlend), rolloffMode(o.rolloffMode), minDistance(o.minDistance),
      maxDistance(o.maxDistance), spread(o.spread), dopplerLevel(o.dopplerLevel), priority(o.priority),
      ignoreListenerPause(o.ignoreListenerPause) {}

AudioSource::~AudioSource() { AudioModule::Instance().Unregister(this); }

void AudioSource::Awake() { AudioModule::Instance().Register(this); }
void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}
// Disabling stops the sound rather than pausing it, so enabling again starts from the beginning,
// and only with playOnAwake set.
void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() { AudioModule::Instance().Unregister(this); }

void AudioSource::Play() { AudioModule::Instance().StartSource(*this, 0.0f); }
void AudioSource::PlayDelayed(float seconds) {
    // Written as a negation so that NaN also plays at once.
    if (!(seconds > 0.0f)) {
        Play();
        return;
    }
    AudioModule& m = AudioModule::Instance();
    // Render counts down registered sources only, and Awake may not have run yet. StopSource
    // resets delay_, so the new delay has to be set after it.
    m.Register(this);
    m.StopSource(*this);
    delay_ = seconds;
}
void AudioSource::Stop() { AudioModule::Instance().StopSource(*this); }
void AudioSource::Pause() {
    // Cancels a delayed start for good; UnPause does not bring it back.
    delay_ = -1.0f;
    AudioModule::Instance().PauseSource(*this, true);
}
void AudioSource::UnPause() { AudioModule::Instance().PauseSource(*this, false); }
bool AudioSource::isPlaying() const { return AudioModule::Instance().SourcePlaying(*this); }
float AudioSource::time() const { return AudioModule::Instance().SourceTime(*this); }
void AudioSource::SetTime(float seconds) { AudioModule::Instance().SetSourceTime(*this, seconds); }

// ---- AudioListener ----

bool AudioListener::pause = false;
// Shared by all listeners; Render clamps it to 0..1 and sends it to the device each frame.
float AudioListener::volume = 1.0f;

void AudioListener::Awake() { AudioModule::Instance().RegisterListener(this); }
void AudioListener::OnDestroy() { AudioModule::Instance().UnregisterListener(this); }
AudioListener::~AudioListener() { AudioModule::Instance().UnregisterListener(this); }

// ---- the backend ----

namespace {

class AudioBackend final : public EngineModule {
public:
    const char* ModuleName() const override { return "audio"; }
    void Render() override { AudioModule::Instance().Render(); }
    void EndFrame() override { AudioModule::Instance().CaptureFrame(); }
    void SceneUnloaded() override { AudioModule::Instance().SceneUnloaded(); }
    void Shutdown() override { AudioModule::Instance().Shutdown(); }
};

constexpr int kCaptureRate = 48000;

// A capture that was asked for and cannot start is a failure and yields no module, while a missing
// sound card gives a warning and a working silent one. An empty variable counts as unset.
std::unique_ptr<EngineModule> CreateAudio(const AppOptions& options, std::string& failure) {
    AudioModule& m = AudioModule::Instance();
    std::string error;
    // ROADLOOM_AUDIO_CAPTURE=FILE: the sound goes to FILE, not to the speakers, in a window
    // or headless (to measure or listen to a run's mix).
    if (const char* path = std::getenv("ROADLOOM_AUDIO_CAPTURE"); path && *path) {
        if (!m.StartCapture(path, kCaptureRate, error)) {
            failure = "ROADLOOM_AUDIO_CAPTURE: " + error;
            return nullptr;
        }
        Application::AddStatsReporter([] {
            const MixCapture* c = AudioModule::Instance().Capture();
            return c ? c->Summary() : std::string("audio capture: none");
        });
    } else if (!options.headless && !m.OpenDefaultDevice(error)) {
        // Headless runs stay silent by design; a missing sound card only costs the sound.
        Log::Warning("Audio: " + error + "; the game runs without sound");
    }
    Application::AddStatsReporter([] {
        AudioModule& a = AudioModule::Instance();
        int clips = 0, decoded = 0;
        size_t bytes = 0;
        AudioClip::CacheStats(clips, decoded, bytes);
        char line[256];
        std::snprintf(line, sizeof line,
                      "audio: backend %s, %d voices in use, %d at most; %d clips, %d decoded in the game's memory (%.1f MB)",
                      a.BackendName().c_str(), a.VoicesInUse(), a.PeakVoicesInUse(), clips, decoded,
                      static_cast<double>(bytes) / (1024.0 * 1024.0));
        return std::string(line);
    });
    return std::make_unique<AudioBackend>();
}

}  // namespace

RL_REGISTER_BACKEND(50, "audio", CreateAudio);

}  // namespace rl
