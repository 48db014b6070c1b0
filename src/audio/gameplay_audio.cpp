/*
 * Runs the sound of a drive on sources it creates as child objects. Awake finds the manager, the
 * car and the ears and starts the engine and wind loops; Update sets their pitch and volume and
 * hands a small pool of voices to the closest traffic cars; LateUpdate then moves the positional
 * sources to their cars. The static calls play a cue or set the music level through the manager
 * and change this layer's state when one is registered. A crash lets the loops fade out and stop,
 * and a revive starts the engine and wind again.
 */
#include "audio/gameplay_audio.h"

#include <algorithm>
#include <cmath>

#include "audio/audio_manager.h"
#include "audio/player_car_sound.h"
#include "audio/traffic_car_sound.h"
#include "platform/core/engine.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "profile/car_definition.h"

namespace rl {


// A smoothstep climbs from 0.72 at t = 0 to 1.04 at 1.1 s, then the pitch sinks by 0.13 a second.
// At 1.4 s that gives 1.04 - 0.039 = 1.001, so the switch to a constant 1 makes no audible jump.
float GameplayAudio::RevUp(float t) {
    if (t >= 1.4f) return 1.0f;
    float x = Mathf::Clamp01(t / 1.1f);
    float s = 3.0f * x * x - 2.0f * x * x * x;
    return 0.72f + 0.32f * s - 0.13f * std::max(t - 1.1f, 0.0f);
}

Ref<AudioSource> GameplayAudio::MakeSource(const char* name, bool spatial) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetParent(transform(), false);
    auto* s = go->AddComponent<AudioSource>();
    s->playOnAwake = false;
    // Doppler is off on the source because UpdateTraffic works out its own pitch shift.
    s->dopplerLevel = 0.0f;
    if (spatial) {
        s->spatialBlend = 1.0f;
        s->rolloffMode = AudioRolloffMode::Linear;
        s->minDistance = 3.0f;
        s->maxDistance = library ? library->trafficAudibleDistance : 26.0f;
        s->spread = 60.0f;
        s->priority = 160;
    }
    return Ref<AudioSource>(s);
}

void GameplayAudio::Awake() {
    // The layer belongs to the persistent object's manager; without one it stays silent.
    const AudioManagerHost* host = GameObject::FindFirstObjectByType<AudioManagerHost>(true);
    AudioManager* manager = host ? host->Manager() : nullptr;
    if (manager) {
        audio = manager->Link();
        manager->gameplay_ = this;
    }
    library = manager ? manager->Library() : nullptr;
    // PlayerCarSound is a plain interface, so the cast reaches the component behind it, which a
    // Ref can hold. Without a car the layer's own transform stands in for the position.
    car = dynamic_cast<Component*>(GameObject::FindFirstObjectByType<PlayerCarSound>(true));
    carTransform = car ? car->transform() : transform();
    Camera* cam = Camera::main();
    listener = cam ? cam->transform() : carTransform.get();
    // The scene's ears sit where the player looks from.
    if (cam && !GameObject::FindFirstObjectByType<AudioListener>(true)) cam->gameObject()->AddComponent<AudioListener>();
    // Update uses library without checking it, so the layer must be disabled when there is none.
    if (!library) {
        SetEnabled(false);
        return;
    }
    // The garage's selection comes with the player's car (a layer made without one, as in a
    // test, sounds like the fallback car at its plain speed).
    const PlayerCarSound* player = dynamic_cast<const PlayerCarSound*>(car.get());
    const CarDefinition* selected = player ? player->SelectedDefinition() : nullptr;
    selectedSpeed = player ? player->SelectedSpeedMultiplier() : 1.0f;
    playerProfile = &library->GetCar(selected ? selected->id : std::string());
    // Less than half of the speed difference reaches the pitch: a multiplier of 1.2 gives 1 + 0.45
    // * 0.2 = 1.09 times the profile's pitch.
    cruisePitch = playerProfile->enginePitch * (1.0f + 0.45f * (selectedSpeed - 1.0f));

    engine = MakeSource("Player Engine", false);
    engine->clip = playerProfile->engineLoop;
    engine->loop = true;
    engine->priority = 32;
    wind = MakeSource("Wind", false);
    wind->clip = library->windLoop;
    wind->loop = true;
    wind->volume = 0.0f;
    reaction = MakeSource("Driver Reaction", true);
    trafficVoices.resize(static_cast<size_t>(std::max(library->maxTrafficEngineVoices, 0)));
    for (size_t i = 0; i < trafficVoices.size(); ++i) {
        std::string name = "Traffic Engine " + std::to_string(i + 1);
        trafficVoices[i].source = MakeSource(name.c_str(), true);
        trafficVoices[i].source->loop = true;
    }
    nearest.reserve(4 + trafficVoices.size());

    // Starting from the current yaw keeps the first frame from reading the car's heading as a
    // sudden turn.
    lastYaw = CarYaw();
    if (engine->clip) {
        engine->volume = 0.0f;  // the first frame sets the level; no full-volume blip at the start
        engine->Play();
    }
    if (wind->clip) wind->Play();
}

