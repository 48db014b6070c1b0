// The OpenAL Soft device: a real sound card, or the loopback device that mixes only
// when asked (tests listen to the mix through it).
#include <cstdlib>
#include <unordered_map>
#include <vector>

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_device.h"

namespace rl {

namespace {

class OpenAlDevice final : public AudioDevice {
public:
    OpenAlDevice(ALCdevice* device, ALCcontext* context, bool loopback)
        : device_(device), context_(context), loopback_(loopback) {
        alcMakeContextCurrent(context_);
        // Game sources shift their own pitch for passing cars; OpenAL's Doppler stays off.
        alDopplerFactor(0.0f);
        perSourceModel_ = alIsExtensionPresent("AL_EXT_source_distance_model");
        if (perSourceModel_) alEnable(AL_SOURCE_DISTANCE_MODEL);
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        canPauseDevice_ = !loopback_ && alcIsExtensionPresent(device_, "ALC_SOFT_pause_device");
        const ALCchar* name = alcGetString(device_, ALC_DEVICE_SPECIFIER);
        name_ = std::string("openal") + (loopback_ ? " loopback" : "") + (name ? std::string(" (") + name + ")" : "");
        voices_.reserve(64);
        buffers_.reserve(64);
    }
    ~OpenAlDevice() override {
        // A device that replaces this one (a reopened device) is made before this one goes
        // and its context must stay current.
        ALCcontext* current = alcGetCurrentContext();
        alcMakeContextCurrent(context_);
        for (Voice& v : voices_)
            if (v.used) alDeleteSources(1, &v.source);
        for (auto& [clip, buffer] : buffers_) alDeleteBuffers(1, &buffer);
        alcMakeContextCurrent(current == context_ ? nullptr : current);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }

    std::string Name() const override { return name_; }
    bool Audible() const override { return true; }
    bool NeedsSamples() const override { return true; }

