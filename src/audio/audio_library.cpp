/*
 * Turns the audio data asset into an AudioLibrary and answers the look-ups made on it while the
 * game runs. Load opens the asset and hands it to Read, which starts from the default field values
 * and lets the reader overwrite those it finds, so a partial asset still gives a complete library.
 * Cues and cars are then found through two hash maps built at the first query. These maps and the
 * returned playlists point into the library itself, so they hold only while it lives and its lists
 * stay unchanged.
 */
#include "audio/audio_library.h"

#include <algorithm>
#include <cctype>

#include "platform/core/random.h"
#include "platform/audio/audio_clip.h"
#include "platform/storage/asset_reader.h"

namespace rl {

// A list can hold null entries, because ReadClips keeps a slot for each path, so a non-empty list
// alone does not prove there is something to play.
bool MusicPlaylist::HasTracks() const {
    return std::any_of(tracks.begin(), tracks.end(), [](const AudioClipRef& t) { return t != nullptr; });
}

AudioClipRef CueSound::PickClip(Rng& random) const {
    if (clips.empty()) return nullptr;
    if (clips.size() == 1) return clips[0];
    // The cast index relies on Range leaving out its upper bound: three clips give 0, 1 or 2. A
    // single clip returns above without using up a random number.
    const AudioClipRef& c = clips[static_cast<size_t>(random.Range(0, static_cast<int>(clips.size())))];
    return c ? c : clips[0];
}

bool CarSoundProfile::HasVoiceLines() const {
    return std::any_of(driverVoiceLines.begin(), driverVoiceLines.end(), [](const AudioClipRef& c) { return c != nullptr; });
}

// A number is drawn only when both clips exist, and then each has an even chance. With one clip
// that one is returned; with none the result is null.
AudioClipRef CarSoundProfile::PickOne(Rng& random, const AudioClipRef& first, const AudioClipRef& second) {
    if (first && (!second || random.value() < 0.5f)) return first;
    return second;
}

AudioClipRef CarSoundProfile::PickHornTap(Rng& random) const { return PickOne(random, hornTap, hornTap2); }

AudioClipRef CarSoundProfile::PickHornAngry(Rng& random) const {
    AudioClipRef c = PickOne(random, hornAngry, hornAngry2);
    // A car without angry horns answers with its tap horns, so the result is null only when all
    // four horn clips are missing.
    return c ? c : PickHornTap(random);
}

namespace {

// Limits of the lists; anything longer is cut with one warning. A cue or a car has a
// handful of clips, the game a few dozen cues and cars.
constexpr size_t kMaxClips = 64;
constexpr size_t kMaxScenes = 64;
constexpr size_t kMaxEntries = 256;  // cues, car profiles, car ids of one profile

// A clip field: the clip's path under assets/ ("Audio/Clips/click"); missing files warn
// once (by the clip loader) and read as no clip.
void ReadClip(const AssetReader& r, const char* field, AudioClipRef& out) {
    std::string path;
    if (r.String(field, path) && !path.empty()) out = AudioClip::Load(path);
}

void ReadClips(const AssetReader& r, const char* field, std::vector<AudioClipRef>& out) {
    std::vector<std::string> paths;
    if (!r.Strings(field, paths, false, kMaxClips)) return;
    // The list is replaced only after a successful read; otherwise the caller's list stays as it
    // was. Clips that fail to load stay in it as null, which the pickers allow for.
    out.clear();
    for (const std::string& p : paths) out.push_back(AudioClip::Load(p));
}

void ReadPlaylist(const AssetReader& r, MusicPlaylist& p) {
    ReadClips(r, "tracks", p.tracks);
    r.Float("volume", p.volume, 0.0f, 1.0f);
    r.Bool("shuffle", p.shuffle);
    r.Float("crossfade", p.crossfade, 0.0f, 30.0f);
}

void ReadCar(const AssetReader& r, CarSoundProfile& c) {
    r.String("label", c.label);
    r.Strings("carIds", c.carIds, true, kMaxEntries);
    ReadClip(r, "engineLoop", c.engineLoop);
    r.Float("engineVolume", c.engineVolume, 0.0f, 1.0f);
    r.Float("enginePitch", c.enginePitch, 0.1f, 3.0f);
    ReadClip(r, "hornTap", c.hornTap);
    ReadClip(r, "hornTap2", c.hornTap2);
    ReadClip(r, "hornAngry", c.hornAngry);
    ReadClip(r, "hornAngry2", c.hornAngry2);
    ReadClips(r, "driverVoiceLines", c.driverVoiceLines);
}

// The unsigned char parameter matters: isspace is undefined for negative values, which bytes above
// 127 would give where char is signed.
bool Blank(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char ch) { return std::isspace(ch) != 0; });
}

}  // namespace

std::unique_ptr<AudioLibrary> AudioLibrary::Load(const std::string& resourcePath) {
    AssetReader asset = AssetReader::Load(resourcePath);
    if (!asset.Found() || !asset.IsObject()) return nullptr;
    return Read(asset);
}

