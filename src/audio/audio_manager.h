#pragma once
// All the game's sound goes through here: sound cues as one-shots on a pool of 8 voices
// (clip variants, pitch jitter, a repeat cooldown), the current scene's music playlist
// with crossfades and ducking, and the music and effects volumes in the preferences.
// One instance lives on the persistent object "Audio Manager" for the whole process.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio_library.h"
#include "audio/sound_cue.h"
#include "platform/core/event.h"
#include "platform/audio/audio_source.h"
#include "platform/core/object.h"

namespace rl {

class Scene;

struct CuePlay {
    SoundCue cue;
    float pitch;
    float volume;
};

class AudioManager final : public Component {
public:
    static constexpr int OneShotVoices = 8;
    static constexpr const char* MusicVolumeKey = "Audio.MusicVolume";
    static constexpr const char* EffectsVolumeKey = "Audio.EffectsVolume";

    static AudioManager* Instance() { return instance_; }
    // At process start: creates the persistent "Audio Manager" unless one exists.
    static void Bootstrap();

    // Plays a cue if the manager exists (note: pitch before volume).
    static void Play(SoundCue cue, float pitch = 1.0f, float volume = 1.0f);
    static void PlayClip(const AudioClipRef& clip, float volume, float pitch, bool ignorePause);
    static const CarSoundProfile* GetCarProfile(const std::string& carId);
    // The music level target, 0 … 1; the level moves towards it at 0.8 per second.
    static void DuckMusic(float multiplier);

    AudioLibrary* Library() const { return library_.get(); }
    // Replaces the loaded library (tests, tools); the music starts over with the next scene.
    void UseLibrary(std::unique_ptr<AudioLibrary> library);
    float MusicVolume() const { return musicVolume; }
    float EffectsVolume() const { return effectsVolume; }
    void SetMusicVolume(float v);
    void SetEffectsVolume(float v);

    // How many times the cue has sounded (started on a voice) since the process began, and
    // the clips played by PlayClip; the --stats report lists them.
    int CueStarts(SoundCue cue) const;
    int ClipStarts() const { return clipStarts; }

    // The last cues asked for, whether or not a manager played them (for tests).
    static const std::vector<CuePlay>& RecentPlays();
    static void ResetForTests();

    // Tests and tools read the voices.
    AudioSource* OneShotSource(int i) const { return oneShotSources[static_cast<size_t>(i)].get(); }
    AudioSource* ActiveMusic() const { return activeMusic.get(); }
    AudioSource* MusicSource(int i) const { return (i == 0 ? musicA : musicB).get(); }
    float MusicDuck() const { return musicDuck; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

private:
    void PlayCue(SoundCue cue, float pitch, float volume);
    // False when nothing started (no clip, effects off).
    bool PlayOneShot(const AudioClipRef& clip, float volume, float pitch, bool ignorePause);
    void HandleSceneLoaded(Scene& scene);
    void StartNextTrack();
    AudioClipRef PickTrack();
    AudioSource* OtherMusic() const;

    static inline AudioManager* instance_ = nullptr;

    std::unique_ptr<AudioLibrary> library_;
    std::array<Ref<AudioSource>, OneShotVoices> oneShotSources;
    std::array<float, OneShotVoices> oneShotStartTimes{};
    std::array<float, kSoundCueSlots> lastCueTimes{};  // < 0: never played
    Ref<AudioSource> musicA, musicB, activeMusic;
    const MusicPlaylist* playlist = nullptr;
    AudioClipRef lastTrack;
    float musicFade = 1.0f;
    float musicFadeSpeed = 1.0f;
    float musicDuck = 1.0f;
    float musicDuckTarget = 1.0f;
    bool applicationPaused = false;
    int handledSceneHandle = -1;
    float musicVolume = 1.0f;
    float effectsVolume = 1.0f;
    Subscription sceneLoadedSubscription;
    std::array<int, kSoundCueSlots> cueStarts{};
    int clipStarts = 0;
};

}  // namespace rl
