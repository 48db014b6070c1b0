/*
 * Answers ray, sweep and overlap queries on the physics world, casts rays at a single mesh, and
 * holds the calls that change global physics settings. A world query checks its input, turns the
 * layer mask and trigger choice into a QueryFilter, gets the world through World() and hands over
 * to RayClosest, RayAll, Overlap or Sweep, which write into the caller's buffer. The ray and sweep
 * callbacks, the query box and sphere and the small hit buffers are reused from call to call, so
 * queries must not run inside one another or on two threads at once.
 */
#include "platform/physics/physics.h"

#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics_world_impl.h"

namespace rl {

using namespace detail;

namespace {

// Rays and sweeps report each collider once, at its nearest hit; `count` grows up to `cap`.
// When the buffer is full, a nearer hit replaces the farthest kept one.
void KeepHit(RaycastHit* out, int cap, int& count, const RaycastHit& h) {
    // One collider can be reported several times, for instance once per mesh triangle, but takes
    // only one slot.
    for (int i = 0; i < count; ++i)
        if (out[i].collider == h.collider) {
            if (h.distance < out[i].distance) out[i] = h;
            return;
        }
    if (count < cap) {
        out[count++] = h;
        return;
    }
    int far = 0;
    for (int i = 1; i < count; ++i)
        if (out[i].distance > out[far].distance) far = i;
    // With room for 2, hits at 5 and 9 and a new one at 3, the 9 is replaced and the buffer holds
    // 5 and 3, so callers still have to sort. The count test covers a buffer with no room at all.
    if (count > 0 && h.distance < out[far].distance) out[far] = h;
}

// `count` is the end index, not a length: entries before `from` stay where they are.
void SortByDistance(RaycastHit* out, int from, int count) {
    std::sort(out + from, out + count, [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
}

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool HitsTriggers(QueryTriggerInteraction q) {
    if (q == QueryTriggerInteraction::UseGlobal) return GetSettings().queriesHitTriggers;
    return q == QueryTriggerInteraction::Collide;
}

QueryFilter MakeFilter(int mask, QueryTriggerInteraction q) {
    QueryFilter f;
    f.mask = mask;
    f.hitTriggers = HitsTriggers(q);
    return f;
}

// Direction made unit length and distance clamped; false for a degenerate query.
bool PrepareCast(const Vector3& origin, const Vector3& direction, float& maxDistance, Vector3& dir) {
    if (!Finite(origin) || !Finite(direction)) return false;
    float len = glm::length(direction);
    // The comparisons are written negated so that NaN fails them too and the query is refused.
    if (!(len > 1e-8f) || !(maxDistance >= 0.0f)) return false;
    dir = direction / len;
    // An infinite distance ends up here as well; the end point of the cast is computed from it and
    // has to be finite.
    if (!(maxDistance <= Physics::kMaxQueryDistance)) maxDistance = Physics::kMaxQueryDistance;
    return true;
}

// Works in two modes. Without a buffer it shrinks the closest fraction at each nearer hit, which
// lets Bullet drop whatever lies beyond. With a buffer the fraction stays at 1, so hits along the
// whole ray keep coming in.
struct RayCallback final : btCollisionWorld::RayResultCallback {
    const PhysicsWorld::Impl* impl = nullptr;
    const QueryFilter* filter = nullptr;
    Vector3 from{0.0f}, dir{0.0f};
    float length = 0.0f;
    RaycastHit* out = nullptr;  // all hits; nullptr for the closest only
    int cap = 0;
    int count = 0;
    RaycastHit closest;

    void Reset() {
        // The object is reused, so a fraction shrunk by the previous ray has to go back to 1, or
        // farther hits would be missed.
        m_closestHitFraction = 1.0f;
        m_collisionObject = nullptr;
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;  // mesh faces are hit from their front only
        count = 0;
        closest = RaycastHit{};
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        // Turns away whole objects before their shapes are tested. The collider actually hit is
        // checked again in addSingleResult, because one body can carry several.
        return impl->AcceptStandalone(static_cast<const btCollisionObject*>(proxy->m_clientObject), *filter);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const btCollisionObject* o = r.m_collisionObject;
        int child = -1, tri = -1;
        if (r.m_localShapeInfo) {
            // The same field has two meanings: for a body it is the index of the child collider,
            // for other objects the index of the mesh triangle.
            if (o->getUserIndex() == kUserBody) child = r.m_localShapeInfo->m_triangleIndex;
            else tri = r.m_localShapeInfo->m_triangleIndex;
        }
        ColliderProxy* p = impl->ColliderFor(o, child);
        // Handing back the unchanged fraction lets the ray carry on as if this collider were not
        // there.
        if (!p || !impl->AcceptCollider(p, *filter)) return m_closestHitFraction;
        RaycastHit h;
        h.distance = r.m_hitFraction * length;
        h.point = from + dir * h.distance;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        h.normal = SafeNormalize(FromBt(n));
        h.collider = p->collider;
        h.triangleIndex = p->collider->kind() == ColliderKind::Mesh ? tri : -1;
        if (!out) {
            // On equal fractions the collider reported later wins.
            if (r.m_hitFraction <= m_closestHitFraction) {
                m_closestHitFraction = r.m_hitFraction;
                m_collisionObject = o;
                closest = h;
            }
            return m_closestHitFraction;
        }
        m_collisionObject = o;
        KeepHit(out, cap, count, h);
        return m_closestHitFraction;  // keep going: every collider on the line
    }
};

struct SweepCallback final : btCollisionWorld::ConvexResultCallback {
    const PhysicsWorld::Impl* impl = nullptr;
    const QueryFilter* filter = nullptr;
    float length = 0.0f;
    RaycastHit* out = nullptr;
    int cap = 0;
    int count = 0;
    int skipFrom = 0, skipTo = 0;  // colliders already reported as overlapping at the start

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return impl->AcceptStandalone(static_cast<const btCollisionObject*>(proxy->m_clientObject), *filter);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const btCollisionObject* o = r.m_hitCollisionObject;
        // As with rays, a body reports the index of the child collider that was hit.
        int child = (o->getUserIndex() == kUserBody && r.m_localShapeInfo) ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderProxy* p = impl->ColliderFor(o, child);
        if (!p || !impl->AcceptCollider(p, *filter)) return m_closestHitFraction;
        for (int i = skipFrom; i < skipTo; ++i)
            if (out[i].collider == p->collider) return m_closestHitFraction;
        RaycastHit h;
        h.distance = r.m_hitFraction * length;
        // In spite of the field's name this is already a world position, while the normal may
        // still need turning into world space.
        h.point = FromBt(r.m_hitPointLocal);
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        h.normal = SafeNormalize(FromBt(n));
        h.collider = p->collider;
        if (p->collider->kind() == ColliderKind::Mesh && r.m_localShapeInfo) h.triangleIndex = r.m_localShapeInfo->m_triangleIndex;
        // Hits are kept after the start overlaps; KeepHit works on that tail of the buffer.
        int tail = count - skipTo;
        // With 2 start overlaps and a buffer of 8, KeepHit sees 6 slots beginning at out[2], so a
        // swept hit can't push out an overlap.
        KeepHit(out + skipTo, cap - skipTo, tail, h);
        count = skipTo + tail;
        return m_closestHitFraction;
    }
};

PhysicsWorld::Impl& World() {
    PhysicsWorld::Impl& w = PhysicsWorld::Get().impl();
    // Brings the world's structure up to date before a query walks its lists.
    w.EnsureStructure();
    return w;
}

// Sizes the world's shared query box. Bullet keeps a box's margin inside its dimensions,
// so a thin box gets a thinner margin.
btBoxShape& SizedQueryBox(PhysicsWorld::Impl& w, const Vector3& halfExtents) {
    // Negative sizes count as positive, and a flat box keeps a little thickness.
    Vector3 h = glm::max(glm::abs(halfExtents), Vector3(1e-4f));
    // Half extents of 1, 0.02 and 1 give a margin of 0.01 and inner dimensions of 0.99, 0.01 and
    // 0.99, which add up to the requested box again.
    float margin = std::min(0.04f, 0.5f * std::min(h.x, std::min(h.y, h.z)));
    // The margin goes first, because Bullet's setMargin adjusts the inner dimensions, which the
    // next line then overwrites.
    w.queryBox->setMargin(margin);
    w.queryBox->setImplicitShapeDimensions(ToBt(h) - btVector3(margin, margin, margin));
    return *w.queryBox;
}

// The nearest of n hits; start overlaps (distance 0) win.
bool Nearest(const RaycastHit* hits, int n, RaycastHit& hit) {
    // `hit` is left untouched when there is nothing to report.
    if (n <= 0) return false;
    hit = hits[0];
    for (int i = 1; i < n; ++i)
        if (hits[i].distance < hit.distance) hit = hits[i];
    return true;
}

}  // namespace

// ---- Impl queries ----

namespace {
// One callback object for every ray query: queries never nest, and it keeps them off the heap.
RayCallback& CastRay(PhysicsWorld::Impl& impl, const Vector3& from, const Vector3& dir, float length,
                     const QueryFilter& f, RaycastHit* out, int cap) {
    static RayCallback cb;
    cb.Reset();
    cb.impl = &impl;
    // Points at the caller's filter, so it is good only during this cast. The results in the
    // returned object last until the next ray.
    cb.filter = &f;
    cb.from = from;
    cb.dir = dir;
    cb.length = length;
    cb.out = out;
    cb.cap = cap;
    impl.world->rayTest(ToBt(from), ToBt(from + dir * length), cb);
    return cb;
}
}  // namespace

bool PhysicsWorld::Impl::RayClosest(const Vector3& from, const Vector3& dir, float length, const QueryFilter& f,
                                    RaycastHit& hit) {
    RayCallback& cb = CastRay(*this, from, dir, length, f, nullptr, 0);
    // A miss leaves the caller's `hit` as it was.
    if (!cb.closest.collider) return false;
    hit = cb.closest;
    return true;
}

int PhysicsWorld::Impl::RayAll(const Vector3& from, const Vector3& dir, float length, const QueryFilter& f,
                               RaycastHit* out, int cap) {
    RayCallback& cb = CastRay(*this, from, dir, length, f, out, cap);
    // KeepHit leaves the hits in no particular order, so they are sorted here, nearest first.
    SortByDistance(out, 0, cb.count);
    return cb.count;
}

namespace {

// Whether two convex shapes touch or overlap (GJK/EPA on the stack: no heap, no cached pairs).
bool ConvexOverlap(const btConvexShape* a, const btTransform& ta, const btConvexShape* b, const btTransform& tb) {
    struct Result final : btDiscreteCollisionDetectorInterface::Result {
        bool hit = false;
        void setShapeIdentifiersA(int, int) override {}
        void setShapeIdentifiersB(int, int) override {}
        void addContactPoint(const btVector3&, const btVector3&, btScalar depth) override {
            // The detector also reports the closest points of shapes that are apart, with a
            // positive distance, so a report alone is no hit. The small allowance makes shapes
            // that just touch count.
            if (depth <= 1e-4f) hit = true;
        }
    } result;
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver epa;
    btGjkPairDetector gjk(a, b, &simplex, &epa);
    btGjkPairDetector::ClosestPointInput in;
    in.m_transformA = ta;
    in.m_transformB = tb;
    gjk.getClosestPoints(in, result, nullptr);
    return result.hit;
}

// The query shape against the triangles of a mesh that fall in its box.
struct TriangleOverlap final : btTriangleCallback {
    const btConvexShape* query = nullptr;
    btTransform queryInMesh;
    bool hit = false;
    void processTriangle(btVector3* tri, int, int) override {
        // The tree walk can't be stopped from here, so once there is a hit the remaining triangles
        // are passed over without a test.
        if (hit) return;
        btTriangleShape t(tri[0], tri[1], tri[2]);
        t.setMargin(0.0f);
        hit = ConvexOverlap(query, queryInMesh, &t, btTransform::getIdentity());
    }
};

}  // namespace

int PhysicsWorld::Impl::Overlap(const btCollisionShape& shape, const Vector3& center, const Quaternion& rot,
                                const QueryFilter& f, Collider** out, int cap) {
    // The shape must be convex even though the parameter type doesn't say so; the box and sphere
    // queries both pass one that is.
    const auto* query = static_cast<const btConvexShape*>(&shape);
    btTransform tq = ToBt(center, rot);
    btVector3 qmin, qmax;
    shape.getAabb(tq, qmin, qmax);
    int count = 0;
    auto add = [&](Collider* c) {
        for (int i = 0; i < count; ++i)
            if (out[i] == c) return;
        if (count < cap) out[count++] = c;
    };
    auto boxesMeet = [&](const btCollisionObject* o) {
        const btBroadphaseProxy* h = o->getBroadphaseHandle();
        // A cheap box test ahead of the exact one. An object without a broadphase handle can't be
        // found.
        return h && TestAabbAgainstAabb2(qmin, qmax, h->m_aabbMin, h->m_aabbMax);
    };
    // Our own lists rather than a broadphase query: Bullet's box query builds a stack on the heap.
    for (auto& up : colliders) {
        // Stops as soon as the buffer is full, so the results are the first matches in list order,
        // not the nearest ones.
        if (count >= cap) break;
        ColliderProxy* p = up.get();
        if (!p->object || !p->valid || !AcceptCollider(p, f) || !boxesMeet(p->object)) continue;
        const btTransform& to = p->object->getWorldTransform();
        if (p->mesh) {
            TriangleOverlap cb;
            cb.query = query;
            // The query is moved into the mesh's space instead of moving every triangle out. Scale
            // is already baked into the tree's vertices, so position and rotation are all that
            // differ.
            cb.queryInMesh = to.inverse() * tq;
            btVector3 lmin, lmax;
            shape.getAabb(cb.queryInMesh, lmin, lmax);
            p->mesh->shape()->processAllTriangles(&cb, lmin, lmax);
            if (cb.hit) add(p->collider);
        } else if (p->shape->isConvex() &&
                   ConvexOverlap(query, tq, static_cast<const btConvexShape*>(p->shape), to)) {
            add(p->collider);
        }
    }
    for (auto& ub : bodies) {
        if (count >= cap) break;
        BodyProxy* b = ub.get();
        // Colliders that belong to a body have their poses in the body's frame, so they are
        // reached through the body, and one box test can rule them all out.
        if (b == f.exclude || b->children.empty() || !b->inWorld || !boxesMeet(b->body.get())) continue;
        const btTransform& tb = b->body->getWorldTransform();
        for (ColliderProxy* c : b->children) {
            if (!AcceptCollider(c, f) || !c->shape->isConvex()) continue;
            // The body's pose times the child's local pose places the child in the world.
            if (ConvexOverlap(query, tq, static_cast<const btConvexShape*>(c->shape), tb * c->local)) add(c->collider);
        }
    }
    return count;
}

int PhysicsWorld::Impl::Sweep(const btConvexShape& shape, const Vector3& center, const Quaternion& rot,
                              const Vector3& dir, float length, const QueryFilter& f, RaycastHit* out, int cap) {
    // What the shape already overlaps where it starts.
    static Collider* starting[64];
    // Overlaps at the start go in front of the swept hits, at most 64 of them, and are later
    // skipped by the callback so that no collider appears twice.
    int n = Overlap(shape, center, rot, f, starting, std::min(cap, 64));
    for (int i = 0; i < n; ++i) {
        out[i] = RaycastHit{};
        out[i].collider = starting[i];
        out[i].distance = 0.0f;
        // A start overlap has no contact point: the point is left at zero and the normal simply
        // faces back along the sweep.
        out[i].point = Vector3(0.0f);
        out[i].normal = -dir;
    }
    // Past this line at least one slot is free behind the overlaps, and the two ends of the sweep
    // differ.
    if (n >= cap || length <= 0.0f) return n;
    static SweepCallback cb;
    // The callback is reused, so each field it reads is set again here. The fraction never shrinks
    // during a sweep, as hits along the whole path are wanted.
    cb.m_closestHitFraction = 1.0f;
    cb.impl = this;
    cb.filter = &f;
    cb.length = length;
    cb.out = out;
    cb.cap = cap;
    cb.count = n;
    cb.skipFrom = 0;
    cb.skipTo = n;
    btTransform a = ToBt(center, rot), b = ToBt(center + dir * length, rot);
    world->convexSweepTest(&shape, a, b, cb, 0.0f);
    // Only the part behind the overlaps is sorted; those are at distance 0 and already first.
    SortByDistance(out, n, cb.count);
    return cb.count;
}

// ---- Physics ----

Vector3 Physics::gravity() { return GetSettings().gravity; }
void Physics::SetGravity(const Vector3& g) {
    // A NaN or infinite gravity is refused, keeping the setting usable by the simulation.
    if (!Finite(g)) {
        Log::Warning("Physics: gravity must be finite; kept the old value");
        return;
    }
    GetSettings().gravity = g;
}
bool Physics::queriesHitTriggers() { return GetSettings().queriesHitTriggers; }
void Physics::SetQueriesHitTriggers(bool hit) { GetSettings().queriesHitTriggers = hit; }

// The direction may have any length above the tiny limit in PrepareCast; maxDistance is in world
// units either way. When this returns false, `hit` is unchanged.
bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction qti) {
    Vector3 dir;
    if (!PrepareCast(origin, direction, maxDistance, dir)) return false;
    QueryFilter f = MakeFilter(layerMask, qti);
    return World().RayClosest(origin, dir, maxDistance, f, hit);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask, QueryTriggerInteraction qti) {
    return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, qti);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction qti) {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, layerMask, qti);
}

