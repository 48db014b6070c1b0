/*
 * Each LateUpdate builds the camera's pose from the target, then lays zoom, shake and rumble on
 * top. Yaw and height ease from the transform's own last values, while x and z follow from that
 * yaw at a fixed distance. The nitro, flight, kick and shake setters just store numbers for the
 * next LateUpdate to show. Start must come first: it finds the camera, notes its resting field of
 * view and slows the turning until Update sees steering.
 */
#include "car/camera_follow.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "world/world_generator.h"

namespace rl {

void CameraFollow::SetNitroAmount(float amount) {
    amount = Mathf::Clamp01(amount);
    // A press shows as the amount starting to climb; the kick is part of the nitro's widening.
    if (amount > nitroAmount && !nitroRising && nitroFovBoost != 0.0f) KickFov(nitroStartKick);
    // A level amount keeps the flag, so 0, 0.2, 0.2, 0.5 kicks once, at 0.2. Only a drop re-arms
    // it.
    if (amount > nitroAmount) nitroRising = true;
    else if (amount < nitroAmount) nitroRising = false;
    nitroAmount = amount;
}

float CameraFollow::SpeedRatio() const {
    const WorldGenerator* w = world.get();
    if (!w || w->baseSpeed <= 0.0f) return 1.0f;
    return std::max(0.0f, w->globalSpeed / w->baseSpeed);
}

float CameraFollow::ViewSpeedRatio() const {
    const WorldGenerator* w = world.get();
    if (!w) return 1.0f;
    const float calm = referenceSpeed > 0.0f ? referenceSpeed : w->baseSpeed;
    return calm > 0.0f ? std::max(0.0f, w->globalSpeed / calm) : 1.0f;
}

float CameraFollow::SpeedFov(float ratio) const {
    return std::clamp(speedFovGain * (ratio - 1.0f), speedFovMin, speedFovMax);
}

float CameraFollow::RumbleAmplitude(float ratio) const {
    // The second term stays 0 up to ratio 1 and is full at 1.5: by default 0.06 at 1, 0.285 at
    // 1.25 and 0.51 at 1.5.
    return cruiseRumble * Mathf::Clamp01(ratio) + boostRumble * Mathf::Clamp01((ratio - 1.0f) / 0.5f);
}
void CameraFollow::SetFlyAmount(float amount) { flyAmount = Mathf::Clamp01(amount); }
void CameraFollow::KickFov(float degrees) { fovKick = std::max(fovKick, degrees); }

void CameraFollow::Shake(float strength, float duration) {
    // What the running shake has left carries over, so a weak hit does not suddenly calm a strong
    // one: strength 2 at half time leaves 1, which beats a new 0.5. The floor avoids dividing by
    // zero before the first shake.
    float left = shakeStrength * (1.0f - shakeTime / std::max(shakeDuration, 0.0001f));
    shakeTime = 0.0f;
    shakeStrength = std::max(left, strength);
    shakeDuration = std::max(0.01f, duration);
}

void CameraFollow::Start() {
    // Saved before the overwrite. Update looks for this exact 0.1, so both literals must change
    // together.
    originalRotationDamping = rotationDamping;
    rotationDamping = 0.1f;
    cam = gameObject()->GetComponent<Camera>();
    if (Camera* c = cam.get()) baseFov = c->fieldOfView;
    viewRng.InitState(viewSeed);
    rumbleSeed = Vector2(viewRng.Range(0.0f, 200.0f), viewRng.Range(0.0f, 200.0f));
    StartCoroutine(EnableSwitchAfterDelay());
}

Routine CameraFollow::EnableSwitchAfterDelay() {
    co_await WaitForSeconds{startDelay};
    canSwitch = true;
}

void CameraFollow::Update() {
    // The slow opening swing ends at the first steering input after the delay.
    bool steered = Input::GetPointerDown() || Input::GetAxis("Horizontal") != 0.0f;
    if (steered && rotationDamping == 0.1f && canSwitch) rotationDamping = originalRotationDamping;
}

float CameraFollow::FollowedTargetHeight() {
    const float dt = Time::deltaTime();
    float target = camTarget->position().y;
    if (!smoothedTargetReady) {
        smoothedTargetY = target;
        smoothedTargetReady = true;
    }
    // Smoothing runs on the ground too, so its value is current when flight begins and the blend
    // has no jump.
    smoothedTargetY = Mathf::SmoothDamp(smoothedTargetY, target, smoothedTargetYVelocity, flyingLookSmoothTime, dt);
    flyBlend = Mathf::MoveTowards(flyBlend, flyAmount, 2.0f * dt);
    return target + (smoothedTargetY - target) * Mathf::Clamp01(flyBlend);
}

void CameraFollow::LateUpdate() {
    Transform* target = camTarget.get();
    if (!target) return;
    const float dt = Time::deltaTime();
    Transform* t = transform();
    float wantYaw = target->eulerAngles().y;
    float lookY = FollowedTargetHeight();
    float yaw = t->eulerAngles().y;
    float y = t->position().y;

    float damping = heightDamping + (flyingHeightDamping - heightDamping) * Mathf::Clamp01(flyAmount);
    // Exponential decay gives the same easing at different frame rates: damping 0.5 over 0.02 s
    // closes about 1% of the gap.
    float keep = std::exp(-damping * dt);
    yaw += Mathf::DeltaAngle(yaw, wantYaw) * Mathf::Clamp01(rotationDamping * dt);

    Vector3 tp = target->position();
    Vector3 pos = tp - (Euler(0.0f, yaw, 0.0f) * Vector3(0.0f, 0.0f, 1.0f)) * distance;
    pos.y = y + (lookY + height - y) * Mathf::Clamp01(1.0f - keep);
    Vector3 lookAt(tp.x, lookY, tp.z);
    Vector3 dir = lookAt - pos;
    Quaternion rot = glm::dot(dir, dir) > 1e-12f ? LookRotation(dir) : t->rotation();
    // This overwrites last frame's shake and rumble, so the feedback has to come after it or it
    // would be lost.
    t->SetPositionAndRotation(pos, rot);
    ApplyAbilityFeedback();
}

void CameraFollow::ApplyAbilityFeedback() {
    const float dt = Time::deltaTime();
    if (Camera* c = cam.get()) {
        // Last frame's kick comes off first, so the easing works on the view without it and the
        // kick does not pile up.
        float fov = c->fieldOfView - fovKickApplied;
        const bool followSpeed = static_cast<bool>(world);
        if (nitroFovBoost != 0.0f || followSpeed) {
            const float speedFov = followSpeed ? SpeedFov(ViewSpeedRatio()) : 0.0f;
            fov += (baseFov + nitroFovBoost * nitroAmount + speedFov - fov) *
                   Mathf::Clamp01(1.0f - std::exp(-fovSmoothing * dt));
        }
        // The shown kick chases the stored one at rate 45 while that fades at rate 4: a quick
        // punch out and a slower return.
        fovKickApplied += (fovKick - fovKickApplied) * Mathf::Clamp01(1.0f - std::exp(-45.0f * dt));
        fovKick *= std::exp(-4.0f * dt);
        if (fovKick < 0.01f) fovKick = 0.0f;
        c->fieldOfView = fov + fovKickApplied;
    }
    if (shakeDuration > shakeTime) {
        shakeTime += dt;
        float now = Time::time() * 38.0f;
        float pitchNoise = Mathf::PerlinNoise(now, 0.3f);
        float rollNoise = Mathf::PerlinNoise(0.7f, now);
        // Time has already moved on here, so the last shaken frame has fade 0 and ends without a
        // snap.
        float fade = 1.0f - Mathf::Clamp01(shakeTime / shakeDuration);
        float pitch = shakeStrength * (pitchNoise - 0.5f) * 2.0f * fade;
        float roll = shakeStrength * (rollNoise - 0.5f) * 2.0f * fade;
        transform()->SetRotation(transform()->rotation() * Euler(pitch, 0.0f, roll));
    }
    ApplySpeedRumble(dt);
}

// A faint, steady tremble that grows with the speed: the road under a fast car is never
// glass smooth. It runs on game time, so it stops with a pause.
void CameraFollow::ApplySpeedRumble(float dt) {
    if (!world) {
        rumble = Vector2(0.0f);
        return;
    }
    // The phase is summed step by step, so changing the frequency alters the pace without a jump
    // in the noise.
    rumbleTime += dt * rumbleFrequency;
    const float amplitude = RumbleAmplitude(ViewSpeedRatio());
    const float pitchNoise = Mathf::PerlinNoise(rumbleSeed.x + rumbleTime, 0.45f);
    const float rollNoise = Mathf::PerlinNoise(0.15f, rumbleSeed.y + rumbleTime * 0.8f);
    rumble = Vector2(amplitude * (pitchNoise - 0.5f) * 2.0f, 0.6f * amplitude * (rollNoise - 0.5f) * 2.0f);
    if (amplitude > 0.0f) transform()->SetRotation(transform()->rotation() * Euler(rumble.x, 0.0f, rumble.y));
}

}  // namespace rl
