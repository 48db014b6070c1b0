#pragma once
// A traffic car. The road pieces carry it towards the player while it drives along its
// lane (towards +z of its piece) at its own cruise speed, vertex by vertex over the bumpy
// surface. It looks ahead through the piece's traffic grid, brakes to keep a gap, waits
// when blocked, changes to a free neighbouring lane when the car ahead is slower, drives
// on onto the next piece and goes back to its pool when it runs off the front one.
#include <vector>

#include "platform/core/mathf.h"
#include "platform/core/object.h"
#include "platform/render/mesh.h"
#include "world/traffic_clearance.h"

namespace rl {

class Collider;
class Rigidbody;
class WorldGenerator;

class AICar final : public Component {
public:
    // Tunables.
    Ref<Rigidbody> rb;
    float MinForwardForce = 40.0f;
    float MaxForwardForce = 40.0f;
    float brakingDeceleration = 100.0f;
    float pullAwayAcceleration = 30.0f;
    float stoppingGap = 0.45f;
    float trafficPause = 0.4f;
    float routeCheckInterval = 0.1f;
    float minimumLaneChangeDistance = 8.0f;
    float laneChangeSecondsAtCruise = 1.5f;
    float laneChangeCooldown = 0.85f;

    // Path state, set when placed.
    Ref<WorldGenerator> worldGenerator;
    Ref<Transform> worldPiece;
    const std::vector<Vector3>* surfaceVertices = nullptr;
    const std::vector<Vector3>* surfaceNormals = nullptr;
    int laneIndex = 0;
    int laneStartIndex = 0;
    int zCount = 0;
    int segmentIndex = 0;
    float distanceOnSegment = 0.0f;
    float cruiseSpeed = 0.0f;
    float forwardSpeed = 0.0f;
    float pivotClearance = 0.0f;
    bool surfacePathInitialized = false;
    TrafficClearance* traffic = nullptr;
    TrafficClearance::Body trafficBody;  // listed only while the car has a solid collider
    bool hasTrafficBody = false;
    Ref<Collider> solidCollider;
    Bounds localBodyBounds;
    float nextStoppedCheck = 0.0f;
    bool waitingForTraffic = false;
    int targetLane = -1;
    float laneChangeDistance = 0.0f;
    float laneChangeProgress = 0.0f;
    float nextRouteCheck = 0.0f;
    float nextStalledCull = Mathf::Infinity;

    void Awake() override;
    void Update() override;
    void OnDisable() override;

    // Called by the generator right after it placed and activated the car at the vertex of
    // `lane`, row `spawnZ`. False: the spot is blocked and the car goes back to its pool.
    bool InitializeSurfacePath(WorldGenerator* owningGenerator, Transform* owningWorldPiece,
                               const std::vector<Vector3>* vertices, const std::vector<Vector3>* normals, int lane,
                               int pathZCount, int spawnZ, float surfaceOffset);
    // The car's box from its solid colliders, made once per car (the pools do it when they
    // make the instance, so placing a car never allocates).
    void CacheTrafficBody();
    bool HasSolidTrafficBody() const;

    // A pose on the surface in piece coordinates: on lane `lane`, segment `segment` at
    // fraction `t`, part way through a change towards `destination` (-1: none).
    struct Pose {
        Vector3 position{0.0f};
        Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
    };
    Pose GetSurfacePose(const std::vector<Vector3>& vertices, const std::vector<Vector3>& normals, int lane, int count,
                        int segment, float t, int destination, float progress, float changeDistance) const;

    // Steps exposed for tests.
    void CheckRoute();
    float GetBrakedTravel(float dt);
    struct Contact {
        float distance = 0.0f;
        TrafficClearance::Body* blocker = nullptr;
    };
    Contact FindTrafficContact(float lookAhead, int destination, float progress, float changeDistance) const;
    // False once the car has left the road (returned to its pool).
    bool AdvanceAlongSurface(float d);
    bool IsChangingLanes() const { return targetLane >= 0; }

private:
    float SegmentLength(int k) const;
    float SegmentLength(const std::vector<Vector3>& v, int laneStart, int k) const;
    void ApplySurfacePose();
    float PivotClearance(float surfaceOffset) const;
    TrafficClearance::Shape ShapeAt(const Pose& pose) const;
    bool TryContinueOnNextWorldPiece();
    void AdvanceLaneChange(float d);
    void CheckStalledTraffic();
    bool TryBypassOffscreen(const Vector3& from);
    bool IsLaneTakenBeside(int lane) const;
    static constexpr float kBesideMargin = 2.0f;  // how far behind a car in the other lane still counts as beside

    bool bodyCached_ = false;
};

}  // namespace rl