int Physics::RaycastNonAlloc(const Vector3& origin, const Vector3& direction, RaycastHit* results, int capacity,
                             float maxDistance, int layerMask, QueryTriggerInteraction qti) {
    Vector3 dir;
    // Input is checked before the world is fetched, so a bad query returns 0 without touching it.
    if (!results || capacity <= 0 || !PrepareCast(origin, direction, maxDistance, dir)) return 0;
    QueryFilter f = MakeFilter(layerMask, qti);
    return World().RayAll(origin, dir, maxDistance, f, results, capacity);
}

int Physics::RaycastNonAlloc(const Ray& ray, RaycastHit* results, int capacity, float maxDistance, int layerMask,
                             QueryTriggerInteraction qti) {
    return RaycastNonAlloc(ray.origin, ray.direction, results, capacity, maxDistance, layerMask, qti);
}

int Physics::BoxCastNonAlloc(const Vector3& center, const Vector3& halfExtents, const Vector3& direction,
                             RaycastHit* results, int capacity, const Quaternion& orientation, float maxDistance,
                             int layerMask, QueryTriggerInteraction qti) {
    Vector3 dir;
    if (!results || capacity <= 0 || !PrepareCast(center, direction, maxDistance, dir) || !Finite(halfExtents)) return 0;
    PhysicsWorld::Impl& w = World();
    QueryFilter f = MakeFilter(layerMask, qti);
    // The orientation is made unit length because a quaternion of another length would not be a
    // pure rotation.
    return w.Sweep(SizedQueryBox(w, halfExtents), center, glm::normalize(orientation), dir, maxDistance, f, results, capacity);
}

