/*
 * Runs the game's sound on a fixed set of sources: eight for one-shots and two that take turns
 * with the music. Bootstrap creates the host object, the Voices state and the scene subscription;
 * from then on a scene load chooses the playlist and each host update moves the fade, the ducking
 * and the change of track. A cue goes from Play through PlayCue, which applies the cooldown and
 * jitter, to PlayOneShot, which finds a source. The public calls test voices_ first, while the
 * private helpers PlayCue, PlayOneShot, PickTrack, OtherMusic and StartNextTrack use it unchecked,
 * so call those only while it is set.
 */
#include "audio/audio_manager.h"

#include <algorithm>
#include <cmath>

#include "audio/button_sound.h"
#include "audio/gameplay_audio.h"
#include "audio/player_car_sound.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/storage/player_prefs.h"

namespace rl {

// What the persistent object carries: its voices, the music and the counts since it was made.
struct AudioManager::Voices {
    std::unique_ptr<AudioLibrary> library;
    std::array<Ref<AudioSource>, OneShotVoices> oneShotSources;
    // Unscaled time of each voice's last start, used to find the oldest one when all are busy.
    std::array<float, OneShotVoices> oneShotStartTimes{};
    std::array<float, kSoundCueSlots> lastCueTimes{};  // < 0: never played
    // activeMusic is the source fading in or playing alone; the other one is fading out or
    // stopped.
    Ref<AudioSource> musicA, musicB, activeMusic;
    // Points into library, so it has to be cleared before the library is replaced.
    const MusicPlaylist* playlist = nullptr;
    AudioClipRef lastTrack;
    // Progress of the crossfade: 0 when a track has just started, 1 when it plays alone. The speed
    // below is in fades per second, so a 1.5 second crossfade gives about 0.67.
    float musicFade = 1.0f;
    float musicFadeSpeed = 1.0f;
    float musicDuck = 1.0f;
    float musicDuckTarget = 1.0f;
    bool applicationPaused = false;
    // Stays at -1 until a scene has been handled, which is how HostStart knows whether it still
    // has work to do.
    int handledSceneHandle = -1;
    float musicVolume = 1.0f;
    float effectsVolume = 1.0f;
    Subscription sceneLoadedSubscription;
    std::array<int, kSoundCueSlots> cueStarts{};
    int clipStarts = 0;
};

namespace {

Ref<AudioSource> MakeSource(GameObject* parent, const std::string& name) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetParent(parent->transform(), false);
    auto* s = go->AddComponent<AudioSource>();
    s->playOnAwake = false;
    s->spatialBlend = 0.0f;
    return Ref<AudioSource>(s);
}

}  // namespace

// The reserved capacity is also the length limit of the history: Play trims the list when size
// reaches capacity. Without the reserve the list would settle at a couple of entries.
AudioManager::AudioManager() { plays_.reserve(64); }

AudioManager::~AudioManager() {
    // The engine normally clears the object first; if it has not, it must not call back here.
    if (AudioManagerHost* h = host_.get()) {
        // Cleared before Destroy, so that the host's OnDestroy finds no manager and does not call
        // into one that is being torn down.
        h->manager_ = nullptr;
        Object::Destroy(h->gameObject());
    }
    // HostDestroyed unsubscribes and then drops voices_, so this runs only when that has not
    // happened. The subscribed lambda captures this and must not outlast the manager.
    if (voices_) SceneManager::sceneLoaded().Unsubscribe(voices_->sceneLoadedSubscription);
}

std::string AudioManager::StatsLine() const {
    if (!Live()) return "audio cues: no audio manager";
    std::string line = "audio cues:";
    int listed = 0;
    for (int v = 1; v < kSoundCueSlots; ++v)
        if (IsKnownSoundCue(v))
            if (int n = CueStarts(static_cast<SoundCue>(v)); n > 0) {
                // The counter picks the separator: a space before the first cue, a comma before
                // the later ones.
                line += (listed++ ? ", " : " ") + std::string(SoundCueName(static_cast<SoundCue>(v))) + " " +
                        std::to_string(n);
            }
    if (!listed) line += " none";
    // These counts belong to the manager and outlive the voices, while the cue and clip counts
    // start again from zero with each new Voices.
    const GameplayCounts& g = gameplayPlayed_;
    line += "; driver reactions " + std::to_string(g.hornReactions + g.voiceReactions) + " (" +
            std::to_string(g.hornReactions) + " horns, " + std::to_string(g.voiceReactions) + " voice lines)";
    line += "; traffic engines " + std::to_string(g.trafficEngines) + "; other clips " + std::to_string(ClipStarts());
    return line;
}

