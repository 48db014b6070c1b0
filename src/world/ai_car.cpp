/*
 * Drives a traffic car along a lane of a world piece's surface mesh, placing it by calculation
 * instead of by physics forces. InitializeSurfacePath must run first; after that each Update picks
 * a lane, works out how far the car may travel, advances it over segments and pieces, and writes
 * the new pose to both the transform and the traffic grid. The look-ahead uses the same pose
 * function as the real movement, so the path it tests is the path the car will follow. Poses and
 * shapes are in the space of the current world piece, which is why crossing to the next piece
 * changes parent, grid and vertex arrays together.
 */
#include "world/ai_car.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "world/world_generator.h"

namespace rl {

namespace {

// Slope and curvature are zero at both ends, so a lane change starts and finishes without a jerk.
// At u = 0.5 it gives 0.125 * (0.5 * -12 + 10) = 0.5.
float SmootherStep(float u) { return u * u * u * (u * (6.0f * u - 15.0f) + 10.0f); }

Vector3 Lerp3(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }

// Vectors no longer than about 1e-6 count as having no direction and give the fallback, which
// avoids dividing by zero.
Vector3 NormalizedOr(const Vector3& v, const Vector3& fallback) {
    float l2 = glm::dot(v, v);
    return l2 > 1e-12f ? v / std::sqrt(l2) : fallback;
}

// Colliders of a car, looked up once per car.
thread_local std::vector<Collider*> gColliderScratch;

}  // namespace

void AICar::Awake() {
    if (!rb) rb = GetComponent<Rigidbody>();
}

bool AICar::HasSolidTrafficBody() const {
    Collider* c = solidCollider.get();
    return c && c->enabled();
}

void AICar::CacheTrafficBody() {
    if (bodyCached_) return;
    // Set before the search, so a car without a usable collider is not searched again either. A
    // reused car keeps the box from its first setup.
    bodyCached_ = true;
    gColliderScratch.clear();
    gameObject()->GetComponentsInChildren<Collider>(gColliderScratch, true);
    const Matrix4 carFromWorld = transform()->worldToLocalMatrix();
    for (Collider* c : gColliderScratch) {
        if (c->isTrigger || !c->enabled()) continue;
        Bounds local;
        if (!TrafficClearance::TryGetBounds(c, local)) continue;
        // Each collider's box is brought into the car's own space, so the merged box stays valid
        // wherever the car is later placed.
        TrafficClearance::Shape s(local, carFromWorld * c->transform()->localToWorldMatrix());
        if (!solidCollider) {
            solidCollider = c;
            localBodyBounds = s.bounds;
        } else {
            Vector3 mn = glm::min(localBodyBounds.min(), s.bounds.min());
            Vector3 mx = glm::max(localBodyBounds.max(), s.bounds.max());
            localBodyBounds = Bounds::FromMinMax(mn, mx);
        }
    }
    if (solidCollider) {
        trafficBody.car = this;
        trafficBody.collider = nullptr;
        hasTrafficBody = true;
    }
}

// Finds how high the pivot must sit for the car's lowest collider to rest on the surface. If the
// lowest point is 0.4 below the pivot and the offset is 0.05, the result is 0.45. Colliders
// entirely above the pivot leave the depth at 0.
float AICar::PivotClearance(float surfaceOffset) const {
    const Vector3 up = transform()->up();
    const Vector3 pos = transform()->position();
    float deepest = 0.0f;
    gColliderScratch.clear();
    gameObject()->GetComponentsInChildren<Collider>(gColliderScratch, false);
    for (Collider* c : gColliderScratch) {
        if (c->isTrigger || !c->enabled() || c->kind() == ColliderKind::Wheel) continue;
        // The collider point closest to a probe well below the car stands for its lowest point.
        // Working along the car's own up axis makes the result independent of how the car is
        // turned.
        const Vector3 probe = pos - up * (glm::length(c->bounds().extents) + 1.0f);
        const Vector3 closest = c->ClosestPoint(probe);
        deepest = std::max(deepest, glm::dot(up, pos - closest));
    }
    return std::max(surfaceOffset, 0.0f) + deepest;
}

bool AICar::InitializeSurfacePath(WorldGenerator* owningGenerator, Transform* owningWorldPiece,
                                  const std::vector<Vector3>* vertices, const std::vector<Vector3>* normals, int lane,
                                  int pathZCount, int spawnZ, float surfaceOffset) {
    worldGenerator = owningGenerator;
    worldPiece = owningWorldPiece;
    surfaceVertices = vertices;
    surfaceNormals = normals;
    laneIndex = lane;
    // Vertices are stored lane after lane, with one more vertex than segments in each. With 40
    // segments, lane 3 starts at index 123.
    laneStartIndex = lane * (pathZCount + 1);
    zCount = pathZCount;
    segmentIndex = std::clamp(spawnZ, 0, std::max(pathZCount - 1, 0));
    distanceOnSegment = 0.0f;
    // A spawn index at or past the end means the far end of the last segment: index 40 of 40
    // becomes segment 39 at its full length.
    if (spawnZ >= pathZCount && vertices) distanceOnSegment = SegmentLength(segmentIndex);

    cruiseSpeed = forwardSpeed = std::max(Random::Range(MinForwardForce, MaxForwardForce), 0.0f);
    targetLane = -1;
    waitingForTraffic = false;
    nextStoppedCheck = 0.0f;
    laneChangeProgress = 0.0f;
    nextStalledCull = Mathf::Infinity;
    // Spread the lane checks of different cars over the period. The turn comes from the order
    // the cars were placed in, never from object ids: those shift with anything added to the
    // scene, and a seeded run must play the same whatever else the scene holds.
    const int slot = owningGenerator ? owningGenerator->NextTrafficSlot() : 0;
    nextRouteCheck = Time::time() + routeCheckInterval * static_cast<float>(slot % 17) / 17.0f;

    traffic = owningGenerator ? owningGenerator->GetTrafficClearance(owningWorldPiece) : nullptr;
    // Must come before ApplySurfacePose, which lifts the car by this height.
    pivotClearance = PivotClearance(surfaceOffset);
    CacheTrafficBody();

    surfacePathInitialized = true;
    if (Rigidbody* body = rb.get()) {
        // Leftover motion is cleared while the body is still dynamic, before the path takes over
        // its movement.
        if (!body->isKinematic) {
            body->SetVelocity(Vector3(0.0f));
            body->SetAngularVelocity(Vector3(0.0f));
        }
        body->isKinematic = true;
        body->useGravity = false;
        body->collisionDetectionMode = CollisionDetectionMode::ContinuousSpeculative;
    }
    if (!vertices || !normals) return !hasTrafficBody;
    ApplySurfacePose();
    if (!hasTrafficBody || !traffic) return true;
    // A sweep from the shape to itself is an overlap test, so false means the spot is taken. The
    // car is already set up and placed by then; the caller decides what to do with it.
    return traffic->Sweep(this, trafficBody.shape, trafficBody.shape) >= 1.0f;
}

float AICar::SegmentLength(const std::vector<Vector3>& v, int laneStart, int k) const {
    const size_t a = static_cast<size_t>(laneStart + k);
    // An index outside the array counts as a segment of no length. The test covers the whole array
    // and not the single lane, so k must stay below the segment count or the result spans two
    // lanes.
    if (laneStart + k < 0 || a + 1 >= v.size()) return 0.0f;
    return glm::length(v[a + 1] - v[a]);
}

float AICar::SegmentLength(int k) const {
    return surfaceVertices ? SegmentLength(*surfaceVertices, laneStartIndex, k) : 0.0f;
}

// Computes the pose at fraction t of a segment, blended towards the destination lane when one is
// given. Bad lane, segment or array sizes give a default pose. A negative destination means no
// lane change.
AICar::Pose AICar::GetSurfacePose(const std::vector<Vector3>& v, const std::vector<Vector3>& nrm, int lane, int count,
                                  int segment, float t, int destination, float progress,
                                  float changeDistance) const {
    Pose pose;
    const int n = count + 1;
    if (n <= 1 || v.empty() || nrm.size() < v.size()) return pose;
    // There is one more line of vertices than there are lanes, so the cell beside the last lane
    // has a far side too. With 41 vertices per line, 492 vertices make 12 lines and 11 lanes.
    const int laneCount = static_cast<int>(v.size()) / n - 1;
    if (lane < 0 || lane >= laneCount || segment < 0 || segment >= count) return pose;
    if (destination >= laneCount) destination = -1;
    const float g = Mathf::Clamp01(t);
    auto V = [&](int i) -> const Vector3& { return v[static_cast<size_t>(i)]; };
    auto Nm = [&](int i) -> const Vector3& { return nrm[static_cast<size_t>(i)]; };

    const int a = lane * n + segment, b = a + 1;
    Vector3 P = Lerp3(V(a), V(b), g);
    Vector3 N = Lerp3(Nm(a), Nm(b), g);
    Vector3 D = V(b) - V(a);
    if (destination >= 0) {
        const float u = changeDistance > 0.0f ? Mathf::Clamp01(progress / changeDistance) : 1.0f;
        const float s = SmootherStep(u);
        int base;
        float w;
        // The cell is addressed by its lower line, and w runs from that line to the next. Moving
        // up, w grows with s; moving down it starts at 1, so lane 4 to 3 at s = 0.25 gives base 3
        // and w = 0.75. The modulo lets the last lane move on to lane 0 across the extra line.
        if ((lane + 1) % laneCount == destination) {
            base = lane;
            w = s;
        } else {
            base = destination;
            w = 1.0f - s;
        }
        // The point on the mesh's own two triangles of the cell between the lanes.
        const Vector3& c00 = V(base * n + segment);
        const Vector3& c01 = V(base * n + segment + 1);
        const Vector3& c10 = V((base + 1) * n + segment);
        const Vector3& c11 = V((base + 1) * n + segment + 1);
        // The cell is split along the diagonal from c01 to c10, and w + g tells which triangle
        // holds the point. Plain blending of the four corners could put the car above or below a
        // cell that is not flat.
        Vector3 Q = (w + g <= 1.0f) ? c00 + (c01 - c00) * g + (c10 - c00) * w
                                    : c11 + (c10 - c11) * (1.0f - g) + (c01 - c11) * (1.0f - w);
        const int A = destination * n + segment;
        const Vector3 Nd = Lerp3(Nm(A), Nm(A + 1), g);
        const Vector3 Pd = Lerp3(V(A), V(A + 1), g);
        const Vector3 Dd = NormalizedOr(V(A + 1) - V(A), Vector3(0, 0, 1));
        const Vector3 Dl = NormalizedOr(D, Vector3(0, 0, 1));
        const float m = Mathf::Clamp01(s);
        N = N + (Nd - N) * m;
        const float bell = u * (1.0f - u);
        // The last term is the sideways drift per unit travelled, using the slope of SmootherStep,
        // 30 * u^2 * (1 - u)^2. Halfway, a lane gap of 3 over a change of 15 gives 1.875 * 3 / 15
        // = 0.375, and the car turns that way. It is zero at both ends, so the heading does not
        // jump. P must still be the point in the old lane here.
        D = Dl + (Dd - Dl) * m + (changeDistance > 0.0f ? (Pd - P) * 30.0f * bell * bell / changeDistance : Vector3(0.0f));
        P = Q;
    }
    // Up points from the surface towards the z axis, so the car stands on the inside of a tube.
    // Normals facing the other way are flipped to match.
    Vector3 up(-P.x, -P.y, 0.0f);
    const float upLen = glm::length(up);
    up = upLen > 1e-5f ? up / upLen : Vector3(0.0f);
    N = NormalizedOr(N, up);
    if (glm::dot(N, up) < 0.0f) N = -N;
    // The heading is flattened into the surface plane so that it is perpendicular to the normal.
    // If almost nothing is left, the car faces along z.
    if (glm::dot(N, N) >= Mathf::Epsilon) D -= N * glm::dot(D, N);
    D = glm::dot(D, D) >= 1e-6f ? glm::normalize(D) : Vector3(0.0f, 0.0f, 1.0f);
    pose.rotation = LookRotation(D, N);
    pose.position = P + N * pivotClearance;
    return pose;
}

// Applies the car's own scale to the cached box, so a shape can be built for a pose the car has
// not taken yet.
TrafficClearance::Shape AICar::ShapeAt(const Pose& pose) const {
    Matrix4 m = glm::translate(Matrix4(1.0f), pose.position) * glm::mat4_cast(pose.rotation) *
                glm::scale(Matrix4(1.0f), transform()->localScale());
    return TrafficClearance::Shape(localBodyBounds, m);
}

void AICar::ApplySurfacePose() {
    if (!surfaceVertices || !surfaceNormals) return;
    const float len = SegmentLength(segmentIndex);
    const float t = len <= 1e-4f ? 0.0f : Mathf::Clamp01(distanceOnSegment / len);
    const Pose pose = GetSurfacePose(*surfaceVertices, *surfaceNormals, laneIndex, zCount, segmentIndex, t, targetLane,
                                     laneChangeProgress, laneChangeDistance);
    // The pose is relative to the world piece, so the car must be its child. The grid is updated
    // from the same pose to keep the two in step.
    Transform* tr = transform();
    tr->SetLocalPosition(pose.position);
    tr->SetLocalRotation(pose.rotation);
    if (hasTrafficBody && traffic) traffic->Place(trafficBody, ShapeAt(pose));
}

void AICar::Update() {
    // The generator totals the traffic's cost per frame for --stats.
    struct Timed {
        std::chrono::steady_clock::time_point t0 = std::chrono::steady_clock::now();
        ~Timed() {
            WorldGenerator::AddTrafficDriveTime(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
    } timed;
    const float dt = Time::deltaTime();
    // Nothing moves before InitializeSurfacePath, after OnDisable, or while time stands still.
    if (!surfacePathInitialized || !worldPiece || segmentIndex >= zCount || dt <= 0.0f) return;
    float travel;
    if (hasTrafficBody && HasSolidTrafficBody()) {
        // Runs before the braking step so that a newly chosen lane is the one whose path is tested
        // this frame. A car already changing lane makes no new choice.
        if (targetLane < 0 && Time::time() >= nextRouteCheck) CheckRoute();
        travel = GetBrakedTravel(dt);
        if (travel <= 0.0f) {
            if (forwardSpeed == 0.0f && cruiseSpeed > 0.0f) CheckStalledTraffic();
            return;
        }
    } else {
        // Without a solid body the car keeps its speed and looks for no traffic.
        travel = forwardSpeed * dt;
        if (travel <= 0.0f) return;
    }
    // Moving at all cancels the stall timer that CheckStalledTraffic started.
    nextStalledCull = Mathf::Infinity;
    // False means the car was given back to the pool or parked, so no further pose may be written.
    if (!AdvanceAlongSurface(travel)) return;
    if (targetLane >= 0) AdvanceLaneChange(travel);
    ApplySurfacePose();
}

void AICar::OnDisable() {
    // A reused car stays still until InitializeSurfacePath runs again, and leaving the grid keeps
    // other cars from braking for it.
    surfacePathInitialized = false;
    trafficBody.Remove();
}

// Returns the distance the car may move this frame and updates its speed. It looks ahead along the
// path, keeps stoppingGap clear of whatever it finds, and limits the speed to one it can still
// brake from.
float AICar::GetBrakedTravel(float dt) {
    const float now = Time::time();
    // A standing car looks again only at set times, which saves a path sweep on the frames
    // between.
    if (forwardSpeed == 0.0f && now < nextStoppedCheck) return 0.0f;
    const float dec = std::max(brakingDeceleration, 1.0f);
    const float gap = std::max(stoppingGap, 0.0f);
    const float v = std::max(forwardSpeed, std::min(cruiseSpeed, forwardSpeed + pullAwayAcceleration * dt));
    // Looks as far as the gap plus the larger of one frame's travel and the braking distance. At
    // speed 20, deceleration 10 and gap 2 that is 2 + 400 / 20 + 0.05 = 22.05. The 0.5 floor lets
    // a standing car see enough room to start.
    const float look = gap + std::max({v * dt, v * v / (2.0f * dec), 0.5f}) + 0.05f;
    const Contact c = FindTrafficContact(look, targetLane, laneChangeProgress, laneChangeDistance);
    float free = Mathf::Infinity;
    if (c.blocker) {
        free = c.distance - gap;
        if (free <= 0.05f) {
            forwardSpeed = 0.0f;
            nextStoppedCheck = now + 0.12f;
            // The longer pause applies once per stop, and only behind another car. Later checks
            // return to the short interval.
            if (c.blocker->car && !waitingForTraffic) {
                waitingForTraffic = true;
                nextStoppedCheck = now + trafficPause;
            }
            return 0.0f;
        }
        if (waitingForTraffic) {
            // A waiting car needs 0.25 of free room to start, though 0.05 is enough to keep
            // rolling. The difference stops it from creeping forward in tiny steps.
            if (free < 0.25f) {
                nextStoppedCheck = now + 0.12f;
                return 0.0f;
            }
            waitingForTraffic = false;
        }
    } else {
        waitingForTraffic = false;
    }
    // The highest speed that can still be braked to zero in the free distance: with deceleration
    // 10 and 5 free it is sqrt(100) = 10. The cap keeps the product finite when nothing is ahead.
    const float target = std::min(cruiseSpeed, std::sqrt(2.0f * dec * std::min(free, 1e12f)));
    const float rate = target < forwardSpeed ? dec : pullAwayAcceleration;
    forwardSpeed = Mathf::MoveTowards(forwardSpeed, target, rate * dt);
    // Clipped to the free distance so that a long frame cannot carry the car into the gap.
    return std::min(forwardSpeed * dt, free);
}

// Sweeps the car's box along its future path, one segment at a time, and returns the distance to
// the first body hit. With nothing hit, the distance is lookAhead and the blocker is null, so
// callers can compare distances directly.
AICar::Contact AICar::FindTrafficContact(float lookAhead, int destination, float progress, float changeDistance) const {
    Contact none{lookAhead, nullptr};
    if (!hasTrafficBody || !traffic || !surfaceVertices || !surfaceNormals || zCount <= 0) return none;
    TrafficClearance::Shape from = trafficBody.shape;
    const std::vector<Vector3>* verts = surfaceVertices;
    const std::vector<Vector3>* norms = surfaceNormals;
    int count = zCount;
    int lane = laneIndex;
    int segment = segmentIndex;
    float onSegment = distanceOnSegment;
    const TrafficClearance* grid = traffic;
    float sum = 0.0f;
    bool crossed = false;

    // The next piece, looked up once: its grid for boxes that reach over the seam.
    WorldGenerator* gen = worldGenerator.get();
    Transform* nextPiece = nullptr;
    const std::vector<Vector3>* nextVerts = nullptr;
    const std::vector<Vector3>* nextNorms = nullptr;
    int nextX = 0, nextZ = 0;
    const TrafficClearance* nextGrid = nullptr;
    if (gen && gen->TryGetNextAICarSurface(worldPiece.get(), nextPiece, nextVerts, nextNorms, nextX, nextZ))
        nextGrid = gen->GetTrafficClearance(nextPiece);

    for (;;) {
        const int n = count + 1;
        const int laneStart = lane * n;
        const float end = (*verts)[static_cast<size_t>(std::min(laneStart + count, static_cast<int>(verts->size()) - 1))].z;
        for (; segment < count; ++segment, onSegment = 0.0f) {
            if (sum >= lookAhead) return none;
            const float segLen = SegmentLength(*verts, laneStart, segment);
            const float rem = segLen - onSegment;
            // Skips used-up and zero-length segments, which would otherwise lead to a division by
            // zero below.
            if (rem <= 1e-4f) continue;
            const float step = std::min(rem, lookAhead - sum);
            // The fraction reached at the end of this step. On a segment of length 4, starting at
            // 1 with a step of 2, it is 1 - (3 - 2) / 4 = 0.75.
            const Pose pose = GetSurfacePose(*verts, *norms, lane, count, segment, 1.0f - (rem - step) / segLen,
                                             destination, sum + progress + step, changeDistance);
            const TrafficClearance::Shape to = ShapeAt(pose);
            TrafficClearance::Body* blocker = nullptr;
            float f = grid->Sweep(this, from, to, blocker);
            // A box that reaches past the end of this piece can touch cars listed in the next
            // piece's grid. Shifting by -end moves it into that piece's space: with end 100, a box
            // from 98 to 102 becomes -2 to 2. The nearer hit of the two grids counts.
            if (!crossed && nextGrid &&
                std::max(from.bounds.center.z + from.bounds.extents.z, to.bounds.center.z + to.bounds.extents.z) >= end) {
                TrafficClearance::Body* b2 = nullptr;
                float f2 = nextGrid->Sweep(this, from.AtZOffset(-end), to.AtZOffset(-end), b2);
                if (b2 && (!blocker || f2 < f)) {
                    blocker = b2;
                    f = f2;
                }
            }
            // The sweep fraction is turned into path distance: 6 already covered plus half of a
            // step of 2 gives 7.
            if (blocker) return Contact{sum + step * f, blocker};
            from = to;
            sum += step;
        }
        // One seam at most is crossed, so a look-ahead reaching beyond the next piece reports no
        // blocker there.
        if (crossed || !nextGrid || !nextVerts || !nextNorms) return none;
        // Carry on along the next piece.
        from = from.AtZOffset(-end);
        grid = nextGrid;
        verts = nextVerts;
        norms = nextNorms;
        count = nextZ;
        if (count <= 0) return none;
        // The same clamp as in TryContinueOnNextWorldPiece, so the test follows the lane the car
        // will really take.
        lane = std::clamp(lane, 0, std::max(nextX - 1, 0));
        segment = 0;
        onSegment = 0.0f;
        crossed = true;
        nextGrid = nullptr;
    }
}

void AICar::CheckRoute() {
    const float now = Time::time();
    nextRouteCheck = now + routeCheckInterval;
    if (cruiseSpeed <= 0.0f || !surfaceVertices) return;
    const float change = std::max(minimumLaneChangeDistance, cruiseSpeed * laneChangeSecondsAtCruise);
    // Covers the whole lane change plus a margin: cruising at 20 with a change of 30 looks 8 + 30
    // = 38 ahead.
    const float look = std::max(0.4f * cruiseSpeed, 4.0f) + change;
    const Contact ahead = FindTrafficContact(look, -1, 0.0f, 1.0f);
    if (!ahead.blocker) return;
    // A car ahead moving at nearly this car's cruising speed is not worth passing.
    if (ahead.blocker->car && ahead.blocker->car->forwardSpeed >= cruiseSpeed - 0.5f) return;
    const int laneCount = static_cast<int>(surfaceVertices->size()) / (zCount + 1) - 1;
    if (laneCount < 2) return;
    int best = -1;
    // A new lane must leave room for the change and the gap, and also beat the present lane by
    // 1.5. With a change of 30, a gap of 2 and traffic at 35, the bar is max(32, 36.5) = 36.5.
    float bar = std::max(change + stoppingGap, ahead.distance + 1.5f);
    for (int offset : {-1, 1}) {
        const int candidate = WorldGenerator::Mod(laneIndex + offset, laneCount);
        if (candidate == laneIndex || WorldGenerator::IsRestrictedLane(candidate, laneCount)) continue;
        // Nothing level with it in the lane it moves into, nor in the one its tail swings towards.
        if (IsLaneTakenBeside(candidate) || IsLaneTakenBeside(WorldGenerator::Mod(2 * laneIndex - candidate, laneCount)))
            continue;
        const Contact c2 = FindTrafficContact(look, candidate, 0.0f, change);
        if (c2.distance <= bar) continue;
        best = candidate;
        // Raising the bar means the second side wins only with a longer clear path. A side clear
        // for the whole look-ahead ends the search.
        bar = c2.distance;
        if (c2.distance >= look) break;
    }
    if (best >= 0) {
        targetLane = best;
        laneChangeDistance = change;
        laneChangeProgress = 0.0f;
        // Clears the waiting state so a standing car tests its new path in the same Update.
        waitingForTraffic = false;
        nextStoppedCheck = 0.0f;
    }
}

// The path check looks ahead only; a car level with this one (or just behind it) in a
// neighbouring lane would be cut into or touched by the swinging tail, so the change waits.
bool AICar::IsLaneTakenBeside(int lane) const {
    if (!traffic || !surfaceVertices || !surfaceNormals) return false;
    const float len = SegmentLength(segmentIndex);
    const float t = len <= 1e-4f ? 0.0f : Mathf::Clamp01(distanceOnSegment / len);
    const TrafficClearance::Shape beside =
        ShapeAt(GetSurfacePose(*surfaceVertices, *surfaceNormals, lane, zCount, segmentIndex, t, -1, 0.0f, 1.0f));
    // Both sweeps are overlap tests, one level with this car and one moved back by the margin.
    return traffic->Sweep(this, beside, beside) < 1.0f ||
           traffic->Sweep(this, beside.AtZOffset(-kBesideMargin), beside.AtZOffset(-kBesideMargin)) < 1.0f;
}

// Adds the travel and carries what is left over into the following segments: at 3 of 4, a travel
// of 2.5 ends 1.5 into the next. Returns false once the car is no longer driving.
bool AICar::AdvanceAlongSurface(float d) {
    distanceOnSegment += d;
    for (;;) {
        const float len = SegmentLength(segmentIndex);
        if (len > 1e-4f && len > distanceOnSegment) return true;
        ++segmentIndex;
        distanceOnSegment = std::max(distanceOnSegment - len, 0.0f);
        if (segmentIndex < zCount) continue;
        // On success the segment index is 0 again and the leftover distance continues on the new
        // piece.
        if (TryContinueOnNextWorldPiece()) continue;
        if (WorldGenerator* gen = worldGenerator.get()) {
            gen->ReturnItemToPool(gameObject());
            return false;
        }
        // No generator to give it back to: park at the end of the last segment.
        segmentIndex = std::max(zCount - 1, 0);
        distanceOnSegment = SegmentLength(segmentIndex);
        ApplySurfacePose();
        surfacePathInitialized = false;
        return false;
    }
}

bool AICar::TryContinueOnNextWorldPiece() {
    WorldGenerator* gen = worldGenerator.get();
    if (!gen) return false;
    Transform* next = nullptr;
    const std::vector<Vector3>* verts = nullptr;
    const std::vector<Vector3>* norms = nullptr;
    int xc = 0, zc = 0;
    // Nothing is changed until this check passes, so on failure the caller still has a consistent
    // car on the old piece.
    if (!gen->TryGetNextAICarSurface(worldPiece.get(), next, verts, norms, xc, zc) || !next || zc <= 0) return false;
    // Kept because worldPiece is overwritten before the transfer needs the old piece.
    Transform* old = worldPiece.get();
    laneIndex = std::clamp(laneIndex, 0, std::max(xc - 1, 0));
    if (targetLane >= xc) targetLane = -1;
    worldPiece = next;
    traffic = gen->GetTrafficClearance(next);
    surfaceVertices = verts;
    surfaceNormals = norms;
    zCount = zc;
    segmentIndex = 0;
    // Worked out after zCount changes, since the pieces may differ in segment count.
    laneStartIndex = laneIndex * (zCount + 1);
    gen->TransferSpawnedItem(gameObject(), old, next);
    // Later poses are local to the new piece, so the parent must change with it; Update then
    // writes the first pose there.
    transform()->SetParent(next, false);
    return true;
}

void AICar::AdvanceLaneChange(float d) {
    laneChangeProgress += d;
    if (laneChangeProgress < laneChangeDistance) return;
    const float len = SegmentLength(segmentIndex);
    // Matching segments can differ in length between lanes, so the fraction is kept and not the
    // distance. At 3 of 4, a new length of 6 gives 4.5. It must be read before laneStartIndex
    // changes, because SegmentLength uses that.
    const float fraction = len <= 1e-4f ? 0.0f : distanceOnSegment / len;
    laneIndex = targetLane;
    laneStartIndex = laneIndex * (zCount + 1);
    distanceOnSegment = fraction * SegmentLength(segmentIndex);
    targetLane = -1;
    nextRouteCheck = Time::time() + laneChangeCooldown + routeCheckInterval;
}

// Called while the car stands still. The first call starts a 1.5 second wait, then it acts every
// half second. A car whose position is offscreen jumps past the blockage if it can, and otherwise
// goes back to the pool.
void AICar::CheckStalledTraffic() {
    const float now = Time::time();
    if (nextStalledCull == Mathf::Infinity) {
        nextStalledCull = now + 1.5f;
        return;
    }
    if (now < nextStalledCull) return;
    nextStalledCull = now + 0.5f;
    WorldGenerator* gen = worldGenerator.get();
    if (!gen) return;
    const Vector3 p = transform()->position();
    if (gen->IsTrafficPathOffscreen(p, p) && !TryBypassOffscreen(p)) gen->ReturnItemToPool(gameObject());
}

// Moves a stuck car 4 or 6 segments ahead in its own lane. The way there must be offscreen and the
// landing place free; with no such place the car is left unchanged.
bool AICar::TryBypassOffscreen(const Vector3& from) {
    if (targetLane >= 0 || !surfaceVertices || !surfaceNormals || !traffic || !hasTrafficBody) return false;
    WorldGenerator* gen = worldGenerator.get();
    Transform* piece = worldPiece.get();
    if (!gen || !piece) return false;
    const float laneEnd = (*surfaceVertices)[static_cast<size_t>(laneStartIndex + zCount)].z;
    for (int ahead : {4, 6}) {
        const int candidate = segmentIndex + ahead;
        if (candidate >= zCount - 1) break;
        const Pose pose = GetSurfacePose(*surfaceVertices, *surfaceNormals, laneIndex, zCount, candidate, 0.0f, -1, 0.0f, 1.0f);
        // The screen test takes world positions, while the pose is local to the piece.
        const Vector3 to = piece->TransformPoint(pose.position);
        if (!gen->IsTrafficPathOffscreen(from, to)) continue;
        const TrafficClearance::Shape shape = ShapeAt(pose);
        // Keeps the car's front at least 2 units short of the lane's end, so the tests below need
        // just this piece's grid.
        if (shape.bounds.center.z + shape.bounds.extents.z + 2.0f > laneEnd) continue;
        TrafficClearance::Body* hit = nullptr;
        if (traffic->Sweep(this, shape, shape, hit) < 1.0f || hit) continue;
        // Besides the landing spot, the next 2 units must be clear, so the car does not arrive
        // right behind another blocker.
        if (traffic->Sweep(this, shape, shape.AtZOffset(2.0f), hit) < 1.0f || hit) continue;
        // Drops the waits so the car can pull away at its next Update.
        waitingForTraffic = false;
        nextStoppedCheck = 0.0f;
        segmentIndex = candidate;
        distanceOnSegment = 0.0f;
        nextStalledCull = Mathf::Infinity;
        ApplySurfacePose();
        return true;
    }
    return false;
}

}  // namespace rl
