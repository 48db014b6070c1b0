#pragma once
// What the game sounds like, as data: the cue sounds, the music of each kind of scene,
// the sound profile of each car and the tuning of the gameplay sound layer. Read from
// the data asset "Audio/Audio Library"; clips are named by their path under assets/
// and decoded once when the library loads.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "audio/sound_cue.h"

namespace rl {

class AudioClip;
class AssetReader;
class Rng;
using AudioClipRef = std::shared_ptr<const AudioClip>;

struct MusicPlaylist {
    std::vector<AudioClipRef> tracks;
    float volume = 0.55f;
    bool shuffle = true;
    float crossfade = 1.5f;
    bool HasTracks() const;
};

struct CueSound {
    std::string label;
    SoundCue cue = SoundCue::None;
    std::vector<AudioClipRef> clips;
    float volume = 1.0f;
    float pitchJitter = 0.03f;
    float cooldown = 0.03f;
    bool ignorePause = true;
    // None without clips; a random clip otherwise (the first when the drawn one is missing),
    // drawn from the sound's own numbers.
    AudioClipRef PickClip(Rng& random) const;
};

struct CarSoundProfile {
    std::string label;
    std::vector<std::string> carIds;
    AudioClipRef engineLoop;
    float engineVolume = 0.4f;
    float enginePitch = 1.0f;
    AudioClipRef hornTap, hornTap2, hornAngry, hornAngry2;
    std::vector<AudioClipRef> driverVoiceLines;
    bool HasVoiceLines() const;
    AudioClipRef PickHornTap(Rng& random) const;
    AudioClipRef PickHornAngry(Rng& random) const;
    static AudioClipRef PickOne(Rng& random, const AudioClipRef& first, const AudioClipRef& second);
};

class AudioLibrary {
public:
    static constexpr const char* ResourcesPath = "Audio/Audio Library";

    std::vector<std::string> menuScenes{"MainMenu", "Menu"};
    MusicPlaylist menuMusic;
    std::vector<std::string> gameplayScenes{"Game"};
    MusicPlaylist gameplayMusic;
    float gameOverMusicDuck = 0.35f;
    std::vector<CueSound> cues;
    CarSoundProfile fallbackCar;
    std::vector<CarSoundProfile> cars;
    AudioClipRef windLoop;
    float windVolume = 0.18f;
    AudioClipRef nitroLoop;
    float nitroLoopVolume = 0.45f;
    AudioClipRef flyLoop;
    float flyLoopVolume = 0.4f;
    int maxTrafficEngineVoices = 2;
    float trafficAudibleDistance = 26.0f;
    float trafficEngineVolume = 0.55f;
    float reactionChance = 0.3f;
    float closePassBonus = 0.25f;
    float reactionCooldown = 3.5f;
    float voiceLineChance = 0.7f;
    float reactionVolume = 0.9f;

    // nullptr when the asset is missing or is not a JSON object.
    static std::unique_ptr<AudioLibrary> Load(const std::string& resourcePath = ResourcesPath);
    // Reads every field through the asset reader; faults warn and keep the defaults.
    static std::unique_ptr<AudioLibrary> Read(const AssetReader& asset);

    // The asset was (re)loaded: look-ups are built again at their next use.
    void OnEnable() { lookupsBuilt = false; }
    const CueSound* GetCue(SoundCue cue);
    // The car's profile, or fallbackCar for an empty or unlisted id.
    const CarSoundProfile& GetCar(const std::string& carId);
    const MusicPlaylist* GetPlaylistForScene(const std::string& sceneName) const;

private:
    void BuildLookups();
    std::unordered_map<int, const CueSound*> cueLookup;
    std::unordered_map<std::string, const CarSoundProfile*> carLookup;
    bool lookupsBuilt = false;
};

}  // namespace rl