void AudioManager::Bootstrap() {
    if (Live()) return;
    GameObject* go = GameObject::Create("Audio Manager");
    Object::DontDestroyOnLoad(go);
    auto* host = go->AddComponent<AudioManagerHost>();
    host->manager_ = this;
    host_ = host;

    voices_ = std::make_unique<Voices>();
    Voices& v = *voices_;
    // Without a library the voices are still made: cues stay silent, but PlayClip works with clips
    // handed to it.
    v.library = AudioLibrary::Load(AudioLibrary::ResourcesPath);
    if (!v.library)
        Log::Warning("AudioManager: no Audio Library found at Resources/Audio/Audio Library. Run Roadloom > Audio > "
                     "Install Audio System.");
    else
        v.library->OnEnable();
    v.musicVolume = Mathf::Clamp01(PlayerPrefs::GetFloat(MusicVolumeKey, 1.0f));
    v.effectsVolume = Mathf::Clamp01(PlayerPrefs::GetFloat(EffectsVolumeKey, 1.0f));
    // The array starts at zero, which would read as played at time 0. A cue with a 0.03 second
    // cooldown asked for at 0.02 seconds would then be swallowed.
    v.lastCueTimes.fill(-1.0f);

    v.musicA = MakeSource(go, "Music A");
    v.musicB = MakeSource(go, "Music B");
    for (auto* m : {v.musicA.get(), v.musicB.get()}) {
        // The tracks must not loop, because HostUpdate starts the next one as the current one
        // nears its end.
        m->loop = false;
        m->priority = 0;
        m->ignoreListenerPause = true;
    }
    // StartNextTrack plays on the source that is not active, so the very first track sounds on
    // Music B.
    v.activeMusic = v.musicA;
    for (int i = 0; i < OneShotVoices; ++i) {
        v.oneShotSources[static_cast<size_t>(i)] = MakeSource(go, "One Shot " + std::to_string(i + 1));
        v.oneShotSources[static_cast<size_t>(i)]->priority = 64;
    }
    v.sceneLoadedSubscription = SceneManager::sceneLoaded().Subscribe([this](Scene& s) {
        // Raised before the call, so HandleSceneLoaded stores the new scene's handle.
        ++sceneHandle_;
        HandleSceneLoaded(s);
    }, this);
}

// The hooks pass the call on only while a manager is set, so a host that outlasts its manager does
// nothing.
void AudioManagerHost::Start() {
    if (manager_) manager_->HostStart();
}
void AudioManagerHost::Update() {
    if (manager_) manager_->HostUpdate();
}
void AudioManagerHost::OnApplicationPause(bool paused) {
    if (manager_) manager_->HostPaused(paused);
}
void AudioManagerHost::OnDestroy() {
    if (AudioManager* m = manager_) {
        // Cleared first, so no later hook of this host reaches the manager after its voices are
        // gone.
        manager_ = nullptr;
        m->HostDestroyed(this);
    }
}

void AudioManager::HostDestroyed(AudioManagerHost* host) {
    // A late message from an old host must not remove the voices of a newer one. If host_ already
    // reads as null, the clean-up still goes ahead.
    if (host_.get() != host && host_) return;
    host_ = nullptr;
    if (voices_) SceneManager::sceneLoaded().Unsubscribe(voices_->sceneLoadedSubscription);
    voices_.reset();
}

AudioLibrary* AudioManager::Library() const { return voices_ ? voices_->library.get() : nullptr; }