bool Physics::BoxCast(const Vector3& center, const Vector3& halfExtents, const Vector3& direction, RaycastHit& hit,
                      const Quaternion& orientation, float maxDistance, int layerMask, QueryTriggerInteraction qti) {
    // Sixteen slots are enough to find the nearest hit however many colliders lie on the path,
    // because a full buffer still swaps its farthest hit for a nearer one.
    static RaycastHit buf[16];
    int n = BoxCastNonAlloc(center, halfExtents, direction, buf, 16, orientation, maxDistance, layerMask, qti);
    return Nearest(buf, n, hit);
}

int Physics::SphereCastNonAlloc(const Vector3& origin, float radius, const Vector3& direction, RaycastHit* results,
                                int capacity, float maxDistance, int layerMask, QueryTriggerInteraction qti) {
    Vector3 dir;
    if (!results || capacity <= 0 || !PrepareCast(origin, direction, maxDistance, dir) || !std::isfinite(radius)) return 0;
    PhysicsWorld::Impl& w = World();
    // A negative radius counts as positive, and zero becomes a tiny sphere. The shared sphere is
    // resized by each query that uses it, so its size must be set right before use.
    w.querySphere->setUnscaledRadius(std::max(std::fabs(radius), 1e-4f));
    QueryFilter f = MakeFilter(layerMask, qti);
    return w.Sweep(*w.querySphere, origin, IdentityRotation(), dir, maxDistance, f, results, capacity);
}

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance, int layerMask, QueryTriggerInteraction qti) {
    static RaycastHit buf[16];
    int n = SphereCastNonAlloc(origin, radius, direction, buf, 16, maxDistance, layerMask, qti);
    return Nearest(buf, n, hit);
}

