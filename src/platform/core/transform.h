#pragma once
// Position, rotation and scale in a parent hierarchy.
//
// Axes follow the usual game-engine convention the tuning is written in:
// x right, y up, z forward; Euler angles are degrees applied z, then x, then y.
#include <vector>

#include "platform/core/mathf.h"

namespace rl {

class GameObject;

struct Pose {
    Vector3 position{0.0f};
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

class Transform final : public Component {
public:
    bool WantsFrameCallbacks() const override { return false; }

    // Local pose, relative to the parent.
    const Vector3& localPosition() const { return localPosition_; }
    const Quaternion& localRotation() const { return localRotation_; }
    const Vector3& localScale() const { return localScale_; }
    void SetLocalPosition(const Vector3& p);
    void SetLocalRotation(const Quaternion& q);
    void SetLocalScale(const Vector3& s);
    Vector3 localEulerAngles() const { return EulerAngles(localRotation_); }
    void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Euler(e)); }

    // World pose.
    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 lossyScale() const;
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& q);
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
    Vector3 eulerAngles() const { return EulerAngles(rotation()); }
    void SetEulerAngles(const Vector3& e) { SetRotation(Euler(e)); }

    Vector3 forward() const { return rotation() * Vector3(0, 0, 1); }
    Vector3 right() const { return rotation() * Vector3(1, 0, 0); }
    Vector3 up() const { return rotation() * Vector3(0, 1, 0); }

    void Translate(const Vector3& d, bool worldSpace = false);
    void Rotate(const Vector3& eulerDegrees, bool worldSpace = false);

    Matrix4 localToWorldMatrix() const;
    Matrix4 worldToLocalMatrix() const;

    // Conversions between local and world space.
    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const;        // rotation only
    Vector3 InverseTransformDirection(const Vector3& d) const;
    Vector3 TransformVector(const Vector3& v) const;           // rotation and scale
    Vector3 InverseTransformVector(const Vector3& v) const;

    // Hierarchy.
    Transform* parent() const { return parent_; }
    Transform* root() const;
    void SetParent(Transform* parent, bool worldPositionStays = true);
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int i) const { return children_[static_cast<size_t>(i)]; }
    Transform* Find(const std::string& childName) const;
    bool IsChildOf(const Transform* other) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

    // Set whenever this transform or an ancestor moves; users clear it themselves.
    bool hasChanged = true;
    // Bumped on every change of this transform or an ancestor; lets caches compare.
    uint64_t version() const { return version_; }

private:
    void MarkChanged();
    void DropWorldCache();  // this one's and every descendant's
    Vector3 localPosition_{0.0f};
    Quaternion localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 localScale_{1.0f};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    uint64_t version_ = 0;
    // The world pose, worked out on first use after a change: the road moves every piece, and
    // each of the hundreds of objects on it is asked for its pose several times a frame. A change
    // here or above drops it for the whole subtree.
    enum : uint8_t { kWorldMatrix = 1, kWorldRotation = 2, kWorldScale = 4 };
    mutable uint8_t worldCached_ = 0;
    mutable Matrix4 worldMatrix_{1.0f};
    mutable Quaternion worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable Vector3 worldScale_{1.0f};
    friend class GameObject;
    friend class Engine;
};

}  // namespace rl