void AudioManager::UseLibrary(std::unique_ptr<AudioLibrary> library) {
    if (!voices_) return;
    Voices& v = *voices_;
    if (v.musicA) v.musicA->Stop();
    if (v.musicB) v.musicB->Stop();
    for (auto& s : v.oneShotSources)
        if (s) s->Stop();
    // This pointer leads into the old library, which is freed by the assignment below. With it
    // null, HostUpdate leaves the music alone and the next scene that has a playlist starts it.
    v.playlist = nullptr;
    v.lastTrack = nullptr;
    v.lastCueTimes.fill(-1.0f);
    v.library = std::move(library);
    if (v.library) v.library->OnEnable();
}

// Covers a scene that was active without its load event reaching the subscription. The -1 test
// keeps a scene that was already handled from being handled twice.
void AudioManager::HostStart() {
    Scene* active = SceneManager::GetActiveScene();
    if (voices_ && active && active->isLoaded() && voices_->handledSceneHandle == -1) HandleSceneLoaded(*active);
}

void AudioManager::HostPaused(bool paused) {
    if (voices_) voices_->applicationPaused = paused;
}

void AudioManager::HandleSceneLoaded(Scene& scene) {
    if (!voices_) return;
    Voices& v = *voices_;
    v.handledSceneHandle = sceneHandle_;
    // A duck left over from the last scene, such as game over, is lifted. The level climbs back at
    // its usual rate: from 0.35 to 1 takes about 0.8 seconds.
    v.musicDuckTarget = 1.0f;
    if (v.library) {
        const MusicPlaylist* p = v.library->GetPlaylistForScene(scene.name());
        // Going between two scenes of the same kind keeps the music running without a restart, and
        // a scene in neither list also leaves the current music playing.
        if (p && p != v.playlist) {
            v.playlist = p;
            v.lastTrack = nullptr;
            StartNextTrack();
        }
    }
    ButtonSound::AttachToSceneButtons(*this);
    // The gameplay layer is made only for scenes with a player car, and only if none is there yet,
    // so a scene may bring its own.
    if (v.library && GameObject::FindFirstObjectByType<PlayerCarSound>(true) &&
        !GameObject::FindFirstObjectByType<GameplayAudio>(true)) {
        GameObject* go = GameObject::Create("Gameplay Audio");
        go->AddComponent<GameplayAudio>();
    }
}

AudioSource* AudioManager::OneShotSource(int i) const {
    return voices_ ? voices_->oneShotSources[static_cast<size_t>(i)].get() : nullptr;
}
AudioSource* AudioManager::ActiveMusic() const { return voices_ ? voices_->activeMusic.get() : nullptr; }
AudioSource* AudioManager::MusicSource(int i) const {
    return voices_ ? (i == 0 ? voices_->musicA : voices_->musicB).get() : nullptr;
}
float AudioManager::MusicDuck() const { return voices_ ? voices_->musicDuck : 1.0f; }
float AudioManager::MusicVolume() const { return voices_ ? voices_->musicVolume : 1.0f; }
float AudioManager::EffectsVolume() const { return voices_ ? voices_->effectsVolume : 1.0f; }
int AudioManager::ClipStarts() const { return voices_ ? voices_->clipStarts : 0; }
GameplayAudio* AudioManager::Gameplay() const { return gameplay_.get(); }

// ---- cues ----

void AudioManager::Play(SoundCue cue, float pitch, float volume) {
    if (cue == SoundCue::None) return;  // buttons whose screen plays its own result cue
    auto& p = plays_;
    // When the history is full its older half goes at once: at 64 entries the first 32 are
    // dropped. The vector then never reallocates, so its capacity stays the limit.
    if (p.size() == p.capacity()) p.erase(p.begin(), p.begin() + static_cast<long>(p.size() / 2));
    p.push_back({cue, pitch, volume});
    if (voices_) PlayCue(cue, pitch, volume);
}

// Clips played this way have no cooldown or jitter, and one that could not start is not counted.
void AudioManager::PlayClip(const AudioClipRef& clip, float volume, float pitch, bool ignorePause) {
    if (voices_ && PlayOneShot(clip, volume, pitch, ignorePause)) ++voices_->clipStarts;
}

int AudioManager::CueStarts(SoundCue cue) const {
    const int v = static_cast<int>(cue);
    return voices_ && v >= 0 && v < kSoundCueSlots ? voices_->cueStarts[static_cast<size_t>(v)] : 0;
}

