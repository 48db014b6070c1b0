/*
 * Draws a dimmed overlay with a rectangular hole and hands presses on to chosen controls. A
 * pointer's down picks a control and records it in a press slot; the up and the click that follow
 * find that slot by pointer id, so they go to the control first pressed and not to whatever lies
 * under the finger by then. The up keeps the slot and the click frees it, so the click has to come
 * last. Changing the hole marks the mesh dirty, and the next mesh build reads the new hole. A
 * separate frame graphic draws four bars just inside its own rectangle.
 */
#include "tutorial/tutorial_spotlight.h"

#include <algorithm>

#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"

namespace rl {

namespace {

// Left, right, bottom and top edges clamped into `into`; width and height follow.
Rect ClampInto(const Rect& r, const Rect& into) {
    // A rectangle wholly outside collapses to zero size on the nearest edge. With x -10 and width
    // 30 in a range of 0 to 100, the edges become 0 and 20, so the width is 20.
    const float l = std::clamp(r.x, into.x, into.x + into.width);
    const float rr = std::clamp(r.x + r.width, into.x, into.x + into.width);
    const float b = std::clamp(r.y, into.y, into.y + into.height);
    const float t = std::clamp(r.y + r.height, into.y, into.y + into.height);
    return {l, b, rr - l, t - b};
}

void Quad(VertexHelper& vh, float l, float b, float r, float t, const Color& c) {
    // Bands that clamping has squeezed to nothing are dropped here, so callers need no checks of
    // their own.
    if (r - l <= 0.0f || t - b <= 0.0f) return;
    vh.AddQuad({l, b, r - l, t - b}, {0, 0, 0, 0}, c);
}

}  // namespace

void TutorialSpotlight::ClearAllowed() {
    allowed_.clear();
    // A finger still down loses its record here, so its later up and click reach no control.
    for (Press& p : pressed_) p = Press{};
}

void TutorialSpotlight::AddAllowed(Selectable* s) {
    if (s && s->IsAlive()) allowed_.emplace_back(s);
}

TutorialSpotlight::Press* TutorialSpotlight::FindPress(int pointerId) {
    for (Press& p : pressed_)
        if (p.used && p.pointerId == pointerId) return &p;
    return nullptr;
}

bool TutorialSpotlight::Contains(const Selectable* s, const Vector2& screenPoint) {
    const RectTransform* rt = s->GetComponent<RectTransform>();
    return rt && RectTransformUtility::RectangleContainsScreenPoint(rt, screenPoint);
}

void TutorialSpotlight::OnPointerDown(PointerEventData& e) {
    Selectable* target = nullptr;
    for (const auto* list : {&allowed_, &passThrough})
        for (const auto& ref : *list) {
            Selectable* s = ref.get();
            // The first match wins, so an allowed control is taken before a pass-through one under
            // the same point.
            if (!target && s && s->isActiveAndEnabled() && s->IsInteractable() && Contains(s, e.position)) target = s;
        }
    Press* p = FindPress(e.pointerId);
    if (!target) {
        // The id may still hold a slot from a press whose click did not arrive. A miss must drop
        // it, or the next click would go to the old control.
        if (p) *p = Press{};
        return;
    }
    if (!p)
        for (Press& free : pressed_)
            if (!free.used) {
                p = &free;
                break;
            }
    // With all slots taken the press is ignored.
    if (!p) return;
    p->used = true;
    p->pointerId = e.pointerId;
    p->control = target;
    ExecuteEvents::PointerEnter(target->gameObject(), e);
    ExecuteEvents::PointerDown(target->gameObject(), e);
}

void TutorialSpotlight::OnPointerUp(PointerEventData& e) {
    Press* p = FindPress(e.pointerId);
    if (!p) return;
    // The slot stays in use: OnPointerClick needs it to tell this press from a tap on the bare
    // overlay.
    if (Selectable* s = p->control.get()) {
        ExecuteEvents::PointerUp(s->gameObject(), e);
        ExecuteEvents::PointerExit(s->gameObject(), e);
    }
}

void TutorialSpotlight::OnPointerClick(PointerEventData& e) {
    if (Press* p = FindPress(e.pointerId)) {
        // Copied out and the slot freed before the control runs, because a click handler that sets
        // new targets resets the slots.
        Ref<Selectable> control = p->control;
        *p = Press{};
        // A finger that slid off the control before it lifted clicks nothing.
        if (Selectable* s = control.get(); s && Contains(s, e.position)) ExecuteEvents::PointerClick(s->gameObject(), e);
        return;
    }
    if (allowed_.empty()) Clicked.Invoke();
}

void TutorialSpotlight::SetHole(const Rect& rect) {
    // An unchanged hole costs no mesh rebuild, so a caller may set it each frame.
    if (hasHole_ && rect.x == hole_.x && rect.y == hole_.y && rect.width == hole_.width && rect.height == hole_.height)
        return;
    hole_ = rect;
    hasHole_ = true;
    SetVerticesDirty();
}

void TutorialSpotlight::ClearHole() {
    if (!hasHole_) return;
    hasHole_ = false;
    SetVerticesDirty();
}

void TutorialSpotlight::OnPopulateMesh(VertexHelper& vh) {
    vh.Clear();
    const Rect R = rectTransform()->rect();
    const Color c = color();
    if (!hasHole_) {
        Quad(vh, R.x, R.y, R.x + R.width, R.y + R.height, c);
        return;
    }
    const Rect inner = ClampInto(hole_, R);
    const float f = std::max(0.0f, feather);
    // With feather 18, a hole from 40 to 60 gets a ring from 22 to 78. Where the hole touches the
    // overlay's edge, the clamp folds the ring flat and the band on that side is empty.
    const Rect outer = ClampInto({inner.x - f, inner.y - f, inner.width + 2 * f, inner.height + 2 * f}, R);
    const float Rl = R.x, Rr = R.x + R.width, Rb = R.y, Rt = R.y + R.height;
    const float ol = outer.x, orr = outer.x + outer.width, ob = outer.y, ot = outer.y + outer.height;
    Quad(vh, Rl, ot, Rr, Rt, c);   // top band
    Quad(vh, Rl, Rb, Rr, ob, c);   // bottom band
    // The side bands stop at the ring's bottom and top, since a translucent colour drawn twice
    // would show darker.
    Quad(vh, Rl, ob, ol, ot, c);   // left band
    Quad(vh, orr, ob, Rr, ot, c);  // right band
    // The feather ring: full dim at the outer edge, none at the hole's edge.
    const int base = vh.currentVertCount();
    const Color clear = c.WithAlpha(0.0f);
    const Vector2 zero(0.0f);
    const float il = inner.x, ir = inner.x + inner.width, ib = inner.y, it = inner.y + inner.height;
    vh.AddVert(Vector3(il, ib, 0), clear, zero);
    vh.AddVert(Vector3(il, it, 0), clear, zero);
    vh.AddVert(Vector3(ir, it, 0), clear, zero);
    vh.AddVert(Vector3(ir, ib, 0), clear, zero);
    vh.AddVert(Vector3(ol, ob, 0), c, zero);
    vh.AddVert(Vector3(ol, ot, 0), c, zero);
    vh.AddVert(Vector3(orr, ot, 0), c, zero);
    vh.AddVert(Vector3(orr, ob, 0), c, zero);
    // Both loops list their corners from bottom left through top left, so inner corner i pairs
    // with outer corner i + 4. At i = 3, j wraps to 0 and closes the bottom side.
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        vh.AddTriangle(base + i, base + 4 + i, base + 4 + j);
        vh.AddTriangle(base + i, base + 4 + j, base + j);
    }
}

void TutorialFocusFrame::OnPopulateMesh(VertexHelper& vh) {
    vh.Clear();
    const Rect R = rectTransform()->rect();
    // Capped at half the shorter side so that opposite bars meet without crossing: a 10 by 40
    // rectangle with thickness 6 gets 5.
    const float t = std::min({thickness, R.width / 2.0f, R.height / 2.0f});
    if (t <= 0.0f) return;
    const Color c = color();
    const float l = R.x, r = R.x + R.width, b = R.y, tp = R.y + R.height;
    Quad(vh, l, tp - t, r, tp, c);
    Quad(vh, l, b, r, b + t, c);
    Quad(vh, l, b + t, l + t, tp - t, c);
    Quad(vh, r - t, b + t, r, tp - t, c);
}

}  // namespace rl
