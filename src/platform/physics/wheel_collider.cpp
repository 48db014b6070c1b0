#include "platform/physics/wheel_collider.h"

#include <algorithm>

#include "platform/core/transform.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world_impl.h"

namespace rl {

using namespace detail;

WheelCollider::~WheelCollider() = default;

bool WheelCollider::GetLocalBounds(Bounds& out) const {
    out = Bounds{center, Vector3(std::fabs(radius))};
    return true;
}

// Treats the wheel as a ball. A point inside comes back unchanged, and the division is reached
// only with len above r, so len is not zero there.
Vector3 WheelCollider::ClosestPointLocal(const Vector3& p, const Vector3& scale) const {
    Vector3 c = center * scale;
    float r = std::fabs(radius) * std::fabs(scale.y);
    Vector3 d = p - c;
    float len = glm::length(d);
    return len <= r ? p : c + d * (r / len);
}

void WheelCollider::GetWorldPose(Vector3& pos, Quaternion& rot) const {
    const Transform* t = transform();
    if (!t) {
        pos = Vector3(0.0f);
        rot = IdentityRotation();
        return;
    }
    float scaleY = std::fabs(t->lossyScale().y);
    // Before the first step the wheel shows at its rest point on the travel.
    float ext = extension_ >= 0.0f ? extension_
                                   : std::max(0.0f, suspensionDistance) * scaleY * (1.0f - Mathf::Clamp01(suspensionSpring.targetPosition));
    Vector3 up = t->up();
    pos = t->TransformPoint(center) - up * ext;
    // The rightmost turn acts first: spin about the axle, then steering about the up axis, then
    // the object's own rotation. Swapping the first two would make the axle ignore the steering.
    rot = t->rotation() * AngleAxis(steerAngle, Vector3(0, 1, 0)) * AngleAxis(spinDegrees_, Vector3(1, 0, 0));
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
    if (!grounded_) {
        hit = WheelHit{};
        return false;
    }
    hit = hit_;
    // StepWheels stores hit_ without its collider, so the pointer is filled in here from the
    // reference kept beside it.
    hit.collider = hitCollider_.get();
    return true;
}

// Own ray-cast suspension: spring and damper along the wheel's up axis, and a grip force in the
// ground plane that cancels sliding within the tyre's limit (the load times its friction).
void PhysicsWorld::Impl::StepWheels(float dt) {
    for (ColliderProxy* p : wheels) {
        auto* w = static_cast<WheelCollider*>(p->collider);
        Transform* t = w->transform();
        Vector3 scale = glm::abs(t->lossyScale());
        float radius = std::max(0.0f, w->radius) * scale.y;
        float travel = std::max(0.0f, w->suspensionDistance) * scale.y;
        float target = Mathf::Clamp01(w->suspensionSpring.targetPosition);
        Vector3 up = t->up();
        Vector3 anchor = t->TransformPoint(w->center);

        QueryFilter f;
        f.mask = Physics::GetLayerCollisionMask(w->gameObject()->layer);
        f.hitTriggers = false;
        f.exclude = p->body;
        RaycastHit hit;
        // The ray starts a little above the suspension's top: ground that rose past the top
        // within one step (a bump rushing under a fast car) is still found and pushes back,
        // instead of being missed from below.
        const float lift = travel + radius;
        // With travel 0.3 and radius 0.5 the ray starts 0.8 above the anchor and is 1.6 long. A
        // hit at 1.5 becomes 0.7 from the anchor, an extension of 0.2.
        bool grounded = RayClosest(anchor + up * lift, -up, lift + travel + radius, f, hit);
        if (grounded) hit.distance -= lift;

        // A wheel not stepped before starts from its rest point, so the damper sees no jump from
        // the -1 marker.
        w->lastExtension_ = w->extension_ >= 0.0f ? w->extension_ : travel * (1.0f - target);
        w->grounded_ = grounded;
        w->hitCollider_ = grounded ? hit.collider : nullptr;
        if (!grounded) {
            w->extension_ = travel;
            w->hit_ = WheelHit{};
            w->rpm_ *= 0.99f;
            continue;
        }
        float rawExt = hit.distance - radius;  // below 0: the tyre is squashed past full compression
        w->extension_ = std::clamp(rawExt, 0.0f, travel);

        Rigidbody* rb = p->body ? p->body->rb : nullptr;
        BodyProxy* bp = p->body;
        // The spring uses the unclamped extension and so keeps stiffening past full compression.
        // With travel 0.3, target 0.5 and rawExt 0.05 the default spring gives 35000 x 0.1 = 3500
        // N. dt must be above zero.
        float springForce = w->suspensionSpring.spring * (travel * (1.0f - target) - rawExt) +
                            w->suspensionSpring.damper * (w->lastExtension_ - w->extension_) / dt;
        // The suspension may push but never pull the body down.
        springForce = std::max(0.0f, springForce);

        Vector3 n = hit.normal;
        Vector3 fwd = t->rotation() * (AngleAxis(w->steerAngle, Vector3(0, 1, 0)) * Vector3(0, 0, 1));
        fwd = SafeNormalize(fwd - n * glm::dot(fwd, n));
        Vector3 side = SafeNormalize(glm::cross(n, fwd));

        WheelHit& wh = w->hit_;
        wh.point = hit.point;
        wh.normal = n;
        wh.forwardDir = fwd;
        wh.sidewaysDir = side;
        wh.force = springForce;
        wh.forwardSlip = wh.sidewaysSlip = 0.0f;

        // A wheel with no dynamic body above it (a prop, a kinematic car) reports its ground only.
        if (!rb || !bp || bp->kinematic) continue;
        Vector3 groundVel(0.0f);
        if (Rigidbody* other = hit.rigidbody(); other && other != rb) groundVel = other->GetPointVelocity(hit.point);
        btRigidBody* body = bp->body.get();
        Vector3 com = FromBt(body->getCenterOfMassPosition());
        Vector3 v = FromBt(body->getLinearVelocity()) + glm::cross(FromBt(body->getAngularVelocity()), hit.point - com) - groundVel;
        float vF = glm::dot(v, fwd), vS = glm::dot(v, side);
        // The part of the mass this wheel answers for. With 300 kg, a slide of 0.1 m/s and dt
        // 0.02, stopping it within the step takes 1500 N.
        float share = std::max(rb->mass, 1e-4f) / float(std::max(1, bp->wheelCount));

        float sideLimit = std::max(0.0f, w->sidewaysFriction.extremumValue * w->sidewaysFriction.stiffness) * springForce;
        float sideForce = std::clamp(-vS * share / dt, -sideLimit, sideLimit);
        float fwdLimit = std::max(0.0f, w->forwardFriction.extremumValue * w->forwardFriction.stiffness) * springForce;
        float drive = radius > 0.0f ? w->motorTorque / radius : 0.0f;
        float brake = radius > 0.0f ? std::max(0.0f, w->brakeTorque) / radius : 0.0f;
        // The inner clamp lets the brake stop the wheel's motion but not reverse it; the outer one
        // holds drive and brake together within the tyre's grip.
        float fwdForce = std::clamp(drive + std::clamp(-vF * share / dt, -brake, brake), -fwdLimit, fwdLimit);
        wh.forwardSlip = fwdLimit > 0.0f ? fwdForce / fwdLimit : 0.0f;
        wh.sidewaysSlip = sideLimit > 0.0f ? -sideForce / sideLimit : 0.0f;

        Vector3 restBottom = anchor - up * (travel * (1.0f - target) + radius);
        Vector3 at = restBottom + up * w->forceAppPointDistance;
        Vector3 total = up * springForce + side * sideForce + fwd * fwdForce;
        body->applyForce(ToBt(total), ToBt(at - com));
        body->activate(true);

        w->rpm_ = radius > 0.0f ? vF / (2.0f * Mathf::PI * radius) * 60.0f : 0.0f;
        // One turn a minute is 6 degrees a second.
        w->spinDegrees_ = Mathf::Repeat(w->spinDegrees_ + w->rpm_ * 6.0f * dt, 360.0f);
    }
}

}  // namespace rl
