/*
 * Answers geometric questions about colliders and ties them to the physics world. Enabling
 * registers a collider, disabling or destroying it takes it out. World-space queries start in the
 * Collider base, which calls the shape's GetLocalBounds or ClosestPointLocal and converts the
 * result back. The two differ in scale: local bounds are unscaled and go through the full
 * transform, while closest-point code gets the scale as an argument and works in world units.
 */
#include "platform/physics/collider.h"

#include <algorithm>

#include "platform/core/transform.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/physics_world_impl.h"
#include "platform/physics/raycast_hit.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"

namespace rl {

namespace {

// Clamping t keeps the result between the ends: from (0,0,0) to (4,0,0), the point (6,1,0) gives t
// = 1.5, cut to 1, so the end b. A segment of zero length gives a instead of dividing by zero.
Vector3 ClosestOnSegment(const Vector3& p, const Vector3& a, const Vector3& b) {
    Vector3 ab = b - a;
    float len2 = glm::dot(ab, ab);
    float t = len2 > 0.0f ? Mathf::Clamp01(glm::dot(p - a, ab) / len2) : 0.0f;
    return a + ab * t;
}

// A point inside is its own closest point. That test also covers p equal to c, where the division
// by len would fail.
Vector3 ClosestOnSphere(const Vector3& p, const Vector3& c, float r) {
    Vector3 d = p - c;
    float len = glm::length(d);
    return len <= r ? p : c + d * (r / len);
}

// Closest point on triangle abc to p (Ericson, Real-Time Collision Detection 5.1.5).
Vector3 ClosestOnTriangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c) {
    // The tests go through corners and edges first, and what is left projects inside the face. For
    // a (0,0,0), b (4,0,0), c (0,4,0) and p (1,1,3), va is 128 and vb and vc are 64, so the
    // weights of b and c are 0.25 each and the result is (1,1,0).
    Vector3 ab = b - a, ac = c - a, ap = p - a;
    float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f) return a;
    Vector3 bp = p - b;
    float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3) return b;
    float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) return a + ab * (d1 / (d1 - d3));
    Vector3 cp = p - c;
    float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6) return c;
    float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) return a + ac * (d2 / (d2 - d6));
    float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    float denom = 1.0f / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

float MaxAbs(const Vector3& v) { return std::max(std::fabs(v.x), std::max(std::fabs(v.y), std::fabs(v.z))); }

}  // namespace

Collider::~Collider() {
    // No world while the app shuts down after the physics module: nothing to leave then.
    if (proxy_.p)
        if (PhysicsWorld* w = PhysicsWorld::Current()) w->Unregister(this);
}

void Collider::OnEnable() { PhysicsWorld::Get().Register(this); }

void Collider::OnDisable() {
    // Disabling must not make a world; with none there is nothing to leave.
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->Unregister(this);
}

Rigidbody* Collider::attachedRigidbody() const {
    if (proxy_.p) {
        // Pending structure changes are applied first so that the body is current. They can affect
        // the proxy, so proxy_.p is tested again before use.
        PhysicsWorld::Get().impl().EnsureStructure();
        if (proxy_.p) return proxy_.p->body ? proxy_.p->body->rb : nullptr;
    }
    if (!gameObject()) return nullptr;
    // Without a proxy the hierarchy is searched instead, from this object upwards; the nearest
    // Rigidbody wins.
    for (const Transform* t = transform(); t; t = t->parent())
        if (Rigidbody* rb = t->gameObject()->GetComponent<Rigidbody>()) return rb;
    return nullptr;
}

Bounds Collider::bounds() const {
    Bounds local;
    const Transform* t = transform();
    // With no shape to measure, the result is a zero-size box at the object's position, or at the
    // origin without a transform.
    if (!t || !GetLocalBounds(local)) return Bounds{t ? t->position() : Vector3(0.0f), Vector3(0.0f)};
    Vector3 mn(Mathf::Infinity), mx(-Mathf::Infinity);
    // Bits 0, 1 and 2 of i choose the sign for x, y and z, so i = 5 is (+x, -y, +z). The box is
    // around the turned corners: a unit cube turned 45 degrees about y measures about 1.414 in x
    // and z.
    for (int i = 0; i < 8; ++i) {
        Vector3 corner = local.center + Vector3((i & 1) ? local.extents.x : -local.extents.x,
                                                (i & 2) ? local.extents.y : -local.extents.y,
                                                (i & 4) ? local.extents.z : -local.extents.z);
        Vector3 w = t->TransformPoint(corner);
        mn = glm::min(mn, w);
        mx = glm::max(mx, w);
    }
    return Bounds::FromMinMax(mn, mx);
}

Vector3 Collider::ClosestPoint(const Vector3& worldPoint) const {
    const Transform* t = transform();
    if (!t) return worldPoint;
    return ClosestPoint(worldPoint, t->position(), t->rotation());
}

