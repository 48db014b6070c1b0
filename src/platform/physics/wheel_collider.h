#pragma once
// A wheel on a spring: each physics step it casts a ray down its suspension, pushes its body up
// with the spring and damper, and grips the ground sideways and (with brake torque) lengthwise.
// It has no collision shape of its own; its body's other colliders meet the world as usual.
#include "platform/physics/collider.h"

namespace rl {

struct JointSpring {
    float spring = 35000.0f;      // N per metre of compression
    float damper = 4500.0f;       // N per metre per second
    float targetPosition = 0.5f;  // rest point along the travel: 0 fully extended, 1 fully compressed
};

// Grip of the tyre in one direction: the force limit is extremumValue x stiffness x load.
struct WheelFrictionCurve {
    float extremumSlip = 0.4f;
    float extremumValue = 1.0f;
    float asymptoteSlip = 0.8f;
    float asymptoteValue = 0.5f;
    float stiffness = 1.0f;
};

struct WheelHit {
    Vector3 point{0.0f};
    Vector3 normal{0.0f};
    Vector3 forwardDir{0.0f};
    Vector3 sidewaysDir{0.0f};
    float force = 0.0f;  // suspension force this step, N
    float forwardSlip = 0.0f;
    float sidewaysSlip = 0.0f;
    Collider* collider = nullptr;
};

class WheelCollider final : public Collider {
public:
    WheelCollider() : Collider(ColliderKind::Wheel) {
        sidewaysFriction.extremumSlip = 0.2f;
        sidewaysFriction.asymptoteSlip = 0.5f;
        sidewaysFriction.asymptoteValue = 0.75f;
    }
    ~WheelCollider() override;

    Vector3 center{0.0f};  // the suspension's top, in the wheel object's local space
    float radius = 0.5f;
    float mass = 20.0f;
    float suspensionDistance = 0.3f;
    float forceAppPointDistance = 0.0f;  // above the resting wheel's bottom
    JointSpring suspensionSpring;
    WheelFrictionCurve forwardFriction;
    WheelFrictionCurve sidewaysFriction;
    float motorTorque = 0.0f;
    float brakeTorque = 0.0f;
    float steerAngle = 0.0f;  // degrees about the wheel object's up axis

    bool isGrounded() const { return grounded_; }
    float rpm() const { return rpm_; }
    // Where the wheel is now: centre on its suspension travel, steered and spun.
    void GetWorldPose(Vector3& pos, Quaternion& rot) const;
    // The ground contact of the last step. False when the wheel is in the air.
    bool GetGroundHit(WheelHit& hit) const;

    bool GetLocalBounds(Bounds& out) const override;

protected:
    Vector3 ClosestPointLocal(const Vector3& localPoint, const Vector3& scale) const override;

private:
    friend class PhysicsWorld;
    bool grounded_ = false;
    float extension_ = -1.0f;  // wheel centre below the suspension top, world units; <0: not yet stepped
    float lastExtension_ = -1.0f;
    float rpm_ = 0.0f;
    float spinDegrees_ = 0.0f;
    WheelHit hit_;
    Ref<Collider> hitCollider_;
};

}  // namespace rl