const CarSoundProfile* AudioManager::GetCarProfile(const std::string& carId) const {
    if (!voices_ || !voices_->library) return nullptr;
    return &voices_->library->GetCar(carId);
}

void AudioManager::DuckMusic(float multiplier) {
    if (voices_) voices_->musicDuckTarget = Mathf::Clamp01(multiplier);
}

// The new level is heard at the next HostUpdate, which works out the music volume afresh each
// frame. Without voices the call changes and stores nothing.
void AudioManager::SetMusicVolume(float v) {
    if (!voices_) return;
    voices_->musicVolume = Mathf::Clamp01(v);
    PlayerPrefs::SetFloat(MusicVolumeKey, voices_->musicVolume);
}

// Applies to one-shots started from now on; those already sounding keep the volume they were
// given.
void AudioManager::SetEffectsVolume(float v) {
    if (!voices_) return;
    voices_->effectsVolume = Mathf::Clamp01(v);
    PlayerPrefs::SetFloat(EffectsVolumeKey, voices_->effectsVolume);
}

void AudioManager::PlayCue(SoundCue cue, float pitch, float volume) {
    Voices& v = *voices_;
    if (cue == SoundCue::None || !v.library) return;
    const CueSound* c = v.library->GetCue(cue);
    if (!c) return;
    const int slot = static_cast<int>(cue);
    if (slot < 0 || slot >= kSoundCueSlots) return;
    float now = Time::unscaledTime();
    float& last = v.lastCueTimes[static_cast<size_t>(slot)];
    if (last >= 0.0f && now - last < c->cooldown) return;
    // Noted before the clip is tried, so a cue that ends up silent, for instance with effects at
    // 0, uses up its cooldown as well.
    last = now;
    // A jitter of 0.03 gives a factor between 0.97 and 1.03, which multiplies the caller's pitch.
    float j = c->pitchJitter > 0.0f ? 1.0f + random_.Range(-c->pitchJitter, c->pitchJitter) : 1.0f;
    if (PlayOneShot(c->PickClip(random_), c->volume * volume, j * pitch, c->ignorePause)) ++v.cueStarts[static_cast<size_t>(slot)];
}

bool AudioManager::PlayOneShot(const AudioClipRef& clip, float volume, float pitch, bool ignorePause) {
    Voices& v = *voices_;
    auto& oneShotSources = v.oneShotSources;
    auto& oneShotStartTimes = v.oneShotStartTimes;
    // Checked before a voice is chosen, so a silent request never cuts off a sound that is
    // playing.
    if (!clip || v.effectsVolume <= 0.0f) return false;
    int pick = -1;
    for (int i = 0; i < OneShotVoices; ++i)
        if (AudioSource* s = oneShotSources[static_cast<size_t>(i)].get(); s && !s->isPlaying()) {
            pick = i;
            break;
        }
    if (pick < 0) {
        // All busy: the one that started first gives way (the lowest index among equals).
        pick = 0;
        for (int i = 1; i < OneShotVoices; ++i)
            if (oneShotStartTimes[static_cast<size_t>(i)] < oneShotStartTimes[static_cast<size_t>(pick)]) pick = i;
    }
    AudioSource* s = oneShotSources[static_cast<size_t>(pick)].get();
    if (!s) return false;
    s->Stop();
    s->clip = clip;
    // The caller's volume is scaled by the player's setting: 0.9 at an effects volume of 0.5 gives
    // 0.45. The clamp caps callers that ask for more than full volume.
    s->volume = Mathf::Clamp(v.effectsVolume * volume, 0.0f, 1.0f);
    s->pitch = Mathf::Clamp(pitch, 0.1f, 3.0f);
    s->ignoreListenerPause = ignorePause;
    s->Play();
    oneShotStartTimes[static_cast<size_t>(pick)] = Time::unscaledTime();
    return true;
}

// ---- music ----

AudioSource* AudioManager::OtherMusic() const {
    const Voices& v = *voices_;
    return v.activeMusic == v.musicA ? v.musicB.get() : v.musicA.get();
}