// Position and rotation come from the caller, so a pose the object is not in can be tested, but
// scale is still the object's own. Only position and rotation are undone: dividing by an uneven
// scale would distort distances and pick the wrong point.
Vector3 Collider::ClosestPoint(const Vector3& worldPoint, const Vector3& position, const Quaternion& rotation) const {
    const Transform* t = transform();
    Vector3 scale = t ? t->lossyScale() : Vector3(1.0f);
    Quaternion inv = glm::inverse(rotation);
    Vector3 local = inv * (worldPoint - position);
    return position + rotation * ClosestPointLocal(local, scale);
}

// ---- shapes ----

bool BoxCollider::GetLocalBounds(Bounds& out) const {
    out = Bounds{center, glm::abs(size) * 0.5f};
    return true;
}

Vector3 BoxCollider::ClosestPointLocal(const Vector3& p, const Vector3& scale) const {
    Vector3 c = center * scale;
    // The absolute value keeps the lower clamp limit below the upper one when size or scale is
    // negative. A point inside the box comes back unchanged.
    Vector3 h = glm::abs(size * scale) * 0.5f;
    return glm::clamp(p, c - h, c + h);
}

bool SphereCollider::GetLocalBounds(Bounds& out) const {
    out = Bounds{center, Vector3(std::fabs(radius))};
    return true;
}

// The largest axis scale sets the radius, so the shape stays a sphere under uneven scale: (1, -3,
// 2) triples it.
Vector3 SphereCollider::ClosestPointLocal(const Vector3& p, const Vector3& scale) const {
    return ClosestOnSphere(p, center * scale, std::fabs(radius) * MaxAbs(scale));
}

bool CapsuleCollider::GetLocalBounds(Bounds& out) const {
    float d = 2.0f * std::fabs(radius);
    Vector3 size(d);
    int axis = std::clamp(direction, 0, 2);
    // A height below the diameter counts as the diameter, which leaves a sphere.
    size[axis] = std::max(d, std::fabs(height));
    out = Bounds{center, size * 0.5f};
    return true;
}

Vector3 CapsuleCollider::ClosestPointLocal(const Vector3& p, const Vector3& scale) const {
    int axis = std::clamp(direction, 0, 2);
    Vector3 s = glm::abs(scale);
    // The radius follows the larger scale across the axis and the height follows the scale along
    // it. With radius 0.5, height 2, direction 1 and scale (1, 2, 3), r is 1.5 and half is 2 - 1.5
    // = 0.5. Half stops at 0, where the capsule is a sphere.
    float r = std::fabs(radius) * std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    float half = std::max(0.0f, std::fabs(height) * s[axis] * 0.5f - r);
    Vector3 c = center * scale;
    Vector3 dir(0.0f);
    dir[axis] = 1.0f;
    Vector3 onAxis = ClosestOnSegment(p, c - dir * half, c + dir * half);
    return ClosestOnSphere(p, onAxis, r);
}

bool MeshCollider::GetLocalBounds(Bounds& out) const {
    if (!sharedMesh || sharedMesh->vertices().empty()) return false;
    out = sharedMesh->bounds();
    return true;
}

// Tries every triangle, so the cost grows with the mesh. The result lies on the surface even for a
// point inside a closed mesh, unlike the solid shapes above. With no usable triangle p itself is
// returned.
Vector3 MeshCollider::ClosestPointLocal(const Vector3& p, const Vector3& scale) const {
    if (!sharedMesh) return p;
    const auto& v = sharedMesh->vertices();
    const auto& tri = sharedMesh->triangles();
    Vector3 best = p;
    float bestD = Mathf::Infinity;
    for (size_t i = 0; i + 2 < tri.size(); i += 3) {
        // Triangles with an index past the vertices are skipped rather than read out of range.
        if (tri[i] >= v.size() || tri[i + 1] >= v.size() || tri[i + 2] >= v.size()) continue;
        Vector3 q = ClosestOnTriangle(p, v[tri[i]] * scale, v[tri[i + 1]] * scale, v[tri[i + 2]] * scale);
        float d = glm::dot(q - p, q - p);
        if (d < bestD) {
            bestD = d;
            best = q;
        }
    }
    return best;
}

// ---- small value types ----

Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }

// Prefers the body's transform, so a hit on a child collider reports the object that moves as a
// whole.
Transform* RaycastHit::transform() const {
    if (!collider) return nullptr;
    if (Rigidbody* rb = collider->attachedRigidbody()) return rb->transform();
    return collider->transform();
}

Transform* Collision::transform() const {
    if (rigidbody) return rigidbody->transform();
    return collider ? collider->transform() : nullptr;
}

}  // namespace rl