// Returns how many colliders were written, in no order of distance. If that equals the capacity,
// there may be more.
int Physics::OverlapSphereNonAlloc(const Vector3& position, float radius, Collider** results, int capacity,
                                   int layerMask, QueryTriggerInteraction qti) {
    if (!results || capacity <= 0 || !Finite(position) || !std::isfinite(radius)) return 0;
    PhysicsWorld::Impl& w = World();
    w.querySphere->setUnscaledRadius(std::max(std::fabs(radius), 1e-4f));
    QueryFilter f = MakeFilter(layerMask, qti);
    return w.Overlap(*w.querySphere, position, IdentityRotation(), f, results, capacity);
}

int Physics::OverlapBoxNonAlloc(const Vector3& center, const Vector3& halfExtents, Collider** results, int capacity,
                                const Quaternion& orientation, int layerMask, QueryTriggerInteraction qti) {
    if (!results || capacity <= 0 || !Finite(center) || !Finite(halfExtents)) return 0;
    PhysicsWorld::Impl& w = World();
    QueryFilter f = MakeFilter(layerMask, qti);
    return w.Overlap(SizedQueryBox(w, halfExtents), center, glm::normalize(orientation), f, results, capacity);
}

Vector3 Physics::ClosestPoint(const Vector3& point, const Collider* collider, const Vector3& position,
                              const Quaternion& rotation) {
    if (!collider) return point;
    return collider->ClosestPoint(point, position, rotation);
}

