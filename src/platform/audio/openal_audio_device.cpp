// The OpenAL Soft device: a real sound card, or the loopback device that mixes only
// when asked (tests listen to the mix through it).
//
// Short clips go to OpenAL whole, once, as one buffer each. Long ones (the music) play
// from a few queued buffers that the frame's update refills from the clip's stream, a
// quarter second at a time, keeping more than a second queued so that a slow frame or a
// scene load does not run it dry.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <vector>

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#ifdef __EMSCRIPTEN__
// The browser's OpenAL (on Web Audio) ships no extension header: the two names used outside
// the loopback device and the device pause, neither of which a page has.
#define AL_SOURCE_DISTANCE_MODEL 0x200
#define ALC_CONNECTED 0x313
#else
#include <AL/alext.h>
#endif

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
#ifdef __EMSCRIPTEN__
        canPauseDevice_ = false;  // named there, but not under OpenAL Soft's function names
#else
        canPauseDevice_ = !loopback_ && alcIsExtensionPresent(device_, "ALC_SOFT_pause_device");
#endif
        canTellLoss_ = !loopback_ && alcIsExtensionPresent(device_, "ALC_EXT_disconnect");
        const ALCchar* name = alcGetString(device_, ALC_DEVICE_SPECIFIER);
        name_ = std::string("openal") + (loopback_ ? " loopback" : "") + (name ? std::string(" (") + name + ")" : "");
        ALCint limiter = ALC_FALSE;
#ifdef ALC_OUTPUT_LIMITER_SOFT  // OpenAL Soft's; a browser's Web Audio has none
        if (alcIsExtensionPresent(device_, "ALC_SOFT_output_limiter"))
            alcGetIntegerv(device_, ALC_OUTPUT_LIMITER_SOFT, 1, &limiter);
