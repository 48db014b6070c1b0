#pragma once
// The rectangle of a user-interface object, laid out inside its parent's rectangle.
//
// Lives beside the object's Transform: the rectangle drives the Transform's local x/y
// (from anchors, pivot and anchored position), while local scale, rotation and z stay
// the Transform's own. Under a screen-overlay canvas, world space is screen pixels
// (origin bottom left), so world corners are screen corners.
#include <string>

#include "platform/core/app.h"
#include "platform/core/object.h"

namespace rl {

class RectTransform final : public Component {
public:
    enum class Edge { Left, Right, Top, Bottom };
    enum class Axis { Horizontal = 0, Vertical = 1 };

    bool WantsFrameCallbacks() const override { return false; }

    const Vector2& anchorMin() const { return anchorMin_; }
    const Vector2& anchorMax() const { return anchorMax_; }
    const Vector2& pivot() const { return pivot_; }
    const Vector2& anchoredPosition() const { return anchoredPosition_; }
    const Vector2& sizeDelta() const { return sizeDelta_; }
    Vector2 offsetMin() const { return anchoredPosition_ - sizeDelta_ * pivot_; }
    Vector2 offsetMax() const { return anchoredPosition_ + sizeDelta_ * (Vector2(1.0f) - pivot_); }

    void SetAnchorMin(const Vector2& v);
    void SetAnchorMax(const Vector2& v);
    void SetAnchors(const Vector2& min, const Vector2& max);
    void SetPivot(const Vector2& v);
    void SetAnchoredPosition(const Vector2& v);
    void SetSizeDelta(const Vector2& v);
    void SetOffsetMin(const Vector2& v);
    void SetOffsetMax(const Vector2& v);
    // Stretches over the whole parent (anchors 0..1, no offsets).
    void StretchToParent();
    // Sets the size along one axis, keeping the anchors (the size relative to them changes).
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Pins this rectangle to one parent edge: anchors both to that edge, `inset` from it.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    // The rectangle in local space: x, y are its bottom-left relative to the pivot.
    Rect rect() const;
    // Corners in world space (screen pixels under an overlay canvas):
    // bottom left, top left, top right, bottom right.
    void GetWorldCorners(Vector3 out[4]) const;
    // Axis-aligned bounds of the world corners, in screen pixels.
    Rect screenRect() const;

    // The parent's rectangle transform, or nullptr at a canvas root.
    RectTransform* parentRect() const;

    // Writes the local x/y this rectangle implies into the Transform (only when it differs).
    // The UI pass calls this every frame; setters call it at once so reads are current.
    void ApplyToTransform();
    // Applies this rectangle and every rectangle below it.
    void ApplyHierarchy();

private:
    void Changed(bool sizeChanged);
    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 anchoredPosition_{0.0f, 0.0f};
    Vector2 sizeDelta_{100.0f, 100.0f};
};

// Screen-point helpers; screen points are pixels, origin bottom left.
class RectTransformUtility {
public:
    // Projects a screen point onto the rectangle's plane, in its local space.
    // False when the rectangle is seen edge-on (no such point).
    static bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, const Vector2& screenPoint,
                                                   Vector2& localPoint);
    static bool RectangleContainsScreenPoint(const RectTransform* rect, const Vector2& screenPoint);
};

// Creates an object with a RectTransform under `parent` (nullptr: a root), local pose reset.
GameObject* CreateUiObject(const std::string& name, Transform* parent = nullptr);
// The RectTransform of an object, added if it has none.
RectTransform* EnsureRectTransform(GameObject* go);

}  // namespace rl
