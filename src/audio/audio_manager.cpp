#include "audio/audio_manager.h"

#include <algorithm>
#include <cmath>

#include "audio/button_sound.h"
#include "audio/gameplay_audio.h"
#include "audio/player_car_sound.h"
#include "audio/sound_random.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/app.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/storage/player_prefs.h"

namespace rl {

namespace {

std::vector<CuePlay>& Plays() {
    static std::vector<CuePlay> p = [] {
        std::vector<CuePlay> v;
        v.reserve(64);
        return v;
    }();
    return p;
}

// Each load of a scene gets a handle of its own, so a reload counts as a new scene.
int g_sceneHandle = 0;

Ref<AudioSource> MakeSource(GameObject* parent, const std::string& name) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetParent(parent->transform(), false);
    auto* s = go->AddComponent<AudioSource>();
    s->playOnAwake = false;
    s->spatialBlend = 0.0f;
    return Ref<AudioSource>(s);
}

RL_STARTUP_HOOK(BeforeSceneLoad, &AudioManager::Bootstrap);

// The --stats report: which sounds a run made, and how often.
std::string StatsLine() {
    AudioManager* m = AudioManager::Instance();
    if (!m) return "audio cues: no audio manager";
    std::string line = "audio cues:";
    int listed = 0;
    for (int v = 1; v < kSoundCueSlots; ++v)
        if (IsKnownSoundCue(v))
            if (int n = m->CueStarts(static_cast<SoundCue>(v)); n > 0) {
                line += (listed++ ? ", " : " ") + std::string(SoundCueName(static_cast<SoundCue>(v))) + " " +
                        std::to_string(n);
            }
    if (!listed) line += " none";
    const GameplayAudio::Counts& g = GameplayAudio::Played();
    line += "; driver reactions " + std::to_string(g.hornReactions + g.voiceReactions) + " (" +
            std::to_string(g.hornReactions) + " horns, " + std::to_string(g.voiceReactions) + " voice lines)";
    line += "; traffic engines " + std::to_string(g.trafficEngines) + "; other clips " + std::to_string(m->ClipStarts());
    return line;
}

}  // namespace

void AudioManager::Bootstrap() {
    static const bool reported = [] {
        Application::AddStatsReporter(StatsLine);
        return true;
    }();
    (void)reported;
    if (instance_) return;
    GameObject* go = GameObject::Create("Audio Manager");
    Object::DontDestroyOnLoad(go);
    go->AddComponent<AudioManager>();
}

void AudioManager::Awake() {
    if (instance_ && instance_ != this) {
        Object::Destroy(gameObject());
        return;
    }
    instance_ = this;
    library_ = AudioLibrary::Load(AudioLibrary::ResourcesPath);
    if (!library_)
        Log::Warning("AudioManager: no Audio Library found at Resources/Audio/Audio Library. Run Roadloom > Audio > "
                     "Install Audio System.");
    else
        library_->OnEnable();
    musicVolume = Mathf::Clamp01(PlayerPrefs::GetFloat(MusicVolumeKey, 1.0f));
    effectsVolume = Mathf::Clamp01(PlayerPrefs::GetFloat(EffectsVolumeKey, 1.0f));
    lastCueTimes.fill(-1.0f);

    musicA = MakeSource(gameObject(), "Music A");
    musicB = MakeSource(gameObject(), "Music B");
    for (auto* m : {musicA.get(), musicB.get()}) {
        m->loop = false;
        m->priority = 0;
        m->ignoreListenerPause = true;
    }
    activeMusic = musicA;
    for (int i = 0; i < OneShotVoices; ++i) {
        oneShotSources[static_cast<size_t>(i)] = MakeSource(gameObject(), "One Shot " + std::to_string(i + 1));
        oneShotSources[static_cast<size_t>(i)]->priority = 64;
    }
    sceneLoadedSubscription = SceneManager::sceneLoaded().Subscribe([this](Scene& s) {
        ++g_sceneHandle;
        HandleSceneLoaded(s);
    }, this);
}

void AudioManager::UseLibrary(std::unique_ptr<AudioLibrary> library) {
    if (musicA) musicA->Stop();
    if (musicB) musicB->Stop();
    for (auto& s : oneShotSources)
        if (s) s->Stop();
    playlist = nullptr;
    lastTrack = nullptr;
    lastCueTimes.fill(-1.0f);
    library_ = std::move(library);
    if (library_) library_->OnEnable();
}

void AudioManager::Start() {
    Scene* active = SceneManager::GetActiveScene();
    if (active && active->isLoaded() && handledSceneHandle == -1) HandleSceneLoaded(*active);
}

void AudioManager::OnDestroy() {
    if (instance_ != this) return;
    SceneManager::sceneLoaded().Unsubscribe(sceneLoadedSubscription);
    instance_ = nullptr;
}

void AudioManager::OnApplicationPause(bool paused) { applicationPaused = paused; }

void AudioManager::HandleSceneLoaded(Scene& scene) {
    handledSceneHandle = g_sceneHandle;
    musicDuckTarget = 1.0f;
    if (library_) {
        const MusicPlaylist* p = library_->GetPlaylistForScene(scene.name());
        if (p && p != playlist) {
            playlist = p;
            lastTrack = nullptr;
            StartNextTrack();
        }
    }
    ButtonSound::AttachToSceneButtons();
    if (library_ && GameObject::FindFirstObjectByType<PlayerCarSound>(true) && !GameObject::FindFirstObjectByType<GameplayAudio>(true)) {
        GameObject* go = GameObject::Create("Gameplay Audio");
        go->AddComponent<GameplayAudio>();
    }
}

// ---- cues ----