#endif
        if (limiter == ALC_TRUE) name_ += " with its output limiter";
        voices_.reserve(64);
        buffers_.reserve(64);
        streamPool_.reserve(8);
    }
    ~OpenAlDevice() override {
        // A device that replaces this one (a reopened device) is made before this one goes
        // and its context must stay current.
        ALCcontext* current = alcGetCurrentContext();
        alcMakeContextCurrent(context_);
        for (Voice& v : voices_) {
            if (v.used) alDeleteSources(1, &v.source);
            if (v.stream) alDeleteBuffers(kStreamBuffers, v.stream->buffers.data());
        }
        for (auto& st : streamPool_) alDeleteBuffers(kStreamBuffers, st->buffers.data());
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
                voices_[i].used = true;
                voices_[i].source = source;
                voices_[i].heldByDevice = false;
                return static_cast<int>(i);
            }
        voices_.emplace_back();
        voices_.back().used = true;
        voices_.back().source = source;
        return static_cast<int>(voices_.size() - 1);
    }
    void DestroyVoice(int v) override {
        if (!Valid(v)) return;
        alSourceStop(voices_[v].source);
        EndStream(voices_[v]);
        alDeleteSources(1, &voices_[v].source);
        voices_[v].used = false;
        voices_[v].source = 0;
        voices_[v].heldByDevice = false;
    }
    void Start(int v, const AudioClip& clip, float offset) override {
        if (!Valid(v)) return;
        Voice& voice = voices_[v];
        ALuint s = voice.source;
        alSourceStop(s);
        if (clip.Streamed()) {
            StartStream(voice, clip, offset, true);
            return;
        }
        EndStream(voice);
        ALuint buffer = BufferOf(clip);
        alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer));
        if (offset > 0) alSourcef(s, AL_SEC_OFFSET, offset);
        alSourcePlay(s);
    }
    void Pause(int v) override {
        if (!Valid(v) || State(v) != VoiceState::Playing) return;
        alSourcePause(voices_[v].source);
        if (Stream* st = Streaming(v)) st->state = VoiceState::Paused;
    }
    void Resume(int v) override {
        if (!Valid(v) || State(v) != VoiceState::Paused) return;
        alSourcePlay(voices_[v].source);
        if (Stream* st = Streaming(v)) st->state = VoiceState::Playing;
    }
    void Stop(int v) override {
        if (!Valid(v)) return;
        alSourceStop(voices_[v].source);
        EndStream(voices_[v]);
    }
    VoiceState State(int v) const override {
        if (!Valid(v)) return VoiceState::Stopped;
        if (const Stream* st = Streaming(v)) {
            // A source run dry before the clip's end (a very long frame) is still playing:
            // the next update refills and restarts it.
            if (st->state == VoiceState::Playing && Drained(v)) return VoiceState::Stopped;
            return st->state;
        }
        ALint state = SourceState(voices_[v].source);
        return state == AL_PLAYING ? VoiceState::Playing : state == AL_PAUSED ? VoiceState::Paused : VoiceState::Stopped;
    }
    float Time(int v) const override {
        if (!Valid(v)) return 0.0f;
        if (const Stream* st = Streaming(v)) {
            if (State(v) == VoiceState::Stopped) return 0.0f;
            const AudioClip& clip = *st->decoder.clip();
            return static_cast<float>(PlayedFrame(*st, voices_[v].source)) / static_cast<float>(clip.frequency());
        }
        ALfloat t = 0;
        alGetSourcef(voices_[v].source, AL_SEC_OFFSET, &t);
        return t;
    }
    void SetTime(int v, float t) override {
        if (!Valid(v)) return;
        if (Stream* st = Streaming(v)) {
            // A seek starts the queue over from the new place, in the state the voice was in.
            const AudioClip& clip = *st->decoder.clip();
            VoiceState was = State(v);
            if (was == VoiceState::Stopped) return;
            alSourceStop(voices_[v].source);
            StartStream(voices_[v], clip, std::clamp(t, 0.0f, clip.length()), was == VoiceState::Playing);
            return;
        }
        alSourcef(voices_[v].source, AL_SEC_OFFSET, t < 0 ? 0 : t);
    }
    void Apply(int v, const VoiceParams& p) override {
        if (!Valid(v)) return;
        ALuint s = voices_[v].source;
        alSourcef(s, AL_GAIN, p.gain);
        alSourcef(s, AL_PITCH, p.pitch);
        voices_[v].loop = p.loop;
        voices_[v].pitch = p.pitch;
        if (Stream* st = Streaming(v)) {
            // The stream loops by going on from the start; OpenAL's looping would repeat the queue.
            st->loop = p.loop;
            st->pitch = p.pitch;
            alSourcei(s, AL_LOOPING, AL_FALSE);
        } else {
            alSourcei(s, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
        }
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
#ifndef __EMSCRIPTEN__
        if (canPauseDevice_) {
            if (paused) alcDevicePauseSOFT(device_);
            else alcDeviceResumeSOFT(device_);
            return;
        }
#endif
        // No device pause (or a loopback device): hold every playing voice instead.
        for (size_t i = 0; i < voices_.size(); ++i) {
            if (!voices_[i].used) continue;
            int v = static_cast<int>(i);
            if (paused && State(v) == VoiceState::Playing) {
                Pause(v);
                voices_[i].heldByDevice = true;
            } else if (!paused && voices_[i].heldByDevice) {
                voices_[i].heldByDevice = false;
                Resume(v);
            }
        }
    }
    bool Lost() const override {
        if (!canTellLoss_) return false;
        ALCint connected = 1;
        alcGetIntegerv(device_, ALC_CONNECTED, 1, &connected);
        return connected == 0;
    }
    void Advance(float) override {
        for (Voice& v : voices_)
            if (v.used && v.stream) Refill(v, false);
    }
    void PrepareClip(const AudioClip& clip) override {
        BufferOf(clip);
        // Decoded again by the worker after a first play had already given it to us.
        clip.ReleaseSamples();
    }
    void ForgetClip(const AudioClip* clip) override {
        for (Voice& v : voices_)
            if (v.stream && v.stream->decoder.clip() == clip) {
                alSourceStop(v.source);
                EndStream(v);
            }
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

#ifdef __EMSCRIPTEN__
    void Render(float* out, int frames) { std::fill(out, out + frames * 2, 0.0f); }
#else
    void Render(float* out, int frames) { alcRenderSamplesSOFT(device_, out, frames); }
#endif

private:
    static constexpr int kStreamBuffers = 8;
    static constexpr float kChunkSeconds = 0.25f;  // of real time, at the voice's pitch
    static constexpr float kStartSeconds = 0.5f;   // queued before a stream starts playing
    static constexpr float kAheadSeconds = 1.5f;   // kept queued while it plays
    static constexpr float kLowSeconds = 0.5f;     // below this an update catches up at once

    // A voice playing a long clip: its decoder and the buffers queued on the source, in
    // order, each with the clip frame it starts at (a buffer may run on over a loop's seam).
    struct Stream {
        AudioClipStream decoder;
        std::array<ALuint, kStreamBuffers> buffers{};
        std::array<size_t, kStreamBuffers> startFrame{}, frames{};
        int head = 0;    // the oldest queued buffer
        int queued = 0;  // buffers on the source's queue
        VoiceState state = VoiceState::Stopped;
        bool loop = false;
        float pitch = 1.0f;
        std::vector<int16_t> pcm;  // one chunk, reused
    };
    struct Voice {
        bool used = false;
        ALuint source = 0;
        bool heldByDevice = false;
        bool loop = false;  // as last applied
        float pitch = 1.0f;
        std::unique_ptr<Stream> stream;  // while it plays a long clip
    };
    bool Valid(int v) const { return v >= 0 && static_cast<size_t>(v) < voices_.size() && voices_[v].used; }
    static ALint SourceState(ALuint source) {
        ALint state = AL_STOPPED;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        return state;
    }
    Stream* Streaming(int v) { return voices_[v].stream.get(); }
    const Stream* Streaming(int v) const { return voices_[v].stream.get(); }
    static bool MoreToQueue(const Stream& st) { return st.loop || !st.decoder.AtEnd(); }
    // Played out to the end of a clip that does not loop.
    bool Drained(int v) const {
        const Stream& st = *voices_[v].stream;
        if (MoreToQueue(st) || SourceState(voices_[v].source) == AL_PLAYING) return false;
        ALint processed = 0;
        alGetSourcei(voices_[v].source, AL_BUFFERS_PROCESSED, &processed);
        return processed >= st.queued;
    }
    // The clip frame being heard: the queue's first buffer's start plus the source's offset
    // into the queue (buffers played but not yet unqueued still count in it).
    static size_t PlayedFrame(const Stream& st, ALuint source) {
        ALint offset = 0;
        alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
        size_t left = offset > 0 ? static_cast<size_t>(offset) : 0;
        const size_t total = st.decoder.clip()->samples();
        for (int k = 0; k < st.queued; ++k) {
            int i = (st.head + k) % kStreamBuffers;
            if (left < st.frames[i]) return total ? (st.startFrame[i] + left) % total : 0;
            left -= st.frames[i];
        }
        return st.decoder.Position();
    }
    size_t ChunkFrames(const Stream& st) const {
        float rate = static_cast<float>(st.decoder.clip()->frequency());
        return static_cast<size_t>(std::ceil(rate * kChunkSeconds * std::max(st.pitch, 1.0f)));
    }
    // Seconds of real time still queued ahead of what is heard.
    float SecondsAhead(const Stream& st, ALuint source) const {
        ALint offset = 0;
        alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
        size_t frames = 0;
        for (int k = 0; k < st.queued; ++k) frames += st.frames[(st.head + k) % kStreamBuffers];
        size_t played = offset > 0 ? std::min(static_cast<size_t>(offset), frames) : 0;
        float rate = static_cast<float>(st.decoder.clip()->frequency()) * std::max(st.pitch, 0.01f);
        return static_cast<float>(frames - played) / rate;
    }
    // Decodes the next chunk into a free buffer and queues it; false when nothing is left.
    bool QueueChunk(Stream& st, ALuint source) {
        if (st.queued >= kStreamBuffers || !MoreToQueue(st)) return false;
        const AudioClip& clip = *st.decoder.clip();
        const size_t channels = static_cast<size_t>(clip.channels());
        size_t want = ChunkFrames(st);
        if (st.pcm.size() < want * channels) st.pcm.resize(want * channels);
        size_t start = st.decoder.AtEnd() ? 0 : st.decoder.Position();
        size_t got = st.decoder.Read(st.pcm.data(), want, st.loop);
        if (got == 0) return false;
        int i = (st.head + st.queued) % kStreamBuffers;
        alBufferData(st.buffers[i], channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, st.pcm.data(),
                     static_cast<ALsizei>(got * channels * sizeof(int16_t)), clip.frequency());
        alSourceQueueBuffers(source, 1, &st.buffers[i]);
        st.startFrame[i] = start;
        st.frames[i] = got;
        ++st.queued;
        return true;
    }
    // Once a frame: takes back the buffers played, queues fresh ones (one chunk, or as many
    // as it takes when the queue runs low), and restarts a source that ran dry.
    void Refill(Voice& v, bool starting) {
        Stream& st = *v.stream;
        if (st.state == VoiceState::Stopped) return;
        if (st.state == VoiceState::Playing && !starting && SourceState(v.source) != AL_PLAYING && !MoreToQueue(st)) {
            // Played to the end: the voice is free.
            alSourceStop(v.source);
            EndStream(v);
            return;
        }
        ALint processed = 0;
        alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &processed);
        while (processed-- > 0 && st.queued > 0) {
            ALuint b = 0;
            alSourceUnqueueBuffers(v.source, 1, &b);
            st.head = (st.head + 1) % kStreamBuffers;
            --st.queued;
        }
        float ahead = SecondsAhead(st, v.source);
        if (starting) {
            while (ahead < kStartSeconds && QueueChunk(st, v.source)) ahead = SecondsAhead(st, v.source);
        } else if (ahead < kLowSeconds) {
            while (ahead < kAheadSeconds && QueueChunk(st, v.source)) ahead = SecondsAhead(st, v.source);
        } else if (ahead < kAheadSeconds) {
            QueueChunk(st, v.source);
        }
        if (st.state == VoiceState::Playing && SourceState(v.source) != AL_PLAYING && st.queued > 0 &&
            (starting || MoreToQueue(st)))
            alSourcePlay(v.source);
    }
    // Queues half a second of the clip from `offset` (the next frames add the rest) and
    // plays it, or leaves it paused there.
    void StartStream(Voice& v, const AudioClip& clip, float offset, bool play) {
        // Rewound, not just stopped: a stopped source counts its whole queue as played.
        alSourceRewind(v.source);
        EndStream(v);
        // A whole clip the voice played last leaves its buffer on it; a queue needs none.
        alSourcei(v.source, AL_BUFFER, 0);
        // Streams (buffers, decoder, chunk) are pooled: as many as play at once, made once.
        if (!streamPool_.empty()) {
            v.stream = std::move(streamPool_.back());
            streamPool_.pop_back();
        } else {
            v.stream = std::make_unique<Stream>();
            alGenBuffers(kStreamBuffers, v.stream->buffers.data());
        }
        Stream& st = *v.stream;
        alSourcei(v.source, AL_LOOPING, AL_FALSE);
        size_t frame = static_cast<size_t>(std::max(offset, 0.0f) * static_cast<float>(clip.frequency()));
        st.decoder.Open(clip, frame);
        st.loop = v.loop;
        st.pitch = v.pitch;
        st.state = play ? VoiceState::Playing : VoiceState::Paused;
        Refill(v, true);
    }
    // The source lets go of its queue (it is stopped already) and the stream is idle.
    // The voice's source (stopped) lets go of its queue and its stream goes back to the pool.
    void EndStream(Voice& v) {
        if (!v.stream) return;
        Stream& st = *v.stream;
        alSourcei(v.source, AL_BUFFER, 0);
        st.decoder.Close();
        st.head = 0;
        st.queued = 0;
        st.state = VoiceState::Stopped;
        streamPool_.push_back(std::move(v.stream));
    }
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
    bool canTellLoss_ = false;
    std::string name_;
    std::vector<Voice> voices_;
    std::unordered_map<const AudioClip*, ALuint> buffers_;
    std::vector<std::unique_ptr<Stream>> streamPool_;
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
    // The mix is levelled to stay under full scale; should a pile of sounds still pass it, the
    // device's limiter turns it down rather than letting the output clip. (OpenAL Soft leaves
    // it off for float output unless asked.) The loopback device stays without one, so tests
    // measure the mix itself.
#ifdef ALC_OUTPUT_LIMITER_SOFT
    const ALCint attrs[] = {ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE, 0};
    const bool canLimit = alcIsExtensionPresent(device, "ALC_SOFT_output_limiter");
    ALCcontext* context = alcCreateContext(device, canLimit ? attrs : nullptr);
#else
    ALCcontext* context = alcCreateContext(device, nullptr);
#endif
    if (!context) {
        alcCloseDevice(device);
        error = "the audio device gave no context";
        return nullptr;
    }
    return std::make_unique<OpenAlDevice>(device, context, false);
}

std::unique_ptr<AudioDevice> CreateOpenAlLoopbackDevice(int frequency, std::string& error) {
#ifdef __EMSCRIPTEN__
    (void)frequency;
    error = "the browser's OpenAL has no loopback device";
    return nullptr;
#else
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
#endif
}

void RenderLoopback(AudioDevice& device, float* out, int frames) {
    if (auto* al = dynamic_cast<OpenAlDevice*>(&device)) al->Render(out, frames);
    else
        for (int i = 0; i < frames * 2; ++i) out[i] = 0.0f;
}

}  // namespace rl
