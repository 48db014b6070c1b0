#pragma once
// Base of every collider. A collider under a Rigidbody moves with it; one without a body is
// static: when code moves its object it is teleported and has no velocity at its contacts.
// Colliders join the physics world when enabled and leave when disabled.
#include <memory>

#include "platform/core/object.h"
#include "platform/physics/proxy_slot.h"
#include "platform/physics/physic_material.h"
#include "platform/render/mesh.h"

namespace rl {

class Rigidbody;
namespace detail { struct ColliderProxy; }

enum class ColliderKind { Box, Sphere, Capsule, Mesh, Wheel };

class Collider : public Component {
public:
    Collider() = default;
    Collider(const Collider&) = default;
    ~Collider() override;
    bool WantsFrameCallbacks() const override { return false; }

    // Tunables; changes take effect at the next physics step.
    bool isTrigger = false;
    std::shared_ptr<PhysicMaterial> sharedMaterial;  // nullptr: the default material

    ColliderKind kind() const { return kind_; }
    // The body this collider moves with (on its object or an ancestor), or nullptr.
    Rigidbody* attachedRigidbody() const;
    // World-space box around the collider (from its transform, always current).
    Bounds bounds() const;
    // The collider's own box in its object's local space. False if it has none (a mesh collider without a mesh).
    virtual bool GetLocalBounds(Bounds& out) const = 0;
    // The point of the collider nearest to `worldPoint`; a point inside is returned as is.
    Vector3 ClosestPoint(const Vector3& worldPoint) const;
    // The same for the collider placed at another pose (its own scale kept).
    Vector3 ClosestPoint(const Vector3& worldPoint, const Vector3& position, const Quaternion& rotation) const;

    void OnEnable() override;
    void OnDisable() override;

protected:
    explicit Collider(ColliderKind k) : kind_(k) {}
    // Closest point in the collider's local (unscaled, centre-included) frame, with the object's scale.
    virtual Vector3 ClosestPointLocal(const Vector3& localPoint, const Vector3& scale) const = 0;

private:
    friend class PhysicsWorld;
    detail::ProxySlot<detail::ColliderProxy> proxy_;
    ColliderKind kind_ = ColliderKind::Box;
};

}  // namespace rl