void GameplayAudio::OnDestroy() {
    // Cleared only while it still points here, so a layer that has registered since is not
    // unhooked by the old one going away.
    if (AudioManager* a = audio.get(); a && a->gameplay_.get() == this) a->gameplay_ = nullptr;
}

float GameplayAudio::CarYaw() const {
    Transform* t = carTransform.get();
    return t ? t->eulerAngles().y : 0.0f;
}

bool GameplayAudio::InNearest(const TrafficCarSound* t) const {
    return std::find(nearest.begin(), nearest.end(), t) != nearest.end();
}

void GameplayAudio::Update() {
    AudioSource* all[3] = {engine.get(), wind.get(), reaction.get()};
    // Acts only on the change into or out of a stopped time scale, so Pause and UnPause are called
    // once per change and not every frame.
    if (Time::timeScale() <= 0.0f && !paused) {
        paused = true;
        for (AudioSource* s : all)
            if (s) s->Pause();
        for (TrafficVoice& v : trafficVoices)
            if (v.source) v.source->Pause();
    } else if (Time::timeScale() > 0.0f && paused) {
        paused = false;
        for (AudioSource* s : all)
            if (s) s->UnPause();
        for (TrafficVoice& v : trafficVoices)
            if (v.source) v.source->UnPause();
    }
    if (paused || !audio) return;
    float dt = Time::deltaTime();
    runTime += dt;
    UpdatePlayerEngine(dt);
    UpdateTraffic(dt);
}

void GameplayAudio::UpdatePlayerEngine(float dt) {
    Component* c = car.get();
    bool running = c && c->gameObject()->activeInHierarchy() && !crashed;
    // Full fade in takes half a second (2 per second), fade out a fifth of a second (5 per
    // second).
    engineFade = Mathf::MoveTowards(engineFade, running ? 1.0f : 0.0f, (running ? 2.0f : 5.0f) * dt);

    float yaw = CarYaw();
    // The remainder gives the short way round: from 350 to 10 degrees the raw difference is -340,
    // which becomes 20.
    float d = std::remainder(yaw - lastYaw, 360.0f);
    lastYaw = yaw;
    // A turn of 90 degrees a second counts as full load, so 45 gives 0.5. The floor under dt
    // avoids a division by zero.
    float r = Mathf::Clamp(std::fabs(d) / std::max(dt, 1e-4f) / 90.0f, 0.0f, 1.0f);
    steerLoad = Mathf::MoveTowards(steerLoad, r, 3.0f * dt);

    const float fx = audio->EffectsVolume();
    const float nitro = Mathf::Clamp01(audio->NitroAmount);
    if (AudioSource* e = engine.get(); e && e->clip) {
        float wobble = 0.006f * std::sin(1.7f * runTime) + 0.004f * std::sin(4.3f * runTime);
        e->pitch = cruisePitch * (wobble + RevUp(runTime) + 0.05f * steerLoad + 0.14f * nitro);
        e->volume = fx * engineFade * playerProfile->engineVolume * (0.85f + 0.15f * steerLoad + 0.15f * nitro);
        // Once stopped here, the loop is started again in this class only by NotifyRevive. The
        // wind below follows the same rule.
        if (engineFade <= 0.0f && e->isPlaying()) e->Stop();
    }
    if (AudioSource* w = wind.get(); w && w->clip) {
        if (const auto* player = dynamic_cast<const PlayerCarSound*>(car.get())) selectedSpeed = player->SelectedSpeedMultiplier();
        // A multiplier of 1.2 without nitro gives k = 0.5, so a pitch of 1.025 and a volume factor
        // of 1. The last volume factor brings the wind in over the first second of the run.
        float k = Mathf::Clamp((selectedSpeed - 0.8f) / 0.8f + 0.5f * nitro, 0.0f, 1.0f);
        w->pitch = 0.9f + 0.25f * k;
        w->volume = fx * engineFade * library->windVolume * (0.8f + 0.4f * k) * Mathf::Clamp(runTime, 0.0f, 1.0f);
        if (engineFade <= 0.0f && w->isPlaying()) w->Stop();
    }
}