void Physics::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
    if (!a || !b || a == b) return;
    PhysicsWorld::Impl& w = PhysicsWorld::Get().impl();
    uint64_t ia = a->InstanceId(), ib = b->InstanceId();
    // The smaller id goes first, so ids 7 and 3 give the pair 3, 7 in whichever order the
    // colliders are passed.
    PairKey k{std::min(ia, ib), std::max(ia, ib)};
    if (ignore) w.ignoredPairs.insert(k);
    else w.ignoredPairs.erase(k);
}

bool Physics::GetIgnoreCollision(const Collider* a, const Collider* b) {
    if (!a || !b) return false;
    PhysicsWorld* world = PhysicsWorld::Current();
    // Without a world there are no stored pairs, and asking should not be the reason to make one.
    if (!world) return false;
    uint64_t ia = a->InstanceId(), ib = b->InstanceId();
    return world->impl().ignoredPairs.count(PairKey{std::min(ia, ib), std::max(ia, ib)}) > 0;
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    // The numbers are used both as array indices and as shift counts on 32 bits, so anything
    // outside 0 to 31 has to stop here.
    if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) {
        Log::Warning("Physics: layers must be 0 to 31");
        return;
    }
    Settings& s = GetSettings();
    uint32_t b1 = 1u << layer1, b2 = 1u << layer2;
    if (ignore) {
        // Both layers record the other: ignoring 3 and 5 sets bit 5 in entry 3 and bit 3 in entry
        // 5. GetIgnoreLayerCollision relies on this and reads just one side.
        s.ignoreLayers[layer1] |= b2;
        s.ignoreLayers[layer2] |= b1;
    } else {
        s.ignoreLayers[layer1] &= ~b2;
        s.ignoreLayers[layer2] &= ~b1;
    }
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) return false;
    return (GetSettings().ignoreLayers[layer1] & (1u << layer2)) != 0;
}

