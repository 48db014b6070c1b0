#pragma once
// A sound emitter on a scene object: a clip, loop, volume, pitch, how 3-D it is and how
// it fades with distance. 3-D sources follow their object's transform every frame.
#include <memory>

#include "platform/core/object.h"

namespace rl {

class AudioClip;

enum class AudioRolloffMode { Logarithmic, Linear };

class AudioSource final : public Component {
public:
    AudioSource() = default;
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    std::shared_ptr<const AudioClip> clip;
    bool loop = false;
    bool playOnAwake = false;
    float volume = 1.0f;             // 0 … 1
    float pitch = 1.0f;              // playback rate
    float spatialBlend = 0.0f;       // 0: plain 2-D; 1: placed in the world
    AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    float spread = 0.0f;             // kept for the data; OpenAL has no spread
    float dopplerLevel = 1.0f;       // kept for the data; OpenAL's Doppler is off
    int priority = 128;
    bool ignoreListenerPause = false;  // plays on while AudioListener::pause is set

    void Play();
    // Starts after `seconds` of real time.
    void PlayDelayed(float seconds);
    void Stop();
    void Pause();
    void UnPause();
    // Playing or waiting for a delayed start; false while paused.
    bool isPlaying() const;
    float time() const;
    void SetTime(float seconds);

    bool WantsFrameCallbacks() const override { return false; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class AudioModule;
    int voice_ = -1;
    unsigned generation_ = 0;   // the device the voice belongs to
    bool registered_ = false;
    bool paused_ = false;       // paused by the game (Pause)
    bool held_ = false;         // paused by the listener's pause
    float delay_ = -1.0f;       // seconds until a delayed start; < 0 none
    // A pause is silenced in one frame's mix and takes effect in the next, so it never
    // cuts a wave off mid-swing: the module update at which the source went quiet, or -1.
    int quietSince_ = -1;
};

// The ears of the scene (usually on the camera). The first enabled one is used.
class AudioListener final : public Component {
public:
    // Pauses every source that does not ignore the listener's pause.
    static bool pause;
    // The master volume, 0 … 1.
    static float volume;
    AudioListener() = default;
    AudioListener(const AudioListener& o) : Component(o) {}
    ~AudioListener() override;
    bool WantsFrameCallbacks() const override { return false; }

protected:
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace rl