void AudioManager::Play(SoundCue cue, float pitch, float volume) {
    if (cue == SoundCue::None) return;  // buttons whose screen plays its own result cue
    auto& p = Plays();
    if (p.size() == p.capacity()) p.erase(p.begin(), p.begin() + static_cast<long>(p.size() / 2));
    p.push_back({cue, pitch, volume});
    if (instance_) instance_->PlayCue(cue, pitch, volume);
}

const std::vector<CuePlay>& AudioManager::RecentPlays() { return Plays(); }
void AudioManager::ResetForTests() { Plays().clear(); }

void AudioManager::PlayClip(const AudioClipRef& clip, float volume, float pitch, bool ignorePause) {
    if (instance_ && instance_->PlayOneShot(clip, volume, pitch, ignorePause)) ++instance_->clipStarts;
}

int AudioManager::CueStarts(SoundCue cue) const {
    const int v = static_cast<int>(cue);
    return v >= 0 && v < kSoundCueSlots ? cueStarts[static_cast<size_t>(v)] : 0;
}

const CarSoundProfile* AudioManager::GetCarProfile(const std::string& carId) {
    if (!instance_ || !instance_->library_) return nullptr;
    return &instance_->library_->GetCar(carId);
}

void AudioManager::DuckMusic(float multiplier) {
    if (instance_) instance_->musicDuckTarget = Mathf::Clamp01(multiplier);
}

void AudioManager::SetMusicVolume(float v) {
    musicVolume = Mathf::Clamp01(v);
    PlayerPrefs::SetFloat(MusicVolumeKey, musicVolume);
}

void AudioManager::SetEffectsVolume(float v) {
    effectsVolume = Mathf::Clamp01(v);
    PlayerPrefs::SetFloat(EffectsVolumeKey, effectsVolume);
}

void AudioManager::PlayCue(SoundCue cue, float pitch, float volume) {
    if (cue == SoundCue::None || !library_) return;
    const CueSound* c = library_->GetCue(cue);
    if (!c) return;
    const int slot = static_cast<int>(cue);
    if (slot < 0 || slot >= kSoundCueSlots) return;
    float now = Time::unscaledTime();
    float& last = lastCueTimes[static_cast<size_t>(slot)];
    if (last >= 0.0f && now - last < c->cooldown) return;
    last = now;
    float j = c->pitchJitter > 0.0f ? 1.0f + SoundRandom().Range(-c->pitchJitter, c->pitchJitter) : 1.0f;
    if (PlayOneShot(c->PickClip(), c->volume * volume, j * pitch, c->ignorePause)) ++cueStarts[static_cast<size_t>(slot)];
}

bool AudioManager::PlayOneShot(const AudioClipRef& clip, float volume, float pitch, bool ignorePause) {
    if (!clip || effectsVolume <= 0.0f) return false;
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
    s->volume = Mathf::Clamp(effectsVolume * volume, 0.0f, 1.0f);
    s->pitch = Mathf::Clamp(pitch, 0.1f, 3.0f);
    s->ignoreListenerPause = ignorePause;
    s->Play();
    oneShotStartTimes[static_cast<size_t>(pick)] = Time::unscaledTime();
    return true;
}

// ---- music ----

AudioSource* AudioManager::OtherMusic() const { return activeMusic == musicA ? musicB.get() : musicA.get(); }

AudioClipRef AudioManager::PickTrack() {
    const auto& tracks = playlist->tracks;
    int n = 0;
    for (const auto& t : tracks) n += t != nullptr;
    if (!playlist->shuffle) {
        size_t start = 0;
        if (lastTrack) {
            auto it = std::find(tracks.begin(), tracks.end(), lastTrack);
            start = it == tracks.end() ? 0 : static_cast<size_t>(it - tracks.begin()) + 1;
        }
        for (size_t k = 0; k < tracks.size(); ++k)
            if (const auto& t = tracks[(start + k) % tracks.size()]) return t;
    }
    int k = n > 1 ? SoundRandom().Range(0, n - 1) : 0;
    for (const auto& t : tracks) {
        if (!t || (n > 1 && t == lastTrack)) continue;
        if (k-- == 0) return t;
    }
    return lastTrack;
}

void AudioManager::StartNextTrack() {
    if (!playlist || !playlist->HasTracks()) {
        if (musicA) musicA->Stop();
        if (musicB) musicB->Stop();
        return;
    }
    AudioClipRef track = PickTrack();
    AudioSource* next = OtherMusic();
    if (!next || !track) return;
    next->Stop();
    next->clip = track;
    next->volume = 0.0f;
    next->Play();
    activeMusic = next;
    lastTrack = track;
    musicFade = 0.0f;
    musicFadeSpeed = 1.0f / std::max(playlist->crossfade, 0.01f);
}

void AudioManager::Update() {
    if (applicationPaused) return;
    float dt = Time::unscaledDeltaTime();
    musicDuck = Mathf::MoveTowards(musicDuck, musicDuckTarget, 0.8f * dt);
    if (!playlist) return;
    AudioSource* active = activeMusic.get();
    AudioSource* other = OtherMusic();
    if (!active || !other) return;
    if (musicFade < 1.0f) {
        musicFade = std::min(musicFade + dt * musicFadeSpeed, 1.0f);
        if (musicFade >= 1.0f) other->Stop();
    }
    float level = playlist->volume * musicVolume * musicDuck;
    // Equal-power halves: two different tracks add up by power, so the sum stays as loud
    // through the fade instead of dipping by 3 dB in the middle.
    float angle = musicFade * 1.5707964f;
    active->volume = level * std::sin(angle);
    if (other->isPlaying()) other->volume = level * std::cos(angle);
    if (active->clip) {
        float left = active->clip->length() - active->time();
        if (!active->isPlaying() || left <= std::max(playlist->crossfade, 0.05f)) StartNextTrack();
    }
}

}  // namespace rl
