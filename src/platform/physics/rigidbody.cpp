/*
 * Buffers what game code asks of a body between physics steps. Velocity, pose, force and sleep
 * calls change only fields here, with flags marking what is pending for the world. Registration,
 * which follows enable and disable, decides where the pose lives: a registered body answers from
 * its cached pose, an unregistered one reads and writes its transform directly. Forces are dropped
 * while the body is kinematic or unregistered.
 */
#include "platform/physics/rigidbody.h"

#include "platform/core/time.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/physics/physics_world.h"

namespace rl {

namespace {
// Every mode as a force over one physics step.
Vector3 AsForce(const Vector3& f, ForceMode mode, float mass) {
    float dt = Time::fixedDeltaTime();
    switch (mode) {
        case ForceMode::Impulse: return f / dt;
        case ForceMode::Acceleration: return f * mass;
        // With mass 2, a step of 0.02 s and a change of 3 m/s this gives 300 N, which over that
        // step adds 3 m/s again.
        case ForceMode::VelocityChange: return f * (mass / dt);
        case ForceMode::Force:
        default: return f;
    }
}
// One NaN or infinity stored in a field would spread through every later sum, so callers drop such
// input and keep the old value.
bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

Rigidbody::~Rigidbody() {
    // No world while the app shuts down after the physics module: nothing to leave then.
    if (proxy_.p)
        if (PhysicsWorld* w = PhysicsWorld::Current()) w->Unregister(this);
}

void Rigidbody::Awake() {
    // Seeds the cached pose, since position() and rotation() stop reading the transform once the
    // body is registered.
    position_ = transform()->position();
    rotation_ = transform()->rotation();
}

void Rigidbody::OnEnable() { PhysicsWorld::Get().Register(this); }

void Rigidbody::OnDisable() {
    // Disabling must not make a world; with none there is nothing to leave.
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->Unregister(this);
}

void Rigidbody::SetVelocity(const Vector3& v) {
    if (!Finite(v) || isKinematic) return;
    velocity_ = v;
    wakeRequest_ = true;
}

void Rigidbody::SetAngularVelocity(const Vector3& w) {
    if (!Finite(w) || isKinematic) return;
    angularVelocity_ = w;
    wakeRequest_ = true;
}

Vector3 Rigidbody::GetPointVelocity(const Vector3& worldPoint) const {
    return velocity_ + glm::cross(angularVelocity_, worldPoint - position());
}

Vector3 Rigidbody::position() const { return registered() ? position_ : transform()->position(); }
Quaternion Rigidbody::rotation() const { return registered() ? rotation_ : transform()->rotation(); }

void Rigidbody::SetPosition(const Vector3& p) {
    if (!Finite(p)) return;
    if (!registered()) {
        transform()->SetPosition(p);
        return;
    }
    position_ = p;
    poseDirty_ = true;
    // A teleport cancels a pending MovePosition, which would otherwise still pull the body to the
    // old target.
    hasMoveTarget_ = false;
}

void Rigidbody::SetRotation(const Quaternion& q) {
    if (!registered()) {
        transform()->SetRotation(q);
        return;
    }
    rotation_ = glm::normalize(q);
    poseDirty_ = true;
    hasMoveRotationTarget_ = false;
}

void Rigidbody::MovePosition(const Vector3& p) {
    if (!Finite(p)) return;
    moveTarget_ = p;
    hasMoveTarget_ = true;
}

void Rigidbody::MoveRotation(const Quaternion& q) {
    moveRotationTarget_ = glm::normalize(q);
    hasMoveRotationTarget_ = true;
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (isKinematic || !registered() || !Finite(force)) return;
    force_ += AsForce(force, mode, mass);
}

void Rigidbody::AddRelativeForce(const Vector3& force, ForceMode mode) { AddForce(rotation() * force, mode); }

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& worldPosition, ForceMode mode) {
    if (isKinematic || !registered() || !Finite(force) || !Finite(worldPosition)) return;
    Vector3 f = AsForce(force, mode, mass);
    force_ += f;
    // The lever arm runs from the body's pivot, so a force through the pivot adds no torque.
    torque_ += glm::cross(worldPosition - position_, f);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    if (isKinematic || !registered() || !Finite(torque)) return;
    float dt = Time::fixedDeltaTime();
    switch (mode) {
        case ForceMode::Force: torque_ += torque; break;
        case ForceMode::Impulse: torque_ += torque / dt; break;
        // Kept apart from torque_ because turning it into a torque needs the body's inertia, which
        // is not held here.
        case ForceMode::Acceleration: angularAcceleration_ += torque; break;
        case ForceMode::VelocityChange: angularAcceleration_ += torque / dt; break;
    }
}

void Rigidbody::AddExplosionForce(float explosionForce, const Vector3& explosionPosition, float radius,
                                  float upwardsModifier, ForceMode mode) {
    // Lowering the origin tilts the push upwards; distance and falloff are measured from the
    // lowered point too.
    Vector3 from = explosionPosition - Vector3(0.0f, upwardsModifier, 0.0f);
    Vector3 d = position() - from;
    float dist = glm::length(d);
    if (radius > 0.0f && dist > radius) return;
    // At distance 4 with radius 10 the push keeps 0.6 of its force; a radius of zero or less means
    // full force at any distance.
    float falloff = radius > 0.0f ? 1.0f - dist / radius : 1.0f;
    // A body right at the origin has no direction to normalize, so it is pushed straight up.
    Vector3 dir = dist > 1e-6f ? d / dist : Vector3(0.0f, 1.0f, 0.0f);
    AddForce(dir * (explosionForce * falloff), mode);
}

void Rigidbody::Sleep() {
    sleepRequest_ = true;
    // Sleep and WakeUp clear each other's request, so the last call before a step wins, and
    // IsSleeping() reflects it at once.
    wakeRequest_ = false;
    sleeping_ = true;
}

void Rigidbody::WakeUp() {
    wakeRequest_ = true;
    sleepRequest_ = false;
    sleeping_ = false;
}

}  // namespace rl
