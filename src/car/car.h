#pragma once
// The player's car. It never travels: steering only yaws it, the road turns under it,
// and its wheels carry it on the road surface under gravity.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/physics/raycast_hit.h"

namespace rl {

class Collider;
class GameManager;
class PhysicMaterial;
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

    // Near misses: two sideways box sweeps a few times per second.
    float sideBoxCastDistance = 3.0f;  // reach of each sweep; closeness is 0 there
    int obstacleMask = 0;              // layers of the hazards that can be near-missed
    float _detectSideObjectCooldown = 0.5f;  // used clamped to 0.02..0.1 s
    float _detectSideObjectTimer = 0.0f;
    static constexpr int kNearMissHitCapacity = 8;
    RaycastHit nearMissHits[kNearMissHitCapacity];

    // The wreck.
    Ref<GameObject> ragdoll;  // template used only when there are no meshes to break apart
    float wreckForwardSpeed = 6.0f;
    float wreckBurstSpeed = 4.0f;
    float wreckUpwardsModifier = 2.5f;
    float wreckSpin = 8.0f;  // radians per second
    Ref<GameObject> lastWreck;
    std::vector<Ref<Transform>> wheelMeshes;  // one visual root per wheel, same order as the colliders

    void Start() override;
    void FixedUpdate() override;
    void LateUpdate() override;

    bool TryGetRoadHeight(float& height) const;
    float GetRideHeight() const;
    void ResetDrivingPose();
    void SetModelVisible(bool visible);
    bool IsEffect(const Transform* part) const;
    Vector3 GetWheelColliderPosition(int index) const;

    // Replaces the car by a wreck of its meshes that tumbles on, and switches the car off.
    void FallApart();
    // Removes the wreck and puts the car back whole at its start pose.
    void Revive();

    void CheckIsCloseToObject(float elapsed);
    void AwardNearMissHits(int count);
    void AwardNearMissScore(const RaycastHit& hit);
    // The object that stands for a hit hazard: its traffic car, else its obstacle, else itself.
    static GameObject* GetNearMissTarget(const Collider* hitCollider);

    // Wreck pieces, public so their rules can be checked directly.
    bool SpawnWreck();
    int GetWheelIndex(const Transform* part) const;
    static Transform* CreateWreckPiece(const std::string& name, Transform* parent, const Vector3& position,
                                       const Quaternion& rotation);
    float GetWreckLift(const std::vector<MeshRenderer*>& renderers) const;
    void AddWreckPhysics(Transform* piece, float mass, const Vector3& carVelocity, const Vector3& burstCenter,
                         bool isWheel);
    Vector3 GetWreckVelocity(const Vector3& pieceCenter, const Vector3& carVelocity, const Vector3& burstCenter,
                             bool isWheel) const;
    static std::shared_ptr<PhysicMaterial> GetWreckMaterial();

    // Steering pieces, public so their rules can be checked directly.
    bool TryGetSteeringTouch(Touch& touch) const;
    void UpdateTargetRotation(bool hasTouch, const Touch& touch);
    void UpdateEffects();

    static constexpr int kRoadHitCapacity = 8;
    // The yaw rate after the selected car's steering multiplier: halves to even, never below 1.
    static int ScaledRotateSpeed(int rotateSpeed, float steeringMultiplier);

private:
    void Steer();
    void LookForNearMisses();
    std::vector<Ref<MeshRenderer>> modelRenderers;
    bool modelRenderersCached = false;
};

}  // namespace rl
