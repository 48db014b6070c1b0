#pragma once
// The ability controller on the player's car: nitro, shield, revive and fly. It reads the
// selected car's abilities before the first frame, runs them every frame, and is the one
// place the run controller asks whether a crash can be absorbed instead of ending the run.
#include <limits>

#include "platform/core/mathf.h"
#include "platform/core/object.h"
#include "platform/physics/raycast_hit.h"

namespace rl {

class AbilityHud;
class AudioSource;
class BoxCollider;
class CameraFollow;
class Car;
class CarAbilityEffects;
class Collider;
class Rigidbody;
class WorldGenerator;

class CarAbilities final : public Component {
public:
    // Nitro.
    float nitroSpeedBoost = 0.5f;  // extra world speed at full nitro
    float nitroRampUp = 0.25f;     // s from 0 to 1 while held
    float nitroRampDown = 0.45f;   // s from 1 to 0 after release
    // Shield.
    float shieldOnDuration = 3.0f;
    float shieldOffDuration = 5.0f;
    bool shieldStartsUp = true;
    float shieldWarningTime = 0.6f;
    float shieldFrontReach = 0.7f;  // m ahead of the car's front the shield catches hazards
    // Revive.
    float reviveSlowdownSpeed = 0.3f;
    float reviveRecoveryTime = 2.0f;
    float reviveGraceTime = 1.6f;
    // Fly.
    float flyGasDuration = 6.0f;
    float flyTakeoffCost = 0.12f;
    float flyMinGasToTakeOff = 0.3f;
    float flyEmptyWait = 3.0f;
    float flyRefillDelay = 1.0f;
    float flyRefillTime = 12.0f;
    float flyCenterHeight = 0.0f;  // world height of the tube's axis
    float flyHeight = 1.0f;
    float flyRiseTime = 1.5f;
    float flyFallTime = 2.0f;
    float flyHoverBob = 0.18f;
    float flySafeLift = 0.35f;
    float flyGroundSmoothing = 6.0f;

    Ref<CarAbilityEffects> effects;
    Ref<AbilityHud> hud;
    Ref<CameraFollow> cameraFollow;

    // Run-time state, public so tests can read and set up situations directly.
    Ref<Car> car;
    // Told by the run controller, which holds the car while a run is on: whether one does
    // (without it a shield touch breaks nothing), and whether its run is over.
    bool inRun = false;
    bool runOver = false;
    Ref<WorldGenerator> world;
    Ref<Rigidbody> body;
    Ref<AudioSource> nitroLoop;
    float nitroLoopVolume = 0.0f;
    bool hasNitro = false, hasShield = false, hasRevive = false, hasFly = false;
    bool initialized = false;
    float nitroAmount = 0.0f;
    bool nitroWasHeld = false;
    bool shieldUp = false;
    float shieldTimer = 0.0f;
    bool reviveUsed = false;
    float reviveSlowTimer = std::numeric_limits<float>::max();
    float graceTimer = 0.0f;
    float blinkTimer = 0.0f;
    bool blinking = false;
    Ref<GameObject> lastAbsorbedHazard;
    float flyGas = 1.0f;
    bool flyThrust = false;
    bool flyWasHeld = false;
    bool flyEmpty = false;
    float flyRefillWait = 0.0f;
    float flyLift = 0.0f;
    float flyGroundHeight = 0.0f;
    float flyVerticalSpeed = 0.0f;
    float flyAirTime = 0.0f;
    Ref<AudioSource> flyLoop;
    float flyLoopVolume = 0.0f;
    Vector3 restPosition{0.0f};
    float roadClearance = 0.5f;
    float roadCheckTimer = 2.0f;
    Ref<BoxCollider> shieldTrigger;

    static constexpr int kRoadHitCapacity = 8;

    bool HasAnyAbility() const { return hasNitro || hasShield || hasRevive || hasFly; }
    bool ShieldUp() const { return shieldUp; }
    bool Flying() const { return flyLift > 0.0f; }

    // True if an ability survives the hit (the hazard is then made harmless).
    bool TryAbsorbCrash(GameObject* hazard);
    // The run goes on after an advertisement revive.
    void ResumeAfterRevive();
    void OnShieldTouched(Collider& other);

    void Start() override;
    void Update() override;
    void OnDisable() override;

    // Pieces of the per-frame work, public so their rules can be checked directly.
    void UpdateNitro(float dt);
    void UpdateShield(float dt);
    void UpdateRevive(float dt);
    void UpdateFly(float dt);
    void MoveFlyingCar(float dt);
    void WatchRoad(float dt);
    void ApplySpeed();
    float SpeedScale() const;
    void RaiseShield();
    void LowerShield(bool playSound);
    void BreakShield(GameObject* hazard, const Vector3& hitPoint);
    void UseRevive(GameObject* hazard, const Vector3& hitPoint);
    bool TryTakeOff();
    void CutThrust() { flyThrust = false; }
    void Land();
    void StopFlying();
    void RecoverCarPose(bool flipped);
    Vector3 HitPoint(GameObject* hazard) const;
    bool TryGetRoadHeight(float& height, float castFromAbove) const;
    // The car's collision box in its own frame (centre, size).
    void MeasureColliderBounds(Vector3& center, Vector3& size) const;
    void BuildShieldTrigger();

private:
    bool ButtonHeld(bool fly) const;
    void CreateLoop(Ref<AudioSource>& loop, float& volume, bool fly);
    void UpdateNitroLoop(float dt, bool held);
    void UpdateFlyLoop(float dt);
    float EffectsVolume() const;
    bool RunOver() const;
};

// The shield's catch box: hands every contact to its owner.
class ShieldTrigger final : public Component {
public:
    Ref<CarAbilities> Owner;
    bool WantsFrameCallbacks() const override { return false; }
    void OnTriggerEnter(Collider& other) override {
        if (CarAbilities* o = Owner.get()) o->OnShieldTouched(other);
    }
};

}  // namespace rl
