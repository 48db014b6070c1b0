/*
 * Derives each UI rectangle from its parent's size and writes the resulting position into the
 * Transform. Anchors, pivot, anchored position and size delta are the stored state; rect()
 * recomputes the size from them on each call, walking up through the parents. The setters change
 * that state and then call Changed, which repositions this object and, where its rectangle may
 * have changed, everything below it. The rest maps rectangles to world space and screen points
 * back into them.
 */
#include "platform/ui/rect_transform.h"

#include <cmath>

namespace rl {

// Looks at the direct parent only. A plain object in between ends the chain, and the rectangle
// below it is sized as if its parent were 0 x 0.
RectTransform* RectTransform::parentRect() const {
    Transform* p = transform()->parent();
    return p ? p->gameObject()->GetComponent<RectTransform>() : nullptr;
}

Rect RectTransform::rect() const {
    Vector2 parentSize(0.0f);
    if (RectTransform* p = parentRect()) {
        Rect pr = p->rect();
        parentSize = {pr.width, pr.height};
    }
    // The anchors claim a share of the parent and sizeDelta is added to it. In a parent 400 wide,
    // anchors 0 and 1 with a delta of -20 give 380. The local origin is the pivot, so with pivot
    // 0.5 the rectangle starts at x = -190.
    Vector2 size = (anchorMax_ - anchorMin_) * parentSize + sizeDelta_;
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

void RectTransform::ApplyToTransform() {
    RectTransform* p = parentRect();
    if (!p) return;  // a root (the canvas places itself) or under a plain object
    Rect pr = p->rect();
    Vector2 parentSize(pr.width, pr.height);
    // The reference point lies between the anchors at the pivot's fraction. A parent 400 wide with
    // pivot 0.5 starts at -200; stretched anchors and pivot 0.5 add 200, so an anchored position
    // of 10 ends up at x = 10.
    Vector2 ref = anchorMin_ + (anchorMax_ - anchorMin_) * pivot_;
    Vector2 xy = Vector2(pr.x, pr.y) + ref * parentSize + anchoredPosition_;
    Transform* t = transform();
    const Vector3& lp = t->localPosition();
    // Only x and y are managed here; z keeps whatever was set on the Transform.
    if (lp.x != xy.x || lp.y != xy.y) t->SetLocalPosition(Vector3(xy.x, xy.y, lp.z));
}

void RectTransform::ApplyHierarchy() {
    ApplyToTransform();
    // Stops at children without a RectTransform. Rectangles below those have no parent rectangle,
    // so nothing here would move them.
    for (Transform* c : transform()->children())
        if (RectTransform* rt = c->gameObject()->GetComponent<RectTransform>()) rt->ApplyHierarchy();
}

void RectTransform::Changed(bool sizeChanged) {
    // Not attached to an object yet: the values are stored, but there is no Transform to update.
    if (!gameObject()) return;
    if (sizeChanged) ApplyHierarchy();
    else ApplyToTransform();
}

void RectTransform::SetAnchorMin(const Vector2& v) {
    if (v == anchorMin_) return;
    anchorMin_ = v;
    Changed(true);
}
void RectTransform::SetAnchorMax(const Vector2& v) {
    if (v == anchorMax_) return;
    anchorMax_ = v;
    Changed(true);
}
void RectTransform::SetAnchors(const Vector2& min, const Vector2& max) {
    if (min == anchorMin_ && max == anchorMax_) return;
    anchorMin_ = min;
    anchorMax_ = max;
    Changed(true);
}
void RectTransform::SetPivot(const Vector2& v) {
    if (v == pivot_) return;
    pivot_ = v;
    // The pivot leaves the size alone but shifts the origin of the local space, which the
    // children's positions are computed from, so they need updating too.
    Changed(true);
}
void RectTransform::SetAnchoredPosition(const Vector2& v) {
    if (v == anchoredPosition_) return;
    anchoredPosition_ = v;
    // Moving changes neither size nor pivot, so the children keep their local positions.
    Changed(false);
}
void RectTransform::SetSizeDelta(const Vector2& v) {
    if (v == sizeDelta_) return;
    sizeDelta_ = v;
    Changed(true);
}

void RectTransform::SetOffsetMin(const Vector2& v) {
    Vector2 d = v - offsetMin();
    // Moves the lower left corner and holds the upper right one still. With pivot 0.5 and d = 10
    // the size drops by 10 and the pivot point moves by 5.
    sizeDelta_ -= d;
    anchoredPosition_ += d * (Vector2(1.0f) - pivot_);
    Changed(true);
}

void RectTransform::SetOffsetMax(const Vector2& v) {
    Vector2 d = v - offsetMax();
    // The mirror case: the lower left corner stays, so the pivot point moves by the pivot's share
    // of the growth.
    sizeDelta_ += d;
    anchoredPosition_ += d * pivot_;
    Changed(true);
}

void RectTransform::StretchToParent() {
    anchorMin_ = {0.0f, 0.0f};
    anchorMax_ = {1.0f, 1.0f};
    anchoredPosition_ = {0.0f, 0.0f};
    sizeDelta_ = {0.0f, 0.0f};
    Changed(true);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const int i = static_cast<int>(axis);
    Vector2 parentSize(0.0f);
    if (RectTransform* p = parentRect()) {
        Rect pr = p->rect();
        parentSize = {pr.width, pr.height};
    }
    Vector2 sd = sizeDelta_;
    // Solves the size formula of rect() for the delta. In a parent 400 wide with anchors 0 and
    // 0.5, a size of 250 needs a delta of 50. Without a parent rectangle the delta is the size
    // itself.
    sd[i] = size - parentSize[i] * (anchorMax_[i] - anchorMin_[i]);
    SetSizeDelta(sd);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    const int axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    const bool fromEnd = edge == Edge::Top || edge == Edge::Right;
    const float a = fromEnd ? 1.0f : 0.0f;
    // Converts the inset to a pivot position relative to the edge. From the top, inset 10, size 40
    // and pivot 0.5 give -10 - 20 = -30. Only the given axis is touched, so width and height can
    // be set by separate calls.
    const float pos = fromEnd ? -inset - size * (1.0f - pivot_[axis]) : inset + size * pivot_[axis];
    // Layout groups call this every frame; an unchanged child should cost nothing.
    if (anchorMin_[axis] == a && anchorMax_[axis] == a && sizeDelta_[axis] == size && anchoredPosition_[axis] == pos)
        return;
    anchorMin_[axis] = a;
    anchorMax_[axis] = a;
    sizeDelta_[axis] = size;
    anchoredPosition_[axis] = pos;
    Changed(true);
}

// Corners come in the order left bottom, left top, right top, right bottom, the same as the
// vertices of AddQuad.
void RectTransform::GetWorldCorners(Vector3 out[4]) const {
    Rect r = rect();
    const Transform* t = transform();
    Matrix4 m = t->localToWorldMatrix();
    const Vector2 c[4] = {{r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
    for (int i = 0; i < 4; ++i) out[i] = Vector3(m * Vector4(c[i].x, c[i].y, 0.0f, 1.0f));
}

// The upright box around the four corners, taking world x and y as screen pixels. For a rotated
// rectangle it is larger than the rectangle itself.
Rect RectTransform::screenRect() const {
    Vector3 c[4];
    GetWorldCorners(c);
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, c[i].x);
        x1 = std::max(x1, c[i].x);
        y0 = std::min(y0, c[i].y);
        y1 = std::max(y1, c[i].y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform* rect, const Vector2& screenPoint,
                                                              Vector2& localPoint) {
    if (!rect) return false;
    Matrix4 m = rect->transform()->localToWorldMatrix();
    // The rectangle's plane in world space; the screen ray runs along +z from the point.
    Vector3 origin(m[3]);
    Vector3 normal = glm::cross(Vector3(m[0]), Vector3(m[1]));
    const float denom = normal.z;
    // The plane is seen edge-on, so the ray never meets it at a usable point. Comparing with the
    // normal's length makes the test independent of scale, and a rectangle scaled to zero in x or
    // y is refused as well.
    if (std::fabs(denom) <= 1e-5f * glm::length(normal)) return false;
    const Vector3 from(screenPoint.x, screenPoint.y, 0.0f);
    const float t = glm::dot(origin - from, normal) / denom;
    Vector3 hit = from + Vector3(0.0f, 0.0f, t);
    Vector4 local = glm::inverse(m) * Vector4(hit, 1.0f);
    localPoint = {local.x, local.y};
    // A matrix that cannot be inverted can give non-finite values. localPoint has been written by
    // then, so callers must check the result before using it.
    return std::isfinite(local.x) && std::isfinite(local.y);
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform* rect, const Vector2& screenPoint) {
    Vector2 p;
    if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, p)) return false;
    Rect r = rect->rect();
    // The left and bottom edges belong to the rectangle, the right and top edges do not, so a
    // point on the shared edge of two neighbours hits just one. An empty rectangle contains no
    // point.
    return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

RectTransform* EnsureRectTransform(GameObject* go) {
    if (!go) return nullptr;
    if (RectTransform* rt = go->GetComponent<RectTransform>()) return rt;
    return go->AddComponent<RectTransform>();
}

GameObject* CreateUiObject(const std::string& name, Transform* parent) {
    GameObject* go = GameObject::Create(name);
    // The parent is set before the position is applied, because ApplyToTransform needs the
    // parent's rectangle and does nothing without one.
    if (parent) go->transform()->SetParent(parent, false);
    RectTransform* rt = go->AddComponent<RectTransform>();
    rt->ApplyToTransform();
    return go;
}

}  // namespace rl
