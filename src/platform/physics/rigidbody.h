#pragma once
// A body moved by the physics step (dynamic) or by code (kinematic). Its colliders are the
// colliders on its object and below it that have no body of their own.
#include "platform/core/object.h"
#include "platform/physics/proxy_slot.h"

namespace rl {

namespace detail { struct BodyProxy; }

enum class ForceMode { Force, Impulse, Acceleration, VelocityChange };
enum class RigidbodyInterpolation { None, Interpolate, Extrapolate };
enum class CollisionDetectionMode { Discrete, Continuous, ContinuousDynamic, ContinuousSpeculative };

// Freezes motion along or about world axes.
enum class RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 1 << 1,
    FreezePositionY = 1 << 2,
    FreezePositionZ = 1 << 3,
    FreezeRotationX = 1 << 4,
    FreezeRotationY = 1 << 5,
    FreezeRotationZ = 1 << 6,
    FreezePosition = (1 << 1) | (1 << 2) | (1 << 3),
    FreezeRotation = (1 << 4) | (1 << 5) | (1 << 6),
    FreezeAll = FreezePosition | FreezeRotation,
};
inline RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
inline bool HasConstraint(RigidbodyConstraints set, RigidbodyConstraints c) {
    return (static_cast<int>(set) & static_cast<int>(c)) == static_cast<int>(c);
}

class Rigidbody final : public Component {
public:
    // Handles to the physics body are never copied: a clone makes its own when enabled.
    Rigidbody() = default;
    Rigidbody(const Rigidbody&) = default;
    ~Rigidbody() override;
    bool WantsFrameCallbacks() const override { return false; }

    // Tunables; changes take effect at the next physics step.
    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    float maxAngularVelocity = 50.0f;  // radians per second
    bool useGravity = true;
    bool isKinematic = false;
    RigidbodyInterpolation interpolation = RigidbodyInterpolation::None;
    CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;

    Vector3 velocity() const { return velocity_; }
    void SetVelocity(const Vector3& v);
    Vector3 angularVelocity() const { return angularVelocity_; }  // radians per second, world axes
    void SetAngularVelocity(const Vector3& w);
    // Velocity of the body at a world point (linear plus the spin about the pivot).
    Vector3 GetPointVelocity(const Vector3& worldPoint) const;

    // The body's pose as the physics step sees it (its object's transform follows after a step).
    Vector3 position() const;
    Quaternion rotation() const;
    void SetPosition(const Vector3& p);     // teleports
    void SetRotation(const Quaternion& q);  // teleports
    // Kinematic bodies travel to the pose during the next step, pushing what they meet;
    // dynamic bodies are placed there.
    void MovePosition(const Vector3& p);
    void MoveRotation(const Quaternion& q);

    // Forces act during the next physics step, then are cleared.
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vector3& force, const Vector3& worldPosition, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    // A push away from `explosionPosition`, fading linearly to nothing at `radius`.
    void AddExplosionForce(float explosionForce, const Vector3& explosionPosition, float radius,
                           float upwardsModifier = 0.0f, ForceMode mode = ForceMode::Force);

    void Sleep();
    void WakeUp();
    bool IsSleeping() const { return sleeping_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // For the world: is the body in the simulation right now.
    bool registered() const { return proxy_.p != nullptr; }

private:
    friend class PhysicsWorld;
    friend struct detail::BodyProxy;
    detail::ProxySlot<detail::BodyProxy> proxy_;

    Vector3 position_{0.0f};
    Quaternion rotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 velocity_{0.0f};
    Vector3 angularVelocity_{0.0f};
    // Accumulated until the next step: force (N), torque (N m) and angular acceleration (rad/s^2).
    Vector3 force_{0.0f};
    Vector3 torque_{0.0f};
    Vector3 angularAcceleration_{0.0f};
    Vector3 moveTarget_{0.0f};
    Quaternion moveRotationTarget_{1.0f, 0.0f, 0.0f, 0.0f};
    bool hasMoveTarget_ = false;
    bool hasMoveRotationTarget_ = false;
    bool poseDirty_ = false;
    bool sleeping_ = false;
    bool sleepRequest_ = false;
    bool wakeRequest_ = false;
};

}  // namespace rl
