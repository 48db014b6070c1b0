/*
 * Stores each pose relative to the parent and derives the world matrix, rotation and scale on
 * demand. On a cache miss a world getter asks the parent, which fills caches up the chain; setters
 * write the local fields and end in MarkChanged, which empties caches down the subtree. Code that
 * writes a local field or parent_ directly must call MarkChanged before world values are read
 * again.
 */
#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"

namespace rl {

// Visits the whole subtree even where caches are already empty, because each descendant's version_
// must still rise.
void Transform::MarkChanged() {
    hasChanged = true;
    ++version_;
    worldCached_ = 0;
    for (Transform* c : children_) c->MarkChanged();
}

// Leaves hasChanged and version_ as they are, so code comparing versions sees no change.
void Transform::DropWorldCache() {
    worldCached_ = 0;
    for (Transform* c : children_) c->DropWorldCache();
}

void Transform::SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    MarkChanged();
}
void Transform::SetLocalRotation(const Quaternion& q) {
    localRotation_ = glm::normalize(q);
    MarkChanged();
}
void Transform::SetLocalScale(const Vector3& s) {
    localScale_ = s;
    MarkChanged();
}

Matrix4 Transform::localToWorldMatrix() const {
    if (!(worldCached_ & kWorldMatrix)) {
        // Applied right to left: without rotation, scale 2 and position (1, 0, 0) take the point
        // (3, 0, 0) to 6, then 7 on x.
        Matrix4 m = glm::translate(Matrix4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                    glm::scale(Matrix4(1.0f), localScale_);
        worldMatrix_ = parent_ ? parent_->localToWorldMatrix() * m : m;
        worldCached_ |= kWorldMatrix;
    }
    return worldMatrix_;
}

Matrix4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vector3 Transform::position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }

Quaternion Transform::rotation() const {
    if (!(worldCached_ & kWorldRotation)) {
        worldRotation_ = parent_ ? parent_->rotation() * localRotation_ : localRotation_;
        worldCached_ |= kWorldRotation;
    }
    return worldRotation_;
}

// Multiplies axis by axis and ignores rotation. Under a parent scaled (2, 1, 1), an unscaled child
// turned 90 degrees about z still reports (2, 1, 1), although its own y axis is the stretched one.
Vector3 Transform::lossyScale() const {
    if (!(worldCached_ & kWorldScale)) {
        worldScale_ = parent_ ? parent_->lossyScale() * localScale_ : localScale_;
        worldCached_ |= kWorldScale;
    }
    return worldScale_;
}

void Transform::SetPosition(const Vector3& p) { SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p); }

void Transform::SetRotation(const Quaternion& q) {
    // World rotation is parent * local, so the parent's is undone from the left: 120 degrees about
    // y under a parent at 90 leaves 30 local.
    SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

// Writes both fields before a single MarkChanged, so the subtree is walked once and version_ rises
// by one.
void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
    MarkChanged();
}

void Transform::Translate(const Vector3& d, bool worldSpace) {
    if (worldSpace) SetPosition(position() + d);
    else SetPosition(position() + TransformDirection(d));
}

void Transform::Rotate(const Vector3& e, bool worldSpace) {
    Quaternion q = Euler(e);
    if (worldSpace) SetRotation(q * rotation());
    else SetLocalRotation(localRotation_ * q);
}

Vector3 Transform::TransformPoint(const Vector3& p) const { return Vector3(localToWorldMatrix() * Vector4(p, 1.0f)); }
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    return Vector3(worldToLocalMatrix() * Vector4(p, 1.0f));
}
Vector3 Transform::TransformDirection(const Vector3& d) const { return rotation() * d; }
Vector3 Transform::InverseTransformDirection(const Vector3& d) const { return glm::inverse(rotation()) * d; }
Vector3 Transform::TransformVector(const Vector3& v) const { return Vector3(localToWorldMatrix() * Vector4(v, 0.0f)); }
Vector3 Transform::InverseTransformVector(const Vector3& v) const {
    return Vector3(worldToLocalMatrix() * Vector4(v, 0.0f));
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // IsChildOf counts a transform as its own child, so this refuses self-parenting too. A cycle
    // would keep root() and MarkChanged from ending.
    if (newParent && newParent->IsChildOf(this)) {
        Log::Error("Cannot parent \"" + gameObject()->name + "\" under its own descendant");
        return;
    }
    GameObject* go = gameObject();
    bool wasActive = go->activeInHierarchy();
    Vector3 worldPos = position();
    Quaternion worldRot = rotation();
    Vector3 worldScale = lossyScale();

    if (parent_) std::erase(parent_->children_, this);
    else Engine::RemoveRoot(go);
    parent_ = newParent;
    if (parent_) {
        parent_->children_.push_back(this);
        if (parent_->gameObject()->isTemplate()) go->isTemplate_ = true;
    } else {
        Engine::AddRoot(go);
    }

    if (worldPositionStays) {
        localPosition_ = parent_ ? parent_->InverseTransformPoint(worldPos) : worldPos;
        localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * worldRot : worldRot);
        Vector3 ps = parent_ ? parent_->lossyScale() : Vector3(1.0f);
        // World scale 6 under a parent at 2 gives 3; under a parent at 0 the 6 is stored
        // undivided.
        auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : a; };
        localScale_ = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z)};
    }
    // Needed even when the local pose was kept, as a new parent alters the world pose. Runs before
    // the activation notice so that handlers read fresh values.
    MarkChanged();
    bool nowActive = go->activeInHierarchy();
    if (wasActive != nowActive && !go->isTemplate()) Engine::OnHierarchyActivationChanged(go, nowActive);
}

Transform* Transform::Find(const std::string& childName) const {
    for (Transform* c : children_)
        if (c->gameObject()->name == childName) return c;
    return nullptr;
}

// A root's place comes from the active scene's list; 0 also stands for no active scene or an
// object not listed there.
int Transform::GetSiblingIndex() const {
    if (!parent_) {
        Scene* s = SceneManager::GetActiveScene();
        if (!s) return 0;
        auto& roots = s->rootObjects();
        auto it = std::find(roots.begin(), roots.end(), gameObject());
        return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
    }
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& v = parent_->children_;
    std::erase(v, this);
    // Counts places with this one already taken out: moving A to 1 in [A, B, C] gives [B, A, C],
    // and 3 is clamped to 2, the end.
    index = std::clamp(index, 0, static_cast<int>(v.size()));
    v.insert(v.begin() + index, this);
    MarkChanged();
}

void Transform::SetAsLastSibling() {
    if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

}  // namespace rl
