/*
 * Computes the sizes of a group's children and places them along both axes. Arrange handles width,
 * then height; on each axis the group either lines the children up one after another or, across
 * its direction, fits each one separately. GetSizes supplies minimum, preferred and flexible
 * sizes, and asks a nested group through PreferredOwn, which calls GetSizes again for its own
 * children. Arrange places direct children only, so a nested group has to be arranged after its
 * parent, once its own rectangle has its new size.
 */
#include "platform/ui/layout_group.h"

#include <algorithm>

#include "platform/ui/layout_element.h"

namespace rl {

namespace {

// Decides whether a child takes part and hands back its RectTransform. Use rt only when the result
// is true: it can be null or belong to an ignored child otherwise. A disabled LayoutElement cannot
// take its object out of the layout.
bool InLayout(Transform* child, RectTransform*& rt) {
    GameObject* go = child->gameObject();
    if (!go->activeSelf()) return false;
    rt = go->GetComponent<RectTransform>();
    if (!rt) return false;
    const LayoutElement* le = go->GetComponent<LayoutElement>();
    return !(le && le->enabled() && le->ignoreLayout);
}

// Alignment as a fraction from the start edge (left, or top for the vertical axis).
float AlignFraction(TextAnchor a, int axis) {
    // The anchors are numbered row by row, three to a row. LowerCenter is 7: 7 % 3 = 1 gives 0.5
    // horizontally, 7 / 3 = 2 gives 1.0 vertically, the bottom.
    const int i = static_cast<int>(a);
    return axis == 0 ? float(i % 3) * 0.5f : float(i / 3) * 0.5f;
}

}  // namespace

void HorizontalOrVerticalLayoutGroup::PreferredOwn(int axis, float& min, float& preferred) const {
    // True when this axis is the one the children are lined up on: height for a column, width for
    // a row.
    const bool along = (axis == 1) == vertical_;
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const float pad = axis == 0 ? padding.left + padding.right : padding.top + padding.bottom;
    float sumMin = 0, sumPref = 0, maxMin = 0, maxPref = 0;
    int n = 0;
    for (Transform* c : transform()->children()) {
        RectTransform* rt = nullptr;
        if (!InLayout(c, rt)) continue;
        float mn, pf, fl;
        GetSizes(rt, axis, control, mn, pf, fl);
        sumMin += mn;
        sumPref += pf;
        maxMin = std::max(maxMin, mn);
        maxPref = std::max(maxPref, pf);
        ++n;
    }
    const float gaps = n > 1 ? spacing * float(n - 1) : 0.0f;
    // Sizes add up along the group's direction, while across it the largest child decides. Three
    // children preferring 50 with spacing 10 and padding 5 + 5 need 180 along and 60 across.
    min = pad + (along ? sumMin + gaps : maxMin);
    preferred = pad + (along ? sumPref + gaps : maxPref);
}

void HorizontalOrVerticalLayoutGroup::GetSizes(RectTransform* rt, int axis, bool controlSize, float& min,
                                               float& preferred, float& flexible) {
    GameObject* go = rt->gameObject();
    const LayoutElement* le = go->GetComponent<LayoutElement>();
    // A disabled element counts as absent, so its hints are ignored.
    if (le && !le->enabled()) le = nullptr;
    flexible = 0.0f;
    if (!controlSize) {
        // Not resized by the group: the child's own size is all there is.
        min = preferred = axis == 0 ? rt->rect().width : rt->rect().height;
    } else {
        min = 0.0f;
        preferred = 0.0f;
        if (const auto* g = go->GetComponent<HorizontalOrVerticalLayoutGroup>(); g && g->enabled())
            g->PreferredOwn(axis, min, preferred);
    }
    if (le) {
        const float lmin = axis == 0 ? le->minWidth : le->minHeight;
        const float lpref = axis == 0 ? le->preferredWidth : le->preferredHeight;
        const float lflex = axis == 0 ? le->flexibleWidth : le->flexibleHeight;
        // Explicit hints win over what a nested group reported. Zero is a real hint; only negative
        // values are unset.
        if (controlSize && lmin >= 0.0f) min = lmin;
        if (controlSize && lpref >= 0.0f) preferred = lpref;
        // Applies without size control too: the child then gets a larger slot, not a larger size.
        if (lflex >= 0.0f) flexible = lflex;
    }
    // Keeps preferred at or above the minimum, which the clamping and interpolation in ArrangeAxis
    // depend on.
    preferred = std::max(preferred, min);
}

void HorizontalOrVerticalLayoutGroup::Arrange() {
    ArrangeAxis(0);
    ArrangeAxis(1);
}

void HorizontalOrVerticalLayoutGroup::ArrangeAxis(int axis) {
    RectTransform* self = GetComponent<RectTransform>();
    if (!self) return;
    const Rect r = self->rect();
    const float size = axis == 0 ? r.width : r.height;
    const float padStart = axis == 0 ? padding.left : padding.top;
    const float padEnd = axis == 0 ? padding.right : padding.bottom;
    const float inner = size - padStart - padEnd;
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    const bool along = (axis == 1) == vertical_;
    const float align = AlignFraction(childAlignment, axis);
    const RectTransform::Edge edge = axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top;
    const auto& kids = transform()->children();
    const int count = static_cast<int>(kids.size());

    // Insets count from the left or top edge, so growing positions run right or down.
    auto place = [&](RectTransform* rt, float inset, float childSize) {
        rt->SetInsetAndSizeFromParentEdge(edge, inset, childSize);
    };

    if (!along) {
        for (int k = 0; k < count; ++k) {
            RectTransform* rt = nullptr;
            if (!InLayout(kids[static_cast<size_t>(k)], rt)) continue;
            float mn, pf, fl;
            GetSizes(rt, axis, control, mn, pf, fl);
            if (expand) fl = std::max(fl, 1.0f);
            // A flexible child fills the inner size, others stop at their preferred size, and
            // neither goes below its minimum. With inner 200, minimum 50 and preferred 120 the
            // result is 200 or 120; with inner 30 it is 50 and the child sticks out.
            float s = control ? Mathf::Clamp(inner, mn, fl > 0.0f ? std::max(inner, mn) : pf) : pf;
            place(rt, padStart + (inner - s) * align, s);
        }
        return;
    }

    // First pass: totals for the whole line. The second pass must skip the same children and raise
    // the flexible weight the same way, or the slots would not match these totals.
    float totalMin = 0, totalPref = 0, totalFlex = 0;
    int n = 0;
    for (int k = 0; k < count; ++k) {
        RectTransform* rt = nullptr;
        if (!InLayout(kids[static_cast<size_t>(k)], rt)) continue;
        float mn, pf, fl;
        GetSizes(rt, axis, control, mn, pf, fl);
        if (expand) fl = std::max(fl, 1.0f);
        totalMin += mn;
        totalPref += pf;
        totalFlex += fl;
        ++n;
    }
    if (n == 0) return;
    const float gaps = spacing * float(n - 1);
    totalMin += gaps;
    totalPref += gaps;
    float t = 1.0f, extraPerFlex = 0.0f, offset = padStart;
    if (inner < totalPref) {
        // Too little room: every child moves the same fraction from preferred towards minimum.
        // Totals of 100 and 200 with inner 150 give t = 0.5. Below the total minimum t stays 0 and
        // the line overflows.
        t = totalPref > totalMin ? Mathf::Clamp01((inner - totalMin) / (totalPref - totalMin)) : 0.0f;
    } else if (totalFlex > 0.0f) {
        // Spare room is shared by weight: 100 spare units over weights 1 and 3 give 25 and 75.
        extraPerFlex = (inner - totalPref) / totalFlex;
    } else {
        // Nobody can grow, so the whole line shifts by the alignment instead.
        offset += (inner - totalPref) * align;
    }
    float pos = offset;
    for (int j = 0; j < count; ++j) {
        // Reversing changes only the order of the children; the line still starts at the left or
        // top edge.
        const int k = reverseArrangement ? count - 1 - j : j;
        RectTransform* rt = nullptr;
        if (!InLayout(kids[static_cast<size_t>(k)], rt)) continue;
        float mn, pf, fl;
        GetSizes(rt, axis, control, mn, pf, fl);
        if (expand) fl = std::max(fl, 1.0f);
        const float slot = Mathf::LerpUnclamped(mn, pf, t) + fl * extraPerFlex;
        if (control) {
            place(rt, pos, slot);
        } else {
            // Keeps its size; sits in its slot by the alignment.
            place(rt, pos + (slot - pf) * align, pf);
        }
        pos += slot + spacing;
    }
}

}  // namespace rl
