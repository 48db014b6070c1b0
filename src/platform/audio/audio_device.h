#pragma once
// What the audio module asks of a sound device: voices that play clips, one listener
// and a pause for the whole device. Voices play long clips (AudioClip::Streamed) from a
// stream rather than whole; the module does not see the difference. Two forms: OpenAL Soft (a sound card or, for
// tests, its loopback device) and a silent one that only keeps time.
#include <memory>
#include <string>

#include "platform/core/mathf.h"

namespace rl {

class AudioClip;

struct VoiceParams {
    float gain = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool spatial = false;       // false: plays straight to the speakers, no distance or direction
    bool linearRolloff = false; // false: inverse distance from minDistance
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    Vector3 position{0, 0, 0};
};

enum class VoiceState { Stopped, Playing, Paused };

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual std::string Name() const = 0;
    virtual bool Audible() const = 0;
    // A voice id, or -1 when the device has none left.
    virtual int CreateVoice() = 0;
    virtual void DestroyVoice(int voice) = 0;
    virtual void Start(int voice, const AudioClip& clip, float offsetSeconds) = 0;
    virtual void Pause(int voice) = 0;
    virtual void Resume(int voice) = 0;
    virtual void Stop(int voice) = 0;
    virtual VoiceState State(int voice) const = 0;
    virtual float Time(int voice) const = 0;
    virtual void SetTime(int voice, float seconds) = 0;
    virtual void Apply(int voice, const VoiceParams& params) = 0;
    virtual void SetListener(const Vector3& position, const Vector3& forward, const Vector3& up, float gain) = 0;
    // The app went to the background (true) or came back.
    virtual void SetDevicePaused(bool paused) = 0;
    // Once a frame, real time passed: the silent device moves its voices on by it, OpenAL
    // refills the queues of the voices that stream.
    virtual void Advance(float /*unscaledDt*/) {}
    // The device went away under the game (unplugged, its server gone).
    virtual bool Lost() const { return false; }
    // Whether the device mixes the clips' samples (the silent one only needs their lengths).
    virtual bool NeedsSamples() const { return false; }
    // A clip was decoded: the device may take its copy now rather than at its first play.
    virtual void PrepareClip(const AudioClip& /*clip*/) {}
    // A clip is going away: drop whatever the device made of it.
    virtual void ForgetClip(const AudioClip* /*clip*/) {}
};

std::unique_ptr<AudioDevice> CreateNullAudioDevice();
// nullptr with `error` set when no device opens.
std::unique_ptr<AudioDevice> CreateOpenAlDevice(std::string& error);
// OpenAL Soft's loopback device: mixes only when asked, into float stereo frames.
std::unique_ptr<AudioDevice> CreateOpenAlLoopbackDevice(int frequency, std::string& error);
// Renders `frames` stereo float frames of the loopback device's mix.
void RenderLoopback(AudioDevice& device, float* out, int frames);

}  // namespace rl
