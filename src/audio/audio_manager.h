#pragma once
// All the game's sound goes through here: sound cues as one-shots on a pool of 8 voices
// (clip variants, pitch jitter, a repeat cooldown), the current scene's music playlist
// with crossfades and ducking, and the music and effects volumes in the preferences.
// The services' owner holds the one manager; its voices live on the persistent object
// "Audio Manager", which Bootstrap makes before the first scene.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio_library.h"
#include "audio/sound_cue.h"
#include "platform/core/event.h"
#include "platform/audio/audio_source.h"
#include "platform/core/object.h"
#include "platform/core/random.h"

namespace rl {

class Scene;

struct CuePlay {
    SoundCue cue;
    float pitch;
    float volume;
};

class AudioManager;
class AudioManagerHost;
class GameplayAudio;
class TrafficCarSound;
class MenuCarHonk;

// What a component keeps of the manager: null once the manager is gone, so a scene that
// outlives a test's owner never calls into a dead one.
class AudioLink {
public:
    AudioLink() = default;
    AudioManager* get() const {
        const auto life = life_.lock();
        return life ? *life : nullptr;
    }
    AudioManager* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    friend class AudioManager;
    explicit AudioLink(std::weak_ptr<AudioManager* const> life) : life_(std::move(life)) {}
    std::weak_ptr<AudioManager* const> life_;
};

class AudioManager {
public:
    static constexpr int OneShotVoices = 8;
    static constexpr const char* MusicVolumeKey = "Audio.MusicVolume";
    static constexpr const char* EffectsVolumeKey = "Audio.EffectsVolume";

    AudioManager();
    ~AudioManager();
    AudioManager(const AudioManager&) = delete;
    AudioManager& operator=(const AudioManager&) = delete;

    // Creates the persistent "Audio Manager" object that carries the voices, unless it lives.
    void Bootstrap();
    // Whether that object lives: without it cues are noted (RecentPlays) but nothing sounds.
    bool Live() const { return voices_ != nullptr; }
    // For the components that play through it.
    AudioLink Link() const { return AudioLink(life_); }

    // Plays a cue if the voices live (note: pitch before volume).
    void Play(SoundCue cue, float pitch = 1.0f, float volume = 1.0f);
    void PlayClip(const AudioClipRef& clip, float volume, float pitch, bool ignorePause);
    const CarSoundProfile* GetCarProfile(const std::string& carId) const;
    // The music level target, 0 … 1; the level moves towards it at 0.8 per second.
    void DuckMusic(float multiplier);

    // The loaded library; null while the voices do not live.
    AudioLibrary* Library() const;
    // Replaces the loaded library (tests, tools); the music starts over with the next scene.
    void UseLibrary(std::unique_ptr<AudioLibrary> library);
    // 1 while the voices do not live.
    float MusicVolume() const;
    float EffectsVolume() const;
    void SetMusicVolume(float v);
    void SetEffectsVolume(float v);

    // How many times the cue has sounded (started on a voice) since the voices were made, and
    // the clips played by PlayClip; the --stats report lists them.
    int CueStarts(SoundCue cue) const;
    int ClipStarts() const;

    // The last cues asked for, whether or not the voices played them (for tests).
    const std::vector<CuePlay>& RecentPlays() const { return plays_; }

    // Tests and tools read the voices.
    AudioSource* OneShotSource(int i) const;
    AudioSource* ActiveMusic() const;
    AudioSource* MusicSource(int i) const;
    float MusicDuck() const;

    // The random numbers of sound alone (pitch jitter, which clip of a set, whether a driver
    // reacts). Sound runs differently with and without an audio device, so it must not draw
    // from the game's generator: a seeded run then plays the same road in a window and headless.
    Rng& Random() { return random_; }

    // The --stats line: which sounds the process made, and how often.
    std::string StatsLine() const;

    // The run's sound layer of the current scene, if one lives, and what the run tells it:
    // the nitro in use, 0 … 1, written every frame by the ability controller.
    GameplayAudio* Gameplay() const;
    float NitroAmount = 0.0f;
    // What the run's sound layers have played since the process began.
    struct GameplayCounts {
        int hornReactions = 0;
        int voiceReactions = 0;
        int trafficEngines = 0;
    };
    GameplayCounts& GameplayPlayed() { return gameplayPlayed_; }
    const GameplayCounts& GameplayPlayed() const { return gameplayPlayed_; }

    // Every enabled traffic car sound, and every enabled menu car honk.
    const std::vector<TrafficCarSound*>& TrafficCars() const { return trafficCars_; }
    const std::vector<MenuCarHonk*>& Honks() const { return honks_; }

private:
    friend class AudioManagerHost;
    friend class GameplayAudio;
    friend class TrafficCarSound;
    friend class MenuCarHonk;
    struct Voices;

    // The persistent object's frame hooks.
    void HostStart();
    void HostUpdate();
    void HostPaused(bool paused);
    void HostDestroyed(AudioManagerHost* host);

    void PlayCue(SoundCue cue, float pitch, float volume);
    // False when nothing started (no clip, effects off).
    bool PlayOneShot(const AudioClipRef& clip, float volume, float pitch, bool ignorePause);
    void HandleSceneLoaded(Scene& scene);
    void StartNextTrack();
    AudioClipRef PickTrack();
    AudioSource* OtherMusic() const;

    std::shared_ptr<AudioManager* const> life_ = std::make_shared<AudioManager* const>(this);
    std::vector<CuePlay> plays_;
    Rng random_{0x50D5u};
    // What the persistent object carries; made with it, gone with it.
    std::unique_ptr<Voices> voices_;
    Ref<AudioManagerHost> host_;
    Ref<GameplayAudio> gameplay_;
    GameplayCounts gameplayPlayed_;
    std::vector<TrafficCarSound*> trafficCars_;
    std::vector<MenuCarHonk*> honks_;
    // Each load of a scene gets a handle of its own, so a reload counts as a new scene.
    int sceneHandle_ = 0;
};

// The persistent "Audio Manager" object's component: it carries the voices and gives the
// manager its frame hooks.
class AudioManagerHost final : public Component {
public:
    AudioManagerHost() = default;
    AudioManagerHost(const AudioManagerHost&) = delete;
    AudioManager* Manager() const { return manager_; }

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

private:
    friend class AudioManager;
    AudioManager* manager_ = nullptr;
};

}  // namespace rl