std::unique_ptr<AudioLibrary> AudioLibrary::Read(const AssetReader& a) {
    auto lib = std::make_unique<AudioLibrary>();
    a.Strings("menuScenes", lib->menuScenes, false, kMaxScenes);
    ReadPlaylist(a.Section("menuMusic"), lib->menuMusic);
    a.Strings("gameplayScenes", lib->gameplayScenes, false, kMaxScenes);
    ReadPlaylist(a.Section("gameplayMusic"), lib->gameplayMusic);
    a.Float("gameOverMusicDuck", lib->gameOverMusicDuck, 0.0f, 1.0f);
    a.Items("cues", [&](AssetReader item, size_t) {
        CueSound c;
        item.String("label", c.label);
        int value = 0;
        // The range keeps the number within the per-cue arrays of AudioManager, which are indexed
        // by it. An entry with a bad number stays in the list with cue None, and BuildLookups
        // passes over it.
        if (item.Int("cue", value, 0, kSoundCueSlots - 1, OutOfRange::UseDefault)) {
            if (IsKnownSoundCue(value)) c.cue = static_cast<SoundCue>(value);
            else item.Warn("cue", "= " + std::to_string(value) + " is not a sound cue; the entry is ignored");
        }
        ReadClips(item, "clips", c.clips);
        item.Float("volume", c.volume, 0.0f, 1.0f);
        item.Float("pitchJitter", c.pitchJitter, 0.0f, 0.5f);
        item.Float("cooldown", c.cooldown, 0.0f, 10.0f);
        item.Bool("ignorePause", c.ignorePause);
        lib->cues.push_back(std::move(c));
    }, kMaxEntries);
    ReadCar(a.Section("fallbackCar"), lib->fallbackCar);
    a.Items("cars", [&](AssetReader item, size_t) {
        CarSoundProfile c;
        ReadCar(item, c);
        lib->cars.push_back(std::move(c));
    }, kMaxEntries);
    ReadClip(a, "windLoop", lib->windLoop);
    a.Float("windVolume", lib->windVolume, 0.0f, 1.0f);
    ReadClip(a, "nitroLoop", lib->nitroLoop);
    a.Float("nitroLoopVolume", lib->nitroLoopVolume, 0.0f, 1.0f);
    ReadClip(a, "flyLoop", lib->flyLoop);
    a.Float("flyLoopVolume", lib->flyLoopVolume, 0.0f, 1.0f);
    a.Int("maxTrafficEngineVoices", lib->maxTrafficEngineVoices, 0, 8);
    a.Float("trafficAudibleDistance", lib->trafficAudibleDistance, 1.0f, 500.0f);
    a.Float("trafficEngineVolume", lib->trafficEngineVolume, 0.0f, 1.0f);
    a.Float("reactionChance", lib->reactionChance, 0.0f, 1.0f);
    a.Float("closePassBonus", lib->closePassBonus, 0.0f, 1.0f);
    a.Float("reactionCooldown", lib->reactionCooldown, 0.0f, 60.0f);
    a.Float("voiceLineChance", lib->voiceLineChance, 0.0f, 1.0f);
    a.Float("reactionVolume", lib->reactionVolume, 0.0f, 1.0f);
    return lib;
}

void AudioLibrary::BuildLookups() {
    // The maps store pointers into cues and cars, so adding or removing entries later can leave
    // them dangling. Call OnEnable after such a change to have them rebuilt before the next
    // answer.
    cueLookup.clear();
    carLookup.clear();
    for (const CueSound& c : cues)
        if (c.cue != SoundCue::None) cueLookup.emplace(static_cast<int>(c.cue), &c);  // the first listed wins
    // One car may have many ids. As emplace never overwrites, an id listed under two cars belongs
    // to the earlier one.
    for (const CarSoundProfile& p : cars)
        for (const std::string& id : p.carIds)
            if (!id.empty() && !Blank(id)) carLookup.emplace(id, &p);
    lookupsBuilt = true;
}

const CueSound* AudioLibrary::GetCue(SoundCue cue) {
    if (!lookupsBuilt) BuildLookups();
    auto it = cueLookup.find(static_cast<int>(cue));
    return it == cueLookup.end() ? nullptr : it->second;
}

// The reference points into this library, so it must not be kept once the library is replaced.
const CarSoundProfile& AudioLibrary::GetCar(const std::string& carId) {
    if (!lookupsBuilt) BuildLookups();
    if (carId.empty()) return fallbackCar;
    auto it = carLookup.find(carId);
    return it == carLookup.end() ? fallbackCar : *it->second;
}

// A scene named in both lists gets the gameplay music, as that list is searched first. The same
// scene kind gives the same address each time, which AudioManager compares to tell whether the
// music has to change.
const MusicPlaylist* AudioLibrary::GetPlaylistForScene(const std::string& sceneName) const {
    if (std::find(gameplayScenes.begin(), gameplayScenes.end(), sceneName) != gameplayScenes.end())
        return &gameplayMusic;
    if (std::find(menuScenes.begin(), menuScenes.end(), sceneName) != menuScenes.end()) return &menuMusic;
    return nullptr;
}

}  // namespace rl