// Needs a playlist with at least one real track, which StartNextTrack checks beforehand.
AudioClipRef AudioManager::PickTrack() {
    const Voices& v = *voices_;
    const MusicPlaylist* playlist = v.playlist;
    const AudioClipRef& lastTrack = v.lastTrack;
    const auto& tracks = playlist->tracks;
    int n = 0;
    for (const auto& t : tracks) n += t != nullptr;
    if (!playlist->shuffle) {
        size_t start = 0;
        if (lastTrack) {
            auto it = std::find(tracks.begin(), tracks.end(), lastTrack);
            // Starts one past the last track, and the modulo below wraps round: after index 2 of
            // three tracks, start is 3 and the search begins at 0 again. Null entries are stepped
            // over.
            start = it == tracks.end() ? 0 : static_cast<size_t>(it - tracks.begin()) + 1;
        }
        for (size_t k = 0; k < tracks.size(); ++k)
            if (const auto& t = tracks[(start + k) % tracks.size()]) return t;
    }
    // With several tracks the last one is left out, hence one candidate fewer. For A, B, C after B
    // the draw is 0 or 1: 1 counts past A, skips B and returns C. A lone track gets 0 and repeats.
    int k = n > 1 ? random_.Range(0, n - 1) : 0;
    for (const auto& t : tracks) {
        if (!t || (n > 1 && t == lastTrack)) continue;
        if (k-- == 0) return t;
    }
    // Reached when the skip removes more than one entry: if the same clip fills both slots of a
    // list, n is 2 but no candidate is left, so it plays again.
    return lastTrack;
}

void AudioManager::StartNextTrack() {
    Voices& v = *voices_;
    const MusicPlaylist* playlist = v.playlist;
    if (!playlist || !playlist->HasTracks()) {
        if (v.musicA) v.musicA->Stop();
        if (v.musicB) v.musicB->Stop();
        return;
    }
    AudioClipRef track = PickTrack();
    AudioSource* next = OtherMusic();
    if (!next || !track) return;
    next->Stop();
    next->clip = track;
    // Starts silent; HostUpdate raises it as the fade moves on. The old track keeps playing
    // underneath until the fade is complete.
    next->volume = 0.0f;
    next->Play();
    v.activeMusic = next;
    v.lastTrack = track;
    v.musicFade = 0.0f;
    // The floor avoids dividing by zero: a crossfade of 0 gives a speed of 100 per second, a fade
    // of a hundredth of a second.
    v.musicFadeSpeed = 1.0f / std::max(playlist->crossfade, 0.01f);
}

void AudioManager::HostUpdate() {
    if (!voices_) return;
    Voices& v = *voices_;
    // While the application is paused neither the fade nor the track check runs, so a source
    // halted by the pause is not taken for a finished track.
    if (v.applicationPaused) return;
    float dt = Time::unscaledDeltaTime();
    // Done before the playlist test, so the duck level follows its target even when no music is
    // chosen.
    v.musicDuck = Mathf::MoveTowards(v.musicDuck, v.musicDuckTarget, 0.8f * dt);
    const MusicPlaylist* playlist = v.playlist;
    if (!playlist) return;
    AudioSource* active = v.activeMusic.get();
    AudioSource* other = OtherMusic();
    if (!active || !other) return;
    if (v.musicFade < 1.0f) {
        v.musicFade = std::min(v.musicFade + dt * v.musicFadeSpeed, 1.0f);
        if (v.musicFade >= 1.0f) other->Stop();
    }
    // A playlist at 0.55 with full music volume and a duck of 0.35 gives a level of about 0.19.
    float level = playlist->volume * v.musicVolume * v.musicDuck;
    // Equal-power halves: two different tracks add up by power, so the sum stays as loud
    // through the fade instead of dipping by 3 dB in the middle.
    float angle = v.musicFade * 1.5707964f;
    // Halfway through the fade both sine and cosine are about 0.707, and their squares add up to
    // 1.
    active->volume = level * std::sin(angle);
    if (other->isPlaying()) other->volume = level * std::cos(angle);
    if (active->clip) {
        float left = active->clip->length() - active->time();
        // The next track starts while the old one still has a crossfade's length left to fade out
        // in. The 0.05 second floor leaves a short lead even for a crossfade of 0, and the
        // isPlaying test catches a track that ended between two frames.
        if (!active->isPlaying() || left <= std::max(playlist->crossfade, 0.05f)) StartNextTrack();
    }
}

}  // namespace rl
