#pragma once
// The audio backend: owns the sound device (OpenAL Soft, or the silent one for headless
// runs and machines without sound), and once a frame, after LateUpdate, hands every
// source's settings and position and the listener to it. The app registers it as a
// backend; tests add AudioModule::Instance() and may switch it to the loopback device.
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_device.h"
#include "platform/audio/mix_capture.h"
#include "platform/core/engine.h"

namespace rl {

class AudioSource;
class AudioListener;
class AudioClip;

class AudioModule final : public EngineModule {
public:
    static AudioModule& Instance();

    const char* ModuleName() const override { return "audio"; }
    void Render() override;  // after LateUpdate: sources follow their transforms
    void SceneUnloaded() override;
    void Shutdown() override;

    // The silent device (always works); what was sounding stops.
    void UseNullDevice();
    // The default sound device; false (and the silent device) when none opens. What was
    // sounding goes on on the new device where it was; so with the loopback device.
    bool OpenDefaultDevice(std::string& error);
    // OpenAL Soft's loopback device at `frequency`; false when it is not available.
    bool OpenLoopback(int frequency, std::string& error);
    // Mixes `frames` stereo float frames (loopback device only; silence otherwise).
    void RenderMix(float* out, int frames);
    // The game's sound goes to a file instead of the speakers: the loopback device at
    // `frequency`, mixed after every frame for that frame's (unscaled) time, so a run with a
    // fixed frame time captures the same mix every time. False with `error` set when the
    // loopback device or the file cannot be opened.
    bool StartCapture(const std::string& path, int frequency, std::string& error);
    // After a frame: mixes its time into the capture (nothing without one).
    void CaptureFrame();
    // Null when nothing is captured.
    const MixCapture* Capture() const { return capturing_ ? &capture_ : nullptr; }

    AudioDevice& device() { return *device_; }
    std::string BackendName() const { return device_->Name(); }
    int VoicesInUse() const;
    int PeakVoicesInUse() const { return peakVoices_; }

    // Called by sources, listeners and clips.
    void Register(AudioSource* s);
    void Unregister(AudioSource* s);
    void RegisterListener(AudioListener* l);
    void UnregisterListener(AudioListener* l);
    static void ClipCreated(const AudioClip& clip);
    static void ClipDestroyed(const AudioClip* clip);

    void StartSource(AudioSource& s, float offset);
    void StopSource(AudioSource& s);
    bool SourcePlaying(const AudioSource& s) const;
    float SourceTime(const AudioSource& s) const;
    void SetSourceTime(AudioSource& s, float t);
    void PauseSource(AudioSource& s, bool paused);

private:
    AudioModule();
    struct Sounding {
        AudioSource* source;
        float time;
        bool paused;
    };
    // The sources playing or paused on the device now, and where.
    std::vector<Sounding> SoundingNow() const;
    // `carryOn` start again on the new device, where they were.
    void SwitchDevice(std::unique_ptr<AudioDevice> device, const std::vector<Sounding>& carryOn);
    bool HasVoice(const AudioSource& s) const;
    int AcquireVoice();
    void ApplyTo(AudioSource& s, float gainScale);
    // Silences the source now and pauses its voice once that silence has been mixed.
    void QuietThenPause(AudioSource& s);
    void ResumeQuietly(AudioSource& s);
    void OnAppPause(bool paused);

    std::unique_ptr<AudioDevice> device_;
    unsigned generation_ = 1;
    std::vector<AudioSource*> sources_;
    std::vector<AudioListener*> listeners_;
    std::vector<int> freeVoices_;
    // Voices cut off by Stop: silenced this frame, stopped the next, so a stop never clicks.
    std::vector<int> fading_;
    std::vector<int> fadingNext_;
    bool appPaused_ = false;
    int peakVoices_ = 0;
    int lastFrame_ = -1;
    int mixTick_ = 0;  // module updates so far; each is followed by a mix
    MixCapture capture_;
    std::vector<float> captureBuffer_;
    double captureCarry_ = 0.0;  // the part of a sample frame left over from the last frame
    bool capturing_ = false;
};

}  // namespace rl