int Physics::GetLayerCollisionMask(int layer) {
    if (layer < 0 || layer > 31) return 0;
    // The stored bits are the ignored layers, so the mask of colliding ones is their complement:
    // with only layer 0 ignored it is -2, every bit but the lowest.
    return static_cast<int>(~GetSettings().ignoreLayers[layer]);
}

namespace {

// The ray from `o` along `d` (the whole segment is f in 0..1) against triangle `t` of a mesh:
// Moller-Trumbore, both faces. On a hit nearer than `best` (or as near, from a triangle listed
// earlier) it becomes the best.
struct MeshRay {
    Vector3 o{0.0f}, d{0.0f};
    // Valid hits lie in 0 to 1, so a start value of 2 loses to the first hit and, if it is still
    // there at the end, means a miss.
    float best = 2.0f;
    size_t bestTriangle = 0;
    Vector3 bestNormal{0.0f};

    void Test(const std::vector<Vector3>& v, const std::vector<uint32_t>& tri, size_t t) {
        const size_t i = t * 3;
        if (i + 2 >= tri.size() || tri[i] >= v.size() || tri[i + 1] >= v.size() || tri[i + 2] >= v.size()) return;
        const Vector3& a = v[tri[i]];
        const Vector3& b = v[tri[i + 1]];
        const Vector3& c = v[tri[i + 2]];
        const Vector3 e1 = b - a, e2 = c - a;
        const Vector3 p = glm::cross(d, e2);
        const float det = glm::dot(e1, p);
        // A value near zero means the ray runs along the triangle's plane or the triangle has no
        // area. The sign isn't tested, which is why both faces count.
        if (std::fabs(det) < 1e-12f) return;
        const float inv = 1.0f / det;
        const Vector3 s = o - a;
        const float u = glm::dot(s, p) * inv;
        // A little slack on the edges: things stand on the grid's own vertices, where the ray
        // meets several triangles exactly on their borders.
        constexpr float kEdge = 1e-4f;
        // u and w are the weights of corners b and c at the hit. A ray through corner a should
        // give 0 for both, and rounding to -0.00003 still passes.
        if (u < -kEdge || u > 1.0f + kEdge) return;
        const Vector3 q = glm::cross(s, e1);
        const float w = glm::dot(d, q) * inv;
        if (w < -kEdge || u + w > 1.0f + kEdge) return;
        const float f = glm::dot(e2, q) * inv;
        // The tie rule makes the result independent of the order in which the tree lists its
        // triangles.
        if (f < 0.0f || f > 1.0f || f > best || (f == best && t > bestTriangle)) return;
        best = f;
        bestTriangle = t;
        bestNormal = glm::cross(e1, e2);
    }
};

}  // namespace

