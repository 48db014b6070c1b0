#pragma once
// The player's car. It never travels: steering only yaws it, the road turns under it,
// and its wheels carry it on the road surface under gravity.
#include <vector>

#include "platform/core/object.h"

namespace rl {

class GameManager;
class MeshRenderer;
class Rigidbody;
class WheelCollider;
class WorldGenerator;
struct RaycastHit;
struct Touch;

class Car final : public Component {
public:
    Ref<GameManager> manager;
    Ref<Rigidbody> rb;
    std::vector<Ref<WheelCollider>> wheelColliders;  // front right, front left, rear right, rear left
    int rotateSpeed = 90;                            // degrees per second
    int rotationAngle = 25;                          // full-lock yaw, degrees
    Ref<Transform> grassEffects[2];                  // rear right, rear left
    Ref<Transform> skidMarkPivots[2];
    float grassEffectOffset = 0.3f;
    Ref<Transform> back;
    float constantBackForce = 2000.0f;
    float minRotationDifference = 0.5f;
    int targetRotation = 0;
    Ref<WorldGenerator> generator;
    float lastRotation = 0.0f;
    bool skidMarkRoutine = false;
    Ref<Transform> visualRoot;
    Vector3 startPosition{0.0f};
    Quaternion startRotation{1.0f, 0.0f, 0.0f, 0.0f};

    Transform* VisualRoot() const { return visualRoot ? visualRoot.get() : transform(); }
    bool SteeringLocked = false;
    Ref<Transform> AbilityEffectsRoot;

    void Start() override;
    void FixedUpdate() override;
    void LateUpdate() override;

    bool TryGetRoadHeight(float& height) const;
    float GetRideHeight() const;
    void ResetDrivingPose();
    void SetModelVisible(bool visible);
    bool IsEffect(const Transform* part) const;
    Vector3 GetWheelColliderPosition(int index) const;

    // Steering pieces, public so their rules can be checked directly.
    bool TryGetSteeringTouch(Touch& touch) const;
    void UpdateTargetRotation(bool hasTouch, const Touch& touch);
    void UpdateEffects();

    static constexpr int kRoadHitCapacity = 8;
    // The yaw rate after the selected car's steering multiplier: halves to even, never below 1.
    static int ScaledRotateSpeed(int rotateSpeed, float steeringMultiplier);

private:
    void Steer();
    std::vector<Ref<MeshRenderer>> modelRenderers;
    bool modelRenderersCached = false;
};

}  // namespace rl