void GameplayAudio::UpdateTraffic(float dt) {
    if (trafficVoices.empty()) return;
    if (Time::time() >= nextTrafficRefresh) {
        nextTrafficRefresh = Time::time() + TrafficRefreshInterval;
        AssignTrafficVoices();
    }
    Transform* ears = listener.get();
    const float fx = audio->EffectsVolume();
    for (TrafficVoice& v : trafficVoices) {
        TrafficCarSound* t = v.target.get();
        // A lost target, a crash or a place outside nearest all lead to a fade out. InNearest only
        // compares addresses, so entries left from the last refresh are not dereferenced here.
        float target = (t && !crashed && InNearest(t)) ? 1.0f : 0.0f;
        // The fade moves before the zero check below, so a voice given a car this frame at fade 0
        // is not released at once.
        v.fade = Mathf::MoveTowards(v.fade, target, VoiceFadeSpeed * dt);
        AudioSource* s = v.source.get();
        if (!s) continue;
        if (t) {
            Vector3 p = t->transform()->position();
            Vector3 vel = (p - v.lastPosition) / std::max(dt, 1e-4f);
            v.lastPosition = p;
            Vector3 toEars = ears ? ears->position() - p : Vector3(0, 0, 0);
            float len = glm::length(toEars);
            float radial = len > 1e-5f ? glm::dot(vel, toEars / len) : 0.0f;
            // Positive radial speed means the car is approaching: 12 m/s gives 1 + 12 / 120 = 1.1.
            // The outer clamp holds the ratio at 1.15 from 18 m/s upward.
            float ratio = Mathf::Clamp(1.0f + Mathf::Clamp(radial, -40.0f, 40.0f) / 120.0f, 0.85f, 1.15f);
            s->pitch = Mathf::Lerp(s->pitch, ratio * v.basePitch, Mathf::Clamp01(6.0f * dt));
        }
        s->volume = v.baseVolume * v.fade * fx;
        if (v.fade <= 0.0f) {
            if (s->isPlaying()) s->Stop();
            // Dropping the target is what marks the voice as free for AssignTrafficVoices.
            v.target = nullptr;
        }
    }
}

void GameplayAudio::AssignTrafficVoices() {
    nearest.clear();
    Vector3 from = carTransform ? carTransform->position() : transform()->position();
    const float range = library->trafficAudibleDistance;
    const auto& active = audio->TrafficCars();
    // Each round picks the closest car not yet picked, so nearest ends up ordered by distance and
    // no longer than the pool. A car exactly at the range limit is left out.
    for (size_t k = 0; k < trafficVoices.size(); ++k) {
        TrafficCarSound* best = nullptr;
        float bestDist = range;
        for (TrafficCarSound* t : active) {
            if (InNearest(t)) continue;
            float d = glm::length(t->transform()->position() - from);
            if (d < bestDist) {
                bestDist = d;
                best = t;
            }
        }
        if (!best) break;
        nearest.push_back(best);
    }
    for (TrafficCarSound* t : nearest) {
        // A car that already has a voice keeps it, even one that was fading out; its fade simply
        // climbs again.
        bool voiced = std::any_of(trafficVoices.begin(), trafficVoices.end(),
                                  [&](const TrafficVoice& v) { return v.target.get() == t; });
        if (voiced) continue;
        // A voice still fading out keeps its target and is not free, so a new car may have to wait
        // for a later refresh.
        auto free = std::find_if(trafficVoices.begin(), trafficVoices.end(), [](const TrafficVoice& v) { return !v.target; });
        if (free == trafficVoices.end()) break;
        const CarSoundProfile& profile = library->GetCar(t->CarId);
        if (!profile.engineLoop) continue;
        free->target = t;
        free->fade = 0.0f;
        // Without this the next velocity would be measured from the position of the voice's
        // previous car and bend the pitch.
        free->lastPosition = t->transform()->position();
        free->basePitch = profile.enginePitch * audio->Random().Range(0.94f, 1.06f);
        free->baseVolume = profile.engineVolume * library->trafficEngineVolume;
        AudioSource* s = free->source.get();
        s->clip = profile.engineLoop;
        s->pitch = free->basePitch;
        s->volume = 0.0f;
        s->transform()->SetPosition(free->lastPosition);
        s->Play();
        // A random starting point keeps cars that share a loop from sounding in step.
        s->SetTime(audio->Random().Range(0.0f, 0.9f * profile.engineLoop->length()));
        ++audio->GameplayPlayed().trafficEngines;
    }
}

