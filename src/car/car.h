#pragma once
// The player's car. It never travels: steering only yaws it, the road turns under it,
// and its wheels carry it on the road surface under gravity.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/event.h"
#include "platform/core/object.h"
#include "platform/physics/raycast_hit.h"
#include "audio/player_car_sound.h"
#include "world/road_player.h"

namespace rl {

class CarVisualVariant;
class Collider;
struct CarDefinition;
class PhysicMaterial;
class MeshRenderer;
class Rigidbody;
class WheelCollider;
class WorldGenerator;
class GroundColorProgress;
struct RaycastHit;
struct Touch;

class Car final : public RoadPlayer, public PlayerCarSound {
public:
    // The garage's selection this car drives with, read as it stands (the engine's sound
    // follows it).
    const CarDefinition* SelectedDefinition() const override;
    float SelectedSpeedMultiplier() const override;

    Ref<Rigidbody> rb;
    std::vector<Ref<WheelCollider>> wheelColliders;  // front right, front left, rear right, rear left
    int rotateSpeed = 90;                            // degrees per second
    int rotationAngle = 25;                          // full-lock yaw, degrees
    int FullLockYaw() const override { return rotationAngle; }
    Ref<Transform> grassEffects[2];                  // rear right, rear left
    Ref<Transform> skidMarkPivots[2];
    float grassEffectOffset = 0.3f;
    Ref<Transform> back;
    float constantBackForce = 2000.0f;
    float minRotationDifference = 0.5f;
    int targetRotation = 0;
    Ref<WorldGenerator> generator;
    // The ground tone the grass spray and the skid marks follow; handed over by the scene.
    Ref<GroundColorProgress> groundTone;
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
    float sideBoxHalfWidth = 0.5f;     // the swept box's half width: the reach counts from its sides
    int obstacleMask = 0;              // layers of the hazards that can be near-missed
    float _detectSideObjectCooldown = 0.5f;  // used clamped to 0.02..0.1 s
    float _detectSideObjectTimer = 0.0f;
    static constexpr int kNearMissHitCapacity = 8;
    RaycastHit nearMissHits[kNearMissHitCapacity];
    // Raised with 1 to 3 points for each hazard passed close; the run controller listens,
    // so the car needs to know nothing of the run.
    Event<int> NearMissScored;

    // The wreck.
    Ref<GameObject> ragdoll;  // template used only when there are no meshes to break apart
    float wreckForwardSpeed = 6.0f;
    float wreckBurstSpeed = 4.0f;
    float wreckUpwardsModifier = 2.5f;
    float wreckSpin = 8.0f;  // radians per second
    Ref<GameObject> lastWreck;
    std::vector<Ref<Transform>> wheelMeshes;  // one visual root per wheel, same order as the colliders

    // Body variants, wheel animation and skid marks (car_visuals.cpp).
    int wheelRotateSpeed = 1440;          // degrees per second
    Ref<GameObject> skidMark;             // template of one mark
    float skidMarkSize = 0.34f;           // width; a fresh streak starts 4 times as long
    float skidMarkDelay = 0.05f;          // seconds between marks
    int skidMarkPoolPrewarm = 32;
    bool wheelVisualsReady = false;
    std::vector<Vector3> wheelCenterOffsets;
    std::vector<Vector3> wheelRestCenters;
    Ref<Transform> skidMarkPoolRoot;
    std::vector<Ref<GameObject>> availableSkidMarks;
    // Lists are kept (emptied) when their piece is recycled, so a piece coming round again
    // reuses its storage.
    std::unordered_map<const Transform*, std::vector<Ref<GameObject>>> activeSkidMarksByPiece;

    void ApplySelectedVisual();
    std::vector<Ref<Transform>> ResolveVariantWheels(CarVisualVariant* variant) const;
    void InitializeWheelVisuals();
    void UpdateWheelVisuals();
    void InitializeSkidMarkPool();
    void ReleaseSkidMarksForPiece(Transform* worldPiece);
    GameObject* GetSkidMark();
    GameObject* CreateSkidMark();
    // One round of the skid-mark routine: a mark behind each rear wheel if the flag asks.
    void LaySkidMarks();
    void RecordRoadPose();
    int ActiveSkidMarkCount() const;

    void Start() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnDestroy() override;

    bool TryGetRoadHeight(float& height) const;
    // True when the car's pivot is more than `belowRoad` under (a negative height) or
    // `aboveRoad` over the road at its spot, or the car is more than `offSpot` away from
    // that spot along or across the road, which its body is held to.
    bool HasLeftRoad(float belowRoad, float aboveRoad, float offSpot) const;
    // The same against a road height the caller has already looked up.
    bool HasLeftRoad(float roadHeight, float belowRoad, float aboveRoad, float offSpot) const;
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
    Routine SkidMarkRoutine();
    void Steer();
    void LookForNearMisses();
    std::vector<Ref<MeshRenderer>> modelRenderers;
    bool modelRenderersCached = false;
    // The streak each rear wheel is drawing: its last mark and the round it was laid in.
    Ref<GameObject> lastSkidMarks[2];
    int lastSkidMarkRound[2] = {-2, -2};
    int skidMarkRound = 0;
    Ref<WorldGenerator> skidMarkGenerator;  // the generator the pool listens to
    // Where the rear road piece stood at the last physics step, which is where ray queries
    // still see it.
    Ref<Transform> roadPosePiece;
    Vector3 roadPosePosition{0.0f};
    Quaternion roadPoseRotation{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace rl
