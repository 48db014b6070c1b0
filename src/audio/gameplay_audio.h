#pragma once
// The run's own sound layer on top of the cues: the player's engine and the wind, the
// nearest traffic cars' engines with a little Doppler shift, drivers reacting to near
// misses, coin pickups climbing a major scale, and the crash and revive transitions.
// The audio manager creates it in every scene that has a player car; the run reaches it
// through the manager (the calls below), which keeps what must outlive a scene.
#include <array>
#include <vector>

#include "audio/audio_library.h"
#include "audio/audio_manager.h"
#include "platform/core/mathf.h"
#include "platform/audio/audio_source.h"
#include "platform/core/object.h"

namespace rl {

class TrafficCarSound;

class GameplayAudio final : public Component {
public:
    static constexpr float TrafficRefreshInterval = 0.15f;
    static constexpr float VoiceFadeSpeed = 4.0f;
    static constexpr float CoinStreakWindow = 0.45f;
    static constexpr int CoinStreakSteps = 7;

    struct TrafficVoice {
        Ref<AudioSource> source;
        Ref<TrafficCarSound> target;
        float fade = 0.0f;
        Vector3 lastPosition{0, 0, 0};
        float basePitch = 1.0f;
        float baseVolume = 1.0f;
    };

    // The run's sound events: each plays its cue through the manager and tells the scene's
    // layer, if one lives.
    static void PlayPickup(AudioManager& audio, bool nut);
    static void NotifyNearMiss(AudioManager& audio, GameObject* target, float closeness);
    static void NotifyCrash(AudioManager& audio);
    static void NotifyRevive(AudioManager& audio);

    // The rev-up curve of the engine's pitch from the start (or a revive).
    static float RevUp(float t);

    AudioSource* EngineSource() const { return engine.get(); }
    AudioSource* WindSource() const { return wind.get(); }
    const std::vector<TrafficVoice>& TrafficVoices() const { return trafficVoices; }
    float CruisePitch() const { return cruisePitch; }
    float RunTime() const { return runTime; }

protected:
    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void UpdatePlayerEngine(float dt);
    void UpdateTraffic(float dt);
    void AssignTrafficVoices();
    void TryDriverReaction(TrafficCarSound* traffic, float closeness);
    Ref<AudioSource> MakeSource(const char* name, bool spatial);
    bool InNearest(const TrafficCarSound* t) const;
    float CarYaw() const;

    AudioLink audio;  // the persistent object's manager, found at Awake
    AudioLibrary* library = nullptr;
    Ref<Component> car;  // the player's car (a PlayerCarSound)
    float selectedSpeed = 1.0f;  // the selected car's speed multiplier, as last read
    Ref<Transform> carTransform;
    Ref<Transform> listener;
    Ref<AudioSource> engine, wind, reaction;
    Ref<Transform> reactionTarget;
    std::vector<TrafficVoice> trafficVoices;
    std::vector<TrafficCarSound*> nearest;
    const CarSoundProfile* playerProfile = nullptr;
    float cruisePitch = 1.0f;
    float runTime = 0.0f;
    float lastYaw = 0.0f;
    float steerLoad = 0.0f;
    float engineFade = 1.0f;
    bool crashed = false;
    bool paused = false;
    float nextTrafficRefresh = 0.0f;
    float nextReactionTime = 0.0f;
    float lastCoinTime = -10.0f;
    int coinStreak = 0;
};

}  // namespace rl
