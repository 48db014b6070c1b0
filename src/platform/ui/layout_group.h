#pragma once
// Arranges the active children of a rectangle in a row or a column.
//
// The UI pass runs the groups top-down before it draws. With child size control a child
// gets its minimum, preferred and flexible sizes from a LayoutElement (or from a nested
// group), otherwise it keeps its own size and is only placed.
#include "platform/core/object.h"
#include "platform/ui/rect_transform.h"

namespace rl {

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
};

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

class HorizontalOrVerticalLayoutGroup : public Component {
public:
    bool WantsFrameCallbacks() const override { return false; }

    RectOffset padding;
    float spacing = 0.0f;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    // Lays the children out last to first (a row that starts at the right for Persian screens).
    bool reverseArrangement = false;

    bool isVertical() const { return vertical_; }
    // Places the children now (the UI pass does it every frame).
    void Arrange();

    // Layout sizes of any rectangle along an axis (0 = width, 1 = height), as a parent group sees them.
    static void GetSizes(RectTransform* rt, int axis, bool controlSize, float& min, float& preferred, float& flexible);

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}

private:
    void ArrangeAxis(int axis);
    void PreferredOwn(int axis, float& min, float& preferred) const;
    bool vertical_;
};

class HorizontalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

class VerticalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

}  // namespace rl