bool MeshCollider::RaycastMesh(const Vector3& origin, const Vector3& direction, float length, Vector3& point,
                               Vector3& normal) const {
    // Length is counted in multiples of `direction`, which is not made unit length here: direction
    // (0, -2, 0) with length 5 reaches 10 units down.
    if (!sharedMesh || glm::dot(direction, direction) < 1e-12f || !(length > 0.0f)) return false;
    const Transform* t = transform();
    MeshRay ray;
    ray.o = t->InverseTransformPoint(origin);
    // Both ends are taken into the mesh's space, so the fraction along the segment means the same
    // there as in the world, whatever the scale.
    const Vector3 end = t->InverseTransformPoint(origin + direction * length);
    ray.d = end - ray.o;
    const Mesh& mesh = *sharedMesh;
    const auto& v = mesh.vertices();
    const auto& tri = mesh.triangles();
    const size_t triangles = tri.size() / 3;

    // The tree names the few triangles near the segment. Their boxes are widened well past the
    // edge slack and rounding, so every triangle the ray can hit is among them; testing all of
    // them gives the same answer as testing the whole mesh.
    constexpr int kCapacity = 1024;
    int near[kCapacity];
    // Stays -1 while there is no usable list from the tree; every triangle is tested then.
    int count = -1;
    const Vector3 scale = glm::abs(t->lossyScale());
    // A zero scale would flatten the tree and a non-finite one would spoil it, so both go to the
    // full test. The sum catches an infinity on any axis.
    if (scale.x > 0.0f && scale.y > 0.0f && scale.z > 0.0f && std::isfinite(scale.x + scale.y + scale.z)) {
        if (std::shared_ptr<detail::MeshShape> shape = PhysicsWorld::Get().impl().MeshShapeFor(sharedMesh, scale)) {
            const Vector3 size = mesh.bounds().size();
            // A mesh 200 units across gets 0.2001. The second term keeps some width for very small
            // meshes.
            const float margin = 1e-3f * std::max(size.x, std::max(size.y, size.z)) + 1e-4f;
            count = shape->TrianglesNear(glm::min(ray.o, end) - Vector3(margin), glm::max(ray.o, end) + Vector3(margin),
                                         near, kCapacity);
            // A cut list might lack the nearest triangle, so it is dropped altogether.
            if (count > kCapacity) count = -1;
        }
    }
    if (count < 0) {
        for (size_t i = 0; i < triangles; ++i) ray.Test(v, tri, i);
    } else {
        for (int i = 0; i < count; ++i) ray.Test(v, tri, static_cast<size_t>(near[i]));
    }
    // `point` and `normal` are written only on a hit.
    if (ray.best > 1.0f) return false;
    point = t->TransformPoint(ray.o + ray.d * ray.best);
    Vector3 n = SafeNormalize(t->TransformDirection(ray.bestNormal));
    // The face towards the ray's origin.
    if (glm::dot(n, direction) > 0.0f) n = -n;
    normal = n;
    return true;
}

void Physics::SyncTransforms() {
    PhysicsWorld::Impl& w = PhysicsWorld::Get().impl();
    w.EnsureStructure();
    // The queries above ask only for the structure step; this call also syncs the bodies and then
    // the colliders.
    w.SyncBodies(w.lastDt, true);
    w.SyncColliders(true);
}

void Physics::ResetSettings() {
    // Gravity, the trigger choice and the ignored layers all go back to their defaults. Pairs set
    // through IgnoreCollision are stored in the world and stay.
    GetSettings() = Settings{};
    LayerMask::ResetNames();
}

}  // namespace rl
