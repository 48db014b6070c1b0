#pragma once
// What a component is told about a contact with another collider.
#include <array>

#include "platform/core/mathf.h"

namespace rl {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct ContactPoint {
    Vector3 point{0.0f};
    Vector3 normal{0.0f};     // points from the other collider towards this one
    Vector3 impulse{0.0f};    // applied to this side at this point during the step
    float separation = 0.0f;  // negative while penetrating
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// Seen from the receiving side: `collider`, `gameObject` and `rigidbody` are the other side's.
struct Collision {
    static constexpr int kMaxContacts = 8;

    Collider* collider = nullptr;
    GameObject* gameObject = nullptr;
    Rigidbody* rigidbody = nullptr;   // the other collider's body, or nullptr for a static one
    Vector3 relativeVelocity{0.0f};   // this side's velocity minus the other's, before the step
    Vector3 impulse{0.0f};            // total impulse applied to this side during the step
    int contactCount = 0;
    std::array<ContactPoint, kMaxContacts> contacts{};

    Transform* transform() const;
    const ContactPoint& GetContact(int index) const { return contacts[static_cast<size_t>(index)]; }
};

}  // namespace rl
