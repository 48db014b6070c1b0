#pragma once
// The game camera: behind and above the player's car, following its yaw with damping and
// easing its height, with the ability feedback on top (nitro widening, punches, shake,
// a calmer look while flying). At the start of a run it swings onto the car very slowly
// until the player first steers after the start delay.
//
// On top of that the view carries the road's speed: the field of view widens as the world
// runs faster than its cruising speed (nitro) and narrows when it is slowed (the revive), a
// fresh press of nitro kicks it wider still, and a faint rumble grows with the speed. All of
// it is view only: the rumble's noise comes from the camera's own generator, never the game's.
#include "platform/core/object.h"
#include "platform/core/random.h"
#include "platform/core/routine.h"

namespace rl {

class Camera;
class WorldGenerator;

class CameraFollow final : public Component {
public:
    Ref<Transform> camTarget;
    float startDelay = 1.0f;
    float distance = 6.0f;
    float height = 5.0f;
    float heightDamping = 0.5f;
    float rotationDamping = 1.0f;
    float nitroFovBoost = 8.0f;
    float fovSmoothing = 6.0f;
    float flyingHeightDamping = 5.0f;
    float flyingLookSmoothTime = 0.1f;

    // The speed feel; with no world the camera behaves as above.
    Ref<WorldGenerator> world;
    // The speed the view is calm at; 0 takes the world's own cruising speed. A fast car's
    // world cruises above the road's speed, and its view shows that.
    float referenceSpeed = 0.0f;
    float speedFovGain = 10.0f;       // degrees per cruising speed above or below it
    float speedFovMin = -8.0f;        // the widest narrowing, degrees
    float speedFovMax = 10.0f;        // the widest widening, degrees
    float nitroStartKick = 7.0f;      // degrees, on each fresh press of nitro
    float cruiseRumble = 0.06f;       // degrees of pitch and roll at cruising speed
    float boostRumble = 0.45f;        // more at the top of nitro (one and a half times cruise)
    float rumbleFrequency = 9.0f;     // noise cycles a second
    uint32_t viewSeed = 0x5eedu;

    void SetNitroAmount(float amount);
    void SetFlyAmount(float amount);
    void KickFov(float degrees);
    void Shake(float strength, float duration);

    // Read by tests and the ability effects.
    bool CanSwitch() const { return canSwitch; }
    float RotationDamping() const { return rotationDamping; }
    float ShakeStrength() const { return shakeStrength; }
    float ShakeDuration() const { return shakeDuration; }
    float ShakeTime() const { return shakeTime; }
    float FovKick() const { return fovKick; }
    float BaseFov() const { return baseFov; }
    float NitroAmount() const { return nitroAmount; }
    // The world's speed over its cruising speed (1 without a world or before it runs), and
    // over the speed the view is calm at.
    float SpeedRatio() const;
    float ViewSpeedRatio() const;
    // The field of view the speed adds (degrees, negative when slowed) and the rumble's
    // amplitude (degrees) at a speed ratio.
    float SpeedFov(float ratio) const;
    float RumbleAmplitude(float ratio) const;
    // The rumble this frame, pitch and roll in degrees.
    Vector2 Rumble() const { return rumble; }

    void Start() override;
    void Update() override;
    void LateUpdate() override;

private:
    Routine EnableSwitchAfterDelay();
    float FollowedTargetHeight();
    void ApplyAbilityFeedback();
    void ApplySpeedRumble(float dt);

    float originalRotationDamping = 1.0f;
    bool canSwitch = false;
    Ref<Camera> cam;
    float baseFov = 60.0f;
    float nitroAmount = 0.0f;
    float shakeStrength = 0.0f;
    float shakeDuration = 0.0f;
    float shakeTime = 0.0f;
    float fovKick = 0.0f;
    float fovKickApplied = 0.0f;
    float flyAmount = 0.0f;
    float flyBlend = 0.0f;
    float smoothedTargetY = 0.0f;
    float smoothedTargetYVelocity = 0.0f;
    bool smoothedTargetReady = false;
    bool nitroRising = false;
    float rumbleTime = 0.0f;
    Vector2 rumbleSeed{0.0f};
    Vector2 rumble{0.0f};
    Rng viewRng{0x5eedu};
};

}  // namespace rl