// Runs after Update, so the sources take the cars' positions once those have moved. If the
// reacting car is gone or inactive, its sound finishes where it last was.
void GameplayAudio::LateUpdate() {
    if (paused) return;
    if (AudioSource* r = reaction.get(); r && r->isPlaying())
        if (Transform* t = reactionTarget.get(); t && t->gameObject()->activeInHierarchy())
            r->transform()->SetPosition(t->position());
    for (TrafficVoice& v : trafficVoices)
        if (TrafficCarSound* t = v.target.get(); t && v.source) v.source->transform()->SetPosition(t->transform()->position());
}

void GameplayAudio::PlayPickup(AudioManager& audio, bool nut) {
    static constexpr int kSemitones[CoinStreakSteps + 1] = {0, 2, 4, 5, 7, 9, 11, 12};
    int step = 0;
    if (GameplayAudio* g = audio.Gameplay()) {
        float now = Time::time();
        // Coins and nuts share one streak. The first pickup plays at step 0 and each one within
        // 0.45 s of the last climbs a step; the third is 4 semitones up, a pitch of 2^(4/12),
        // about 1.26. Step 7, an octave, is the top, and the table needs an entry for each step
        // from 0 to 7.
        g->coinStreak = now - g->lastCoinTime <= CoinStreakWindow ? std::min(g->coinStreak + 1, CoinStreakSteps) : 0;
        g->lastCoinTime = now;
        step = g->coinStreak;
    }
    audio.Play(nut ? SoundCue::Nut : SoundCue::Coin, std::exp2(static_cast<float>(kSemitones[step]) / 12.0f), 1.0f);
}

void GameplayAudio::NotifyNearMiss(AudioManager& audio, GameObject* target, float closeness) {
    audio.Play(SoundCue::NearMiss, 1.0f + 0.12f * closeness, 0.6f + 0.4f * closeness);
    if (GameplayAudio* g = audio.Gameplay(); g && target)
        if (auto* t = target->GetComponent<TrafficCarSound>()) g->TryDriverReaction(t, closeness);
}

void GameplayAudio::TryDriverReaction(TrafficCarSound* traffic, float closeness) {
    if (!library || !audio || crashed || traffic->HasReacted || Time::time() < nextReactionTime) return;
    // Closeness raises the odds: 0.5 adds half of closePassBonus to reactionChance.
    if (audio->Random().value() > library->reactionChance + Mathf::Clamp01(closeness) * library->closePassBonus) return;
    const CarSoundProfile& profile = library->GetCar(traffic->CarId);
    AudioClipRef clip;
    if (profile.HasVoiceLines() && audio->Random().value() < library->voiceLineChance) {
        // A drawn entry may hold no clip, so it draws up to four times before the horn takes over.
        for (int i = 0; i < 4 && !clip; ++i)
            clip = profile.driverVoiceLines[static_cast<size_t>(audio->Random().Range(0, static_cast<int>(profile.driverVoiceLines.size())))];
    }
    const bool voiceLine = clip != nullptr;
    if (!clip) clip = profile.PickHornAngry(audio->Random());
    AudioSource* r = reaction.get();
    if (!clip || !r) return;
    ++(voiceLine ? audio->GameplayPlayed().voiceReactions : audio->GameplayPlayed().hornReactions);
    // Set only once there is a clip and a source, so an attempt that finds neither uses up neither
    // the car's one reaction nor the cooldown.
    traffic->HasReacted = true;
    nextReactionTime = Time::time() + library->reactionCooldown;
    reactionTarget = traffic->transform();
    r->transform()->SetPosition(traffic->transform()->position());
    r->clip = clip;
    r->volume = library->reactionVolume * audio->EffectsVolume();
    r->pitch = audio->Random().Range(0.97f, 1.03f);
    r->PlayDelayed(audio->Random().Range(0.12f, 0.35f));
}

void GameplayAudio::NotifyCrash(AudioManager& audio) {
    audio.Play(SoundCue::Crash, 1.0f, 1.0f);
    audio.DuckMusic(audio.Library() ? audio.Library()->gameOverMusicDuck : 0.35f);
    // Only the flag is set here; the next updates see it and fade the engine, wind and traffic
    // out.
    if (GameplayAudio* g = audio.Gameplay()) g->crashed = true;
}

void GameplayAudio::NotifyRevive(AudioManager& audio) {
    audio.DuckMusic(1.0f);
    GameplayAudio* g = audio.Gameplay();
    if (!g || !g->enabled()) return;
    // Must be cleared, or the next update would keep engineFade at zero and stop the loops again.
    // Resetting runTime replays the rev-up and the wind's rise.
    g->crashed = false;
    g->runTime = 0.0f;
    if (AudioSource* e = g->engine.get(); e && e->clip && !e->isPlaying()) e->Play();
    if (AudioSource* w = g->wind.get(); w && w->clip && !w->isPlaying()) w->Play();
}

}  // namespace rl