    int CreateVoice() override {
        ALuint source = 0;
        alGetError();
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) return -1;
        for (size_t i = 0; i < voices_.size(); ++i)
            if (!voices_[i].used) {
                voices_[i] = {true, source};
                return static_cast<int>(i);
            }
        voices_.push_back({true, source});
        return static_cast<int>(voices_.size() - 1);
    }
    void DestroyVoice(int v) override {
        if (!Valid(v)) return;
        alSourceStop(voices_[v].source);
        alDeleteSources(1, &voices_[v].source);
        voices_[v] = {};
    }
    void Start(int v, const AudioClip& clip, float offset) override {
        if (!Valid(v)) return;
        ALuint buffer = BufferOf(clip);
        ALuint s = voices_[v].source;
        alSourceStop(s);
        alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer));
        if (offset > 0) alSourcef(s, AL_SEC_OFFSET, offset);
        alSourcePlay(s);
    }
    void Pause(int v) override {
        if (Valid(v) && State(v) == VoiceState::Playing) alSourcePause(voices_[v].source);
    }
    void Resume(int v) override {
        if (Valid(v) && State(v) == VoiceState::Paused) alSourcePlay(voices_[v].source);
    }
    void Stop(int v) override {
        if (Valid(v)) alSourceStop(voices_[v].source);
    }
    VoiceState State(int v) const override {
        if (!Valid(v)) return VoiceState::Stopped;
        ALint state = AL_STOPPED;
        alGetSourcei(voices_[v].source, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING ? VoiceState::Playing : state == AL_PAUSED ? VoiceState::Paused : VoiceState::Stopped;
    }
    float Time(int v) const override {
        if (!Valid(v)) return 0.0f;
        ALfloat t = 0;
        alGetSourcef(voices_[v].source, AL_SEC_OFFSET, &t);
        return t;
    }
    void SetTime(int v, float t) override {
        if (Valid(v)) alSourcef(voices_[v].source, AL_SEC_OFFSET, t < 0 ? 0 : t);
    }
    void Apply(int v, const VoiceParams& p) override {
        if (!Valid(v)) return;
        ALuint s = voices_[v].source;
        alSourcef(s, AL_GAIN, p.gain);
        alSourcef(s, AL_PITCH, p.pitch);
        alSourcei(s, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
        if (!p.spatial) {
            alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(s, AL_POSITION, 0, 0, 0);
            alSourcef(s, AL_ROLLOFF_FACTOR, 0.0f);
            return;
        }
        alSourcei(s, AL_SOURCE_RELATIVE, AL_FALSE);
        alSource3f(s, AL_POSITION, p.position.x, p.position.y, -p.position.z);
        alSourcef(s, AL_REFERENCE_DISTANCE, p.minDistance);
        alSourcef(s, AL_MAX_DISTANCE, p.maxDistance);
        alSourcef(s, AL_ROLLOFF_FACTOR, 1.0f);
        if (perSourceModel_)
            alSourcei(s, AL_DISTANCE_MODEL, p.linearRolloff ? AL_LINEAR_DISTANCE_CLAMPED : AL_INVERSE_DISTANCE_CLAMPED);
    }
    void SetListener(const Vector3& pos, const Vector3& fwd, const Vector3& up, float gain) override {
        // The game's axes are left-handed (+z forward, +x right); OpenAL's are right-handed,
        // so z flips on the way in.
        alListener3f(AL_POSITION, pos.x, pos.y, -pos.z);
        ALfloat orientation[6] = {fwd.x, fwd.y, -fwd.z, up.x, up.y, -up.z};
        alListenerfv(AL_ORIENTATION, orientation);
        alListenerf(AL_GAIN, gain);
    }
    void SetDevicePaused(bool paused) override {
        if (canPauseDevice_) {
            if (paused) alcDevicePauseSOFT(device_);
            else alcDeviceResumeSOFT(device_);
            return;
        }
        // No device pause (or a loopback device): hold every playing voice instead.
        for (size_t i = 0; i < voices_.size(); ++i) {
            if (!voices_[i].used) continue;
            int v = static_cast<int>(i);
            if (paused && State(v) == VoiceState::Playing) {
                alSourcePause(voices_[i].source);
                voices_[i].heldByDevice = true;
            } else if (!paused && voices_[i].heldByDevice) {
                voices_[i].heldByDevice = false;
                if (State(v) == VoiceState::Paused) alSourcePlay(voices_[i].source);
            }
        }
    }
    void PrepareClip(const AudioClip& clip) override {
        BufferOf(clip);
        // Decoded again by the worker after a first play had already given it to us.
        clip.ReleaseSamples();
    }
    void ForgetClip(const AudioClip* clip) override {
        auto it = buffers_.find(clip);
        if (it == buffers_.end()) return;
        // Sources still holding the buffer let go of it first.
        for (Voice& v : voices_) {
            if (!v.used) continue;
            ALint b = 0;
            alGetSourcei(v.source, AL_BUFFER, &b);
            if (static_cast<ALuint>(b) == it->second) {
                alSourceStop(v.source);
                alSourcei(v.source, AL_BUFFER, 0);
            }
        }
        alDeleteBuffers(1, &it->second);
        buffers_.erase(it);
    }

    void Render(float* out, int frames) { alcRenderSamplesSOFT(device_, out, frames); }

private:
    struct Voice {
        bool used = false;
        ALuint source = 0;
        bool heldByDevice = false;
    };
    bool Valid(int v) const { return v >= 0 && static_cast<size_t>(v) < voices_.size() && voices_[v].used; }
    // Clips reach the device once: when they are decoded, or at their first play (decoded
    // then if they were not yet). OpenAL keeps its own copy, so the clip drops the game's.
    ALuint BufferOf(const AudioClip& clip) {
        if (auto it = buffers_.find(&clip); it != buffers_.end()) return it->second;
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        const std::vector<int16_t>& pcm = clip.data();
        // An undecodable file leaves an empty buffer: the voice ends at once, silently.
        if (!pcm.empty())
            alBufferData(buffer, clip.channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                         static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), clip.frequency());
        buffers_.emplace(&clip, buffer);
        clip.ReleaseSamples();
        return buffer;
    }

    ALCdevice* device_;
    ALCcontext* context_;
    bool loopback_;
    bool perSourceModel_ = false;
    bool canPauseDevice_ = false;
    std::string name_;
    std::vector<Voice> voices_;
    std::unordered_map<const AudioClip*, ALuint> buffers_;
};

}  // namespace

std::unique_ptr<AudioDevice> CreateOpenAlDevice(std::string& error) {
    // A machine without sound gets our one warning, not OpenAL's driver errors as well;
    // ALSOFT_LOGLEVEL set by the user still wins.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        error = "no audio device could be opened";
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context) {
        alcCloseDevice(device);
        error = "the audio device gave no context";
        return nullptr;
    }
    return std::make_unique<OpenAlDevice>(device, context, false);
}

std::unique_ptr<AudioDevice> CreateOpenAlLoopbackDevice(int frequency, std::string& error) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        error = "OpenAL has no loopback device";
        return nullptr;
    }
    ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!device) {
        error = "the loopback device did not open";
        return nullptr;
    }
    if (!alcIsRenderFormatSupportedSOFT(device, frequency, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
        alcCloseDevice(device);
        error = "the loopback device cannot mix float stereo";
        return nullptr;
    }
    ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                      ALC_FREQUENCY,            frequency,       0};
    ALCcontext* context = alcCreateContext(device, attrs);
    if (!context) {
        alcCloseDevice(device);
        error = "the loopback device gave no context";
        return nullptr;
    }
    return std::make_unique<OpenAlDevice>(device, context, true);
}

void RenderLoopback(AudioDevice& device, float* out, int frames) {
    if (auto* al = dynamic_cast<OpenAlDevice*>(&device)) al->Render(out, frames);
    else
        for (int i = 0; i < frames * 2; ++i) out[i] = 0.0f;
}

}  // namespace rl
