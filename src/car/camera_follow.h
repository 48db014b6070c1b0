#pragma once
// The game camera: behind and above the player's car, following its yaw with damping and
// easing its height, with the ability feedback on top (nitro widening, punches, shake,
// a calmer look while flying). At the start of a run it swings onto the car very slowly
// until the player first steers after the start delay.
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace rl {

class Camera;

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

    void Start() override;
    void Update() override;
    void LateUpdate() override;

private:
    Routine EnableSwitchAfterDelay();
    float FollowedTargetHeight();
    void ApplyAbilityFeedback();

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
};

}  // namespace rl
