/*
 * Steps the selected car's nitro, shield, revive and fly abilities once a frame and decides
 * whether a crash is absorbed. Start finds the car's parts and sets initialized last; Update then
 * advances the timers, moves a flying car, probes the road and ends by giving the world generator
 * one combined speed scale. Crashes come in through TryAbsorbCrash and the shield trigger, and
 * share graceTimer and lastAbsorbedHazard so that one hit is not paid for twice. Disabling the
 * component puts sound, camera and flight to rest, and ResumeAfterRevive brings it back.
 */
#include "abilities/car_abilities.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "abilities/ability_hud.h"
#include "abilities/car_ability_effects.h"
#include "abilities/neutralized_hazard.h"
#include "abilities/nitro_button.h"
#include "analytics/analytics_events.h"
#include "audio/audio_library.h"
#include "audio/audio_manager.h"
#include "audio/gameplay_audio.h"
#include "car/camera_follow.h"
#include "car/car.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "profile/car_definition.h"
#include "profile/car_selection_service.h"
#include "services/game_services.h"
#include "world/world_generator.h"
#include "services/game_services.h"

namespace rl {

namespace {
// Shared by every road probe: probing never allocates.
RaycastHit g_roadHits[CarAbilities::kRoadHitCapacity];

// Smoothstep: the slope is zero at both ends, so ramps begin and end without a jerk. Expects t in
// 0..1; 0.25 gives 0.0625 * 2.5 = 0.156.
float Smooth01(float t) { return t * t * (3.0f - 2.0f * t); }
}  // namespace

// ---- set-up ----

void CarAbilities::Start() {
    car = GetComponent<Car>();
    if (Car* c = car.get(); c && c->rb) body = c->rb;
    else body = GetComponent<Rigidbody>();
    world = GameObject::FindFirstObjectByType<WorldGenerator>();
    if (!effects) effects = GetComponent<CarAbilityEffects>();
    if (!hud) hud = GameObject::FindFirstObjectByType<AbilityHud>(true);
    if (!cameraFollow) cameraFollow = GameObject::FindFirstObjectByType<CameraFollow>();

    const CarDefinition* selected = Services().carSelection().SelectedCar();
    hasNitro = selected && selected->nitro;
    hasShield = selected && selected->shield;
    hasRevive = selected && selected->revive;
    hasFly = selected && selected->fly;

    // The x and z kept here are where every road probe is cast and where RecoverCarPose puts the
    // car back.
    restPosition = transform()->position();
    flyGroundHeight = restPosition.y;
    if (AbilityHud* h = hud.get()) h->Setup(hasNitro, hasShield, hasRevive, true, hasFly);
    // Leaves before initialized is set, so TryAbsorbCrash keeps answering false and
    // ResumeAfterRevive will not switch the component on again.
    if (!HasAnyAbility()) {
        SetEnabled(false);
        return;
    }
    if (CarAbilityEffects* e = effects.get()) {
        e->World = world;
        e->Build(car.get(), hasNitro, hasShield, true, hasFly);
    }
    // Comes after the effects are built and the trigger exists, because RaiseShield shows the one
    // and enables the other.
    if (hasShield) {
        BuildShieldTrigger();
        if (shieldStartsUp) RaiseShield();
        else shieldTimer = shieldOffDuration;
    }
    if (hasNitro) CreateLoop(nitroLoop, nitroLoopVolume, false);
    if (hasFly) CreateLoop(flyLoop, flyLoopVolume, true);
    initialized = true;
}

// Leaves the reference empty when there is no library or clip; the loop updates return early on
// that. The source starts silent and the updates fade it in.
void CarAbilities::CreateLoop(Ref<AudioSource>& loop, float& volume, bool fly) {
    AudioLibrary* lib = Services().audio().Library();
    if (!lib) return;
    const AudioClipRef& clip = fly ? lib->flyLoop : lib->nitroLoop;
    if (!clip) return;
    auto* s = gameObject()->AddComponent<AudioSource>();
    s->clip = clip;
    s->loop = true;
    s->playOnAwake = false;
    s->spatialBlend = 0.0f;
    s->volume = 0.0f;
    loop = s;
    volume = fly ? lib->flyLoopVolume : lib->nitroLoopVolume;
}

// Gives the box, in the car's local space, around its solid body colliders. Triggers, wheels and
// effect objects are left out, as they would make the shield larger than the body.
void CarAbilities::MeasureColliderBounds(Vector3& center, Vector3& size) const {
    static thread_local std::vector<Collider*> colliders;
    colliders.clear();
    gameObject()->GetComponentsInChildren<Collider>(colliders, false);
    bool any = false;
    Vector3 mn(0.0f), mx(0.0f);
    const Transform* t = transform();
    for (Collider* c : colliders) {
        if (!c->enabled() || c->isTrigger || c->kind() == ColliderKind::Wheel) continue;
        if (Car* cr = car.get(); cr && cr->IsEffect(c->transform())) continue;
        const Bounds b = c->bounds();
        // The bits of i choose the corner: i = 5 takes max x, min y, max z. All eight are needed,
        // since on a turned car the two extreme world corners need not be the extremes in local
        // space.
        for (int i = 0; i < 8; ++i) {
            const Vector3 corner(i & 1 ? b.max().x : b.min().x, i & 2 ? b.max().y : b.min().y,
                                 i & 4 ? b.max().z : b.min().z);
            const Vector3 p = t->InverseTransformPoint(corner);
            // The first point seeds both limits; starting from zero would always pull the origin
            // into the box.
            if (!any) mn = mx = p;
            mn = glm::min(mn, p);
            mx = glm::max(mx, p);
            any = true;
        }
    }
    if (!any) {
        center = Vector3(0.0f);
        size = Vector3(0.8f, 0.6f, 2.2f);
        return;
    }
    center = (mn + mx) * 0.5f;
    size = mx - mn;
}

void CarAbilities::BuildShieldTrigger() {
    Vector3 c, s;
    MeasureColliderBounds(c, s);
    Transform* parent = transform();
    if (Car* cr = car.get(); cr && cr->AbilityEffectsRoot) parent = cr->AbilityEffectsRoot.get();
    GameObject* go = GameObject::Create("Shield Trigger");
    go->layer = 2;  // scene raycasts ignore it
    go->transform()->SetParent(parent, false);
    auto* box = go->AddComponent<BoxCollider>();
    box->isTrigger = true;
    // The box grows by the full reach but moves by half of it, so only the front face advances.
    // With a reach of 1 and a body 2.2 long centred on 0, it spans -1.1 to 2.1 before the reach
    // and the body's centre offset are anything else.
    box->center = c + Vector3(0.0f, 0.0f, shieldFrontReach * 0.5f);
    box->size = Vector3(s.x + 0.15f, s.y + 0.15f, s.z + shieldFrontReach);
    // Stays off until RaiseShield; from then on the trigger's enabled state follows shieldUp.
    box->SetEnabled(false);
    go->AddComponent<ShieldTrigger>()->Owner = this;
    shieldTrigger = box;
}

// ---- each frame ----

bool CarAbilities::RunOver() const {
    return inRun && runOver;
}

void CarAbilities::Update() {
    if (RunOver()) {
        if (AbilityHud* h = hud.get()) h->HideAll();
        SetEnabled(false);
        return;
    }
    const float dt = Time::deltaTime();
    // The order matters: UpdateFly settles flyLift and flyThrust before MoveFlyingCar uses them,
    // and ApplySpeed goes last so that it reads this frame's nitro amount and slowdown timer.
    UpdateNitro(dt);
    UpdateShield(dt);
    UpdateRevive(dt);
    UpdateFly(dt);
    if (hasFly && initialized) MoveFlyingCar(dt);
    // Nitro alone needs no probing: the clearance learned there serves only pose recovery and
    // flight.
    if (hasShield || hasRevive || hasFly) WatchRoad(dt);
    ApplySpeed();
}

// A missing HUD or a hidden button counts as released, so hiding the buttons also ends nitro and
// thrust.
bool CarAbilities::ButtonHeld(bool fly) const {
    const AbilityHud* h = hud.get();
    if (!h) return false;
    const NitroButton* b = fly ? h->flyButton.get() : h->nitroButton.get();
    return b && b->isActiveAndEnabled() && b->IsHeld();
}

float CarAbilities::EffectsVolume() const {
    return Services().audio().EffectsVolume();
}

void CarAbilities::UpdateNitro(float dt) {
    if (!hasNitro) return;
    const bool held = ButtonHeld(false);
    if (held && !nitroWasHeld) {
        Services().analytics().NitroUsed();
        Services().audio().Play(SoundCue::NitroStart, 1.0f, 1.0f);
        if (CarAbilityEffects* e = effects.get()) e->NitroIgnite();
        if (CameraFollow* cf = cameraFollow.get()) cf->Shake(0.6f, 0.2f);
    }
    nitroWasHeld = held;
    // The ramp times are for the whole way from 0 to 1; letting go at 0.5 takes half of
    // nitroRampDown.
    nitroAmount = held ? Mathf::MoveTowards(nitroAmount, 1.0f, dt / nitroRampUp)
                       : Mathf::MoveTowards(nitroAmount, 0.0f, dt / nitroRampDown);
    // The flames show at once at a good strength while the speed itself ramps.
    if (CarAbilityEffects* e = effects.get()) e->SetNitro(held ? std::max(nitroAmount, 0.6f) : 0.0f);
    if (CameraFollow* cf = cameraFollow.get()) cf->SetNitroAmount(nitroAmount);
    Services().audio().NitroAmount = nitroAmount;
    UpdateNitroLoop(dt, held);
}

void CarAbilities::UpdateNitroLoop(float dt, bool held) {
    AudioSource* s = nitroLoop.get();
    if (!s) return;
    const float target = held ? EffectsVolume() * nitroLoopVolume : 0.0f;
    // Fades in twice as fast as it fades out, and the source is stopped only once the volume has
    // reached zero, so the sound is not cut off.
    s->volume = Mathf::MoveTowards(s->volume, target, (held ? 6.0f : 3.0f) * dt);
    s->pitch = 0.9f + 0.2f * nitroAmount;
    if (held && !s->isPlaying()) s->Play();
    if (!held && s->isPlaying() && s->volume <= 0.0f) s->Stop();
}

// Nitro and the slowdown after a revive multiply. With a boost of 0.5 and a slowdown speed of 0.4,
// full nitro gives 1.5 * 0.4 = 0.6 right after the hit and 1.5 * 0.7 = 1.05 halfway through the
// recovery.
float CarAbilities::SpeedScale() const {
    float scale = 1.0f + nitroSpeedBoost * nitroAmount;
    if (reviveSlowTimer < reviveRecoveryTime) {
        const float t = std::clamp(reviveSlowTimer / reviveRecoveryTime, 0.0f, 1.0f);
        scale *= reviveSlowdownSpeed + Smooth01(t) * (1.0f - reviveSlowdownSpeed);
    }
    return scale;
}

void CarAbilities::ApplySpeed() {
    if (WorldGenerator* w = world.get()) w->SetSpeedScale(SpeedScale());
}

// One timer serves both phases: it counts down the time up, then the time off, and each switch
// reloads it.
void CarAbilities::UpdateShield(float dt) {
    if (!hasShield) return;
    shieldTimer -= dt;
    CarAbilityEffects* e = effects.get();
    if (shieldUp) {
        if (e) e->SetShieldWarning(shieldWarningTime > 0.0f && shieldTimer < shieldWarningTime ? 1.0f : 0.0f);
        if (shieldTimer <= 0.0f) LowerShield(true);
    } else if (shieldTimer <= 0.0f) {
        RaiseShield();
    }
    if (AbilityHud* h = hud.get()) {
        // Worked out after any switch, so the ring fits the new phase. It drains while the shield
        // is up and fills while it charges: 4 s left of a 10 s charge gives 0.6.
        const float fill = shieldUp ? std::clamp(shieldTimer / shieldOnDuration, 0.0f, 1.0f)
                                    : 1.0f - std::clamp(shieldTimer / shieldOffDuration, 0.0f, 1.0f);
        h->SetShieldState(shieldUp, fill);
    }
}

void CarAbilities::RaiseShield() {
    shieldUp = true;
    shieldTimer = shieldOnDuration;
    if (BoxCollider* b = shieldTrigger.get()) b->SetEnabled(true);
    if (CarAbilityEffects* e = effects.get()) e->ShowShield();
    Services().audio().Play(SoundCue::ShieldUp, 1.0f, 1.0f);
}

void CarAbilities::LowerShield(bool playSound) {
    shieldUp = false;
    shieldTimer = shieldOffDuration;
    if (BoxCollider* b = shieldTrigger.get()) b->SetEnabled(false);
    if (CarAbilityEffects* e = effects.get()) {
        e->SetShieldWarning(0.0f);
        e->HideShield();
    }
    if (playSound) Services().audio().Play(SoundCue::ShieldDown, 1.0f, 1.0f);
}

void CarAbilities::OnShieldTouched(Collider& other) {
    if (!shieldUp || !inRun || RunOver()) return;
    GameObject* hazard = NeutralizedHazard::FindHazardRoot(&other);
    // A hazard that was already neutralized must not cost a shield as well.
    if (!hazard || NeutralizedHazard::IsNeutralized(hazard)) return;
    BreakShield(hazard, other.ClosestPoint(transform()->position()));
}

// Ends the shield as LowerShield does, but with the break effect at the hit point in place of the
// quiet fade and sound.
void CarAbilities::BreakShield(GameObject* hazard, const Vector3& hitPoint) {
    NeutralizedHazard::Neutralize(hazard, 0.22f);
    // Remembered so that a crash reported later for the same hazard is absorbed free of charge by
    // TryAbsorbCrash.
    lastAbsorbedHazard = hazard;
    // Takes the larger value so that a longer grace still running, such as the one after a revive,
    // is not cut short.
    graceTimer = std::max(graceTimer, 0.35f);
    Services().analytics().ShieldSaved();
    shieldUp = false;
    shieldTimer = shieldOffDuration;
    if (BoxCollider* b = shieldTrigger.get()) b->SetEnabled(false);
    if (CarAbilityEffects* e = effects.get()) {
        e->SetShieldWarning(0.0f);
        e->BreakShield(hitPoint);
    }
    if (AbilityHud* h = hud.get()) h->ShowShieldSaved();
    if (CameraFollow* cf = cameraFollow.get()) cf->Shake(1.2f, 0.25f);
    Services().audio().Play(SoundCue::ShieldBreak, 1.0f, 1.0f);
}

// ---- crashes ----

bool CarAbilities::TryAbsorbCrash(GameObject* hazard) {
    // True means the crash is dealt with and the run goes on. The checks go from free to costly:
    // hazard already handled, high enough in the air, grace time, shield, and last the single
    // revive. A null hazard is a crash with no object behind it, and RecoverCarPose then treats
    // the car as flipped.
    if (!initialized || !isActiveAndEnabled()) return false;
    if (hazard && (lastAbsorbedHazard == hazard || NeutralizedHazard::IsNeutralized(hazard))) return true;
    const Vector3 hit = HitPoint(hazard);
    // The pose is left alone here, because MoveFlyingCar is holding the car's height and keeping
    // it level.
    if (flyLift > flySafeLift) {
        if (hazard) NeutralizedHazard::Neutralize(hazard, 0.2f);
        return true;
    }
    if (graceTimer > 0.0f) {
        if (hazard) NeutralizedHazard::Neutralize(hazard, 0.2f);
        RecoverCarPose(hazard == nullptr);
        return true;
    }
    if (shieldUp) {
        BreakShield(hazard, hit);
        RecoverCarPose(hazard == nullptr);
        return true;
    }
    if (hasRevive && !reviveUsed) {
        UseRevive(hazard, hit);
        return true;
    }
    return false;
}

// With no hazard the point lies just above the car; with no enabled collider it is the hazard's
// own position. Otherwise it is measured from one unit ahead of the car, so effects appear towards
// its front.
Vector3 CarAbilities::HitPoint(GameObject* hazard) const {
    const Transform* t = transform();
    if (!hazard) return t->position() + t->up() * 0.3f;
    const Collider* c = hazard->GetComponentInChildren<Collider>(true);
    if (!c || !c->enabled()) return hazard->transform()->position();
    return c->ClosestPoint(t->position() + t->forward());
}

void CarAbilities::UseRevive(GameObject* hazard, const Vector3& hitPoint) {
    reviveUsed = true;
    Services().analytics().ReviveAbilityUsed();
    if (hazard) NeutralizedHazard::Neutralize(hazard, 0.3f);
    lastAbsorbedHazard = hazard;
    reviveSlowTimer = 0.0f;
    // Can be assigned outright: TryAbsorbCrash gets this far only when no grace time is left.
    graceTimer = reviveGraceTime;
    blinkTimer = 0.0f;
    blinking = true;
    RecoverCarPose(hazard == nullptr);
    if (CarAbilityEffects* e = effects.get()) e->ReviveImpact(hitPoint);
    if (AbilityHud* h = hud.get()) h->ShowReviveUsed();
    if (CameraFollow* cf = cameraFollow.get()) cf->Shake(2.2f, 0.4f);
    Services().audio().Play(SoundCue::ReviveHit, 1.0f, 1.0f);
}

void CarAbilities::UpdateRevive(float dt) {
    if (reviveSlowTimer < reviveRecoveryTime) reviveSlowTimer += dt;
    if (graceTimer > 0.0f) graceTimer -= dt;
    if (blinking) {
        CarAbilityEffects* e = effects.get();
        if (!e) return;
        blinkTimer += dt;
        // SetBlink gets true for the first 0.1 s of each 0.16 s and false for the rest; at 0.25 s
        // the phase is 0.09, so true. The final call, when the grace runs out, passes true so that
        // the blink does not end in its off part.
        blinking = graceTimer > 0.0f;
        const float phase = std::fmod(blinkTimer, 0.16f);
        e->SetBlink(blinking ? phase < 0.1f : true);
    }
}

// ---- the road ----

bool CarAbilities::TryGetRoadHeight(float& height, float castFromAbove) const {
    // Cast from above the car's present height, so a road surface is also found when the car has
    // sunk below it.
    const Vector3 origin(restPosition.x, transform()->position().y + castFromAbove, restPosition.z);
    const int n = Physics::RaycastNonAlloc(origin, Vector3(0.0f, -1.0f, 0.0f), g_roadHits, kRoadHitCapacity, 30.0f,
                                           Physics::kAllLayers, QueryTriggerInteraction::Ignore);
    bool found = false;
    // Starts at the lowest value so that any hit replaces it and the highest surface wins. Without
    // a hit this value stays in height, so callers must check the result first.
    height = -std::numeric_limits<float>::max();
    for (int i = 0; i < n; ++i) {
        const Collider* c = g_roadHits[i].collider;
        // The road is recognised by this object name alone; world pieces named otherwise would
        // make every probe fail.
        if (!c || c->gameObject()->name != "World piece") continue;
        height = std::max(height, g_roadHits[i].point.y);
        found = true;
    }
    return found;
}

void CarAbilities::WatchRoad(float dt) {
    roadCheckTimer -= dt;
    Rigidbody* rb = body.get();
    if (roadCheckTimer > 0.0f || !rb) return;
    roadCheckTimer = 0.25f;
    float h;
    if (!TryGetRoadHeight(h, 8.0f)) return;
    const float d = rb->position().y - h;
    // The car is well under the road surface, so it is set back on top as if it had flipped.
    if (d < -0.3f) {
        RecoverCarPose(true);
    } else if (d < 2.0f && std::fabs(rb->velocity().y) < 1.0f && graceTimer <= 0.0f && flyLift <= 0.0f) {
        // Learns how high the body rides above the road, moving a fifth of the way each time: 0.5
        // with a reading of 0.6 becomes 0.52. Readings taken while bouncing, flying or in grace
        // time are skipped, as they would spoil the height used for recovery and landing.
        roadClearance += (d - roadClearance) * 0.2f;
    }
}

void CarAbilities::RecoverCarPose(bool flipped) {
    Rigidbody* rb = body.get();
    if (!rb) return;
    rb->SetAngularVelocity(Vector3(0.0f));
    float y = rb->position().y;
    const Quaternion q = rb->rotation();
    // A dot product below 0.8 means a tilt of more than about 37 degrees. Only the heading is kept
    // then; pitch and roll are dropped.
    if (flipped || glm::dot(q * Vector3(0, 1, 0), Vector3(0, 1, 0)) < 0.8f)
        rb->SetRotation(Euler(0.0f, EulerAngles(q).y, 0.0f));
    float h;
    if (TryGetRoadHeight(h, 8.0f)) {
        const float floor = h + roadClearance;
        // An upright car above the floor keeps its height. With the road at 1.0 and a clearance of
        // 0.5 the floor is 1.5: a flipped car goes to 1.75, a sunken one to 1.55.
        if (flipped || y < floor) {
            rb->SetVelocity(Vector3(0.0f));
            y = floor + (flipped ? 0.25f : 0.05f);
        }
    }
    // Upward speed left from the impact would throw the car into the air after it has been placed.
    if (rb->velocity().y > 0.0f) rb->SetVelocity(Vector3(0.0f));
    rb->SetPosition(Vector3(restPosition.x, y, restPosition.z));
}

// ---- fly ----

void CarAbilities::UpdateFly(float dt) {
    if (!hasFly) return;
    const bool held = ButtonHeld(true);
    // Only a fresh press takes off, so a button held on after the gas runs out does not retry each
    // frame.
    if (held && !flyWasHeld) TryTakeOff();
    if (!held) flyThrust = false;
    flyWasHeld = held;

    if (flyThrust) {
        // Gas is a share from 0 to 1, and a full tank gives flyGasDuration seconds of thrust.
        flyGas -= dt / flyGasDuration;
        if (flyGas <= 0.0f) {
            flyGas = 0.0f;
            flyThrust = false;
            flyRefillWait = flyEmptyWait;
            flyEmpty = true;
            Services().analytics().FlyGasEmpty();
            Services().audio().Play(SoundCue::FlyEmpty, 1.0f, 1.0f);
        }
    } else if (flyEmpty) {
        // This wait also runs while the car is still falling, and take-off is refused until it
        // ends.
        flyRefillWait -= dt;
        if (flyRefillWait <= 0.0f) flyEmpty = false;
    } else if (flyLift > 0.0f) {
        flyRefillWait = flyRefillDelay;  // never refills in the air
    } else if (flyRefillWait > 0.0f) {
        flyRefillWait -= dt;
    } else {
        flyGas = std::min(1.0f, flyGas + dt / flyRefillTime);
    }

    // Kept so that Land runs exactly on the frame the lift comes back to zero. StopFlying clears
    // the lift itself and so skips the landing.
    const float previous = flyLift;
    flyLift = std::clamp(flyThrust ? flyLift + dt / flyRiseTime : flyLift - dt / flyFallTime, 0.0f, 1.0f);
    if (flyLift > 0.0f) flyAirTime += dt;
    if (previous > 0.0f && flyLift <= 0.0f) Land();
    if (Car* c = car.get()) c->SteeringLocked = flyThrust;
    if (CameraFollow* cf = cameraFollow.get()) cf->SetFlyAmount(flyLift > 0.0f ? 1.0f : 0.0f);
    const bool canTakeOff = !flyEmpty && flyGas >= flyMinGasToTakeOff;
    AbilityHud* h = hud.get();
    // Stays usable during thrust, since gas below the take-off minimum still carries a flight that
    // has begun.
    if (h)
        if (NitroButton* b = h->flyButton.get()) b->Usable = canTakeOff || flyThrust;
    if (h) h->SetFlyState(flyGas, flyMinGasToTakeOff, canTakeOff, flyEmpty, flyThrust);
    if (CarAbilityEffects* e = effects.get()) e->SetFlySmoke(flyThrust ? 1.0f : flyLift * 0.35f);
    UpdateFlyLoop(dt);
}

// Also works in mid-air: the gas is charged again, but the ground height, blast and shake belong
// only to a start from the ground.
bool CarAbilities::TryTakeOff() {
    if (!flyEmpty && flyGas >= flyMinGasToTakeOff) {
        flyThrust = true;
        flyGas = std::max(0.0f, flyGas - flyTakeoffCost);
        Services().analytics().FlyTakeOff();
        Services().audio().Play(SoundCue::FlyTakeOff, 1.0f, 1.0f);
        if (flyLift <= 0.0f) {
            const Rigidbody* rb = body.get();
            flyGroundHeight = rb ? rb->position().y : transform()->position().y;
            if (CarAbilityEffects* e = effects.get()) e->FlyBlast();
            if (CameraFollow* cf = cameraFollow.get()) cf->Shake(0.8f, 0.25f);
        }
        return true;
    }
    Services().analytics().FlyDenied();
    Services().audio().Play(SoundCue::Denied, 1.0f, 1.0f);
    if (AbilityHud* h = hud.get()) h->ShowFlyDenied();
    return false;
}

void CarAbilities::Land() {
    // After an empty tank the longer-standing empty wait is left to run on instead of being
    // replaced.
    if (!flyEmpty) flyRefillWait = flyRefillDelay;
    if (Rigidbody* rb = body.get()) {
        rb->useGravity = true;
        Vector3 v = rb->velocity();
        // Keeps 30 % of the descent speed and never an upward one: -4 becomes -1.2, and 2 becomes
        // 0.
        v.y = std::min(flyVerticalSpeed, 0.0f) * 0.3f;
        rb->SetVelocity(v);
    }
    Services().analytics().FlyAirTime(flyAirTime);
    flyAirTime = 0.0f;
    Services().audio().Play(SoundCue::FlyLand, 1.0f, 1.0f);
    if (CameraFollow* cf = cameraFollow.get()) cf->Shake(0.5f, 0.15f);
}

void CarAbilities::MoveFlyingCar(float dt) {
    Rigidbody* rb = body.get();
    if (!rb || flyLift <= 0.0f) return;
    // The height is set directly while flying, so gravity would work against it. Land or
    // StopFlying turns it back on.
    rb->useGravity = false;
    // Level in the air: with its wheels off the road the car's own downforce at its tail
    // would otherwise pitch it over, and it would land on its roof.
    rb->SetAngularVelocity(Vector3(0.0f));
    const Quaternion level = Euler(0.0f, EulerAngles(rb->rotation()).y, 0.0f);
    rb->SetRotation(level);
    float g = flyGroundHeight;
    float h;
    // The base height follows the road only on the way down. The exponential form makes the pace
    // independent of the frame rate: a smoothing of 5 at 0.02 s closes about 9.5 % of the gap.
    if (!flyThrust && TryGetRoadHeight(h, 2.0f))
        g += (h + roadClearance - g) * std::clamp(1.0f - std::exp(-flyGroundSmoothing * dt), 0.0f, 1.0f);
    flyGroundHeight = g;
    const float s = Smooth01(flyLift);
    // flyHeight picks a point between the ground and flyCenterHeight: ground 1, centre 5 and 0.5
    // give a top of 3, and at half lift the car is at 2 plus the bob. The bob is scaled by the
    // lift too, so it vanishes at the ground.
    const float top = g + (flyCenterHeight - g) * std::clamp(flyHeight, 0.0f, 1.0f);
    const float y = g + std::clamp(s, 0.0f, 1.0f) * (top - g) + flyHoverBob * s * std::sin(2.6f * Time::time());
    Vector3 p = rb->position();
    // Land uses this derived speed, because the body's own vertical speed is zeroed below.
    flyVerticalSpeed = dt > 0.0f ? (y - p.y) / dt : 0.0f;
    p.y = y;
    Vector3 tp = transform()->position();
    tp.y = y;
    transform()->SetPosition(tp);
    rb->SetPosition(p);
    Vector3 v = rb->velocity();
    v.y = 0.0f;
    rb->SetVelocity(v);
}

// Ends a flight at once, without the landing sound or shake. Steering and gravity must be restored
// here, as no further Update may come to do it; the remaining gas and any empty wait are kept.
void CarAbilities::StopFlying() {
    if (!hasFly) return;
    flyThrust = false;
    flyWasHeld = false;
    if (flyLift > 0.0f) Services().analytics().FlyAirTime(flyAirTime);
    flyAirTime = 0.0f;
    flyLift = 0.0f;
    if (Car* c = car.get()) c->SteeringLocked = false;
    if (CameraFollow* cf = cameraFollow.get()) cf->SetFlyAmount(0.0f);
    if (Rigidbody* rb = body.get()) rb->useGravity = true;
    if (CarAbilityEffects* e = effects.get()) e->SetFlySmoke(0.0f);
    if (AudioSource* s = flyLoop.get()) s->Stop();
}

void CarAbilities::UpdateFlyLoop(float dt) {
    AudioSource* s = flyLoop.get();
    if (!s) return;
    // While falling, the loop sinks with the lift: at half lift a is 0.2 and the pitch 0.89.
    const float a = flyThrust ? 1.0f : flyLift * 0.4f;
    s->volume = Mathf::MoveTowards(s->volume, a * EffectsVolume() * flyLoopVolume, (flyThrust ? 5.0f : 2.0f) * dt);
    s->pitch = 0.85f + 0.2f * a;
    if (a > 0.0f && !s->isPlaying()) s->Play();
    if (a <= 0.0f && s->isPlaying() && s->volume <= 0.0f) s->Stop();
}

// ---- the run's end and an advertisement revive ----

void CarAbilities::ResumeAfterRevive() {
    if (!initialized) return;
    SetEnabled(true);
    nitroAmount = 0.0f;
    nitroWasHeld = false;
    // Any value at or past reviveRecoveryTime means no slowdown, so the run resumes at normal
    // speed.
    reviveSlowTimer = std::numeric_limits<float>::max();
    lastAbsorbedHazard = nullptr;
    StopFlying();
    // Update hid the HUD at the run's end, so it is set up again. A used revive is shown as used
    // and is not given back.
    if (AbilityHud* h = hud.get()) h->Setup(hasNitro, hasShield, hasRevive, !reviveUsed, hasFly);
    if (hasShield)
        if (BoxCollider* b = shieldTrigger.get()) b->SetEnabled(shieldUp);
}

// Update no longer runs from here on, so what it drives has to be reset by hand: the nitro amount
// in the audio and camera, both loops and the flight.
void CarAbilities::OnDisable() {
    if (GameServices::Live()) Services().audio().NitroAmount = 0.0f;
    if (CameraFollow* cf = cameraFollow.get()) cf->SetNitroAmount(0.0f);
    if (AudioSource* s = nitroLoop.get()) s->Stop();
    StopFlying();
    if (initialized && hud && RunOver()) hud->HideAll();
}

}  // namespace rl
