/*
 * Keeps a value within its range and shows it by moving the anchors of the fill and handle.
 * Dragging, keys and the public setters all end in Set, which limits the value, places the visuals
 * and then notifies. Pointer positions become a 0 to 1 fraction of the track before they become a
 * value.
 */
#include "platform/ui/slider.h"

#include <cmath>

namespace rl {

void Slider::SetMinValue(float v) {
    min_ = v;
    Set(value_, true);
    UpdateVisuals();
}
void Slider::SetMaxValue(float v) {
    max_ = v;
    Set(value_, true);
    UpdateVisuals();
}
void Slider::SetWholeNumbers(bool on) {
    wholeNumbers_ = on;
    Set(value_, true);
    UpdateVisuals();
}

float Slider::normalizedValue() const {
    if (std::fabs(max_ - min_) < 1e-12f) return 0.0f;
    return Mathf::InverseLerp(min_, max_, value_);
}

void Slider::Set(float v, bool notify) {
    // NaN would pass through the clamp and never equal the stored value, so non-finite input falls
    // back to the minimum.
    if (!std::isfinite(v)) v = min_;
    const float lo = std::min(min_, max_), hi = std::max(min_, max_);
    v = Mathf::Clamp(v, lo, hi);
    if (wholeNumbers_) v = std::round(v);
    // An unchanged value raises no event, but the visuals are still placed because the range or
    // direction may have changed.
    if (v == value_) {
        UpdateVisuals();
        return;
    }
    value_ = v;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(value_);
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    Set(value_, false);
}

void Slider::UpdateVisuals() {
    const float n = normalizedValue();
    const int axis = horizontal() ? 0 : 1;
    if (RectTransform* fill = fillRect.get()) {
        Vector2 mn(0.0f), mx(1.0f);
        // At a fraction of 0.25 a reversed fill spans anchors 0.75 to 1, and a normal one 0 to
        // 0.25.
        if (reversed()) mn[axis] = 1.0f - n;
        else mx[axis] = n;
        fill->SetAnchors(mn, mx);
    }
    if (RectTransform* handle = handleRect.get()) {
        Vector2 mn(0.0f), mx(1.0f);
        mn[axis] = mx[axis] = reversed() ? 1.0f - n : n;
        handle->SetAnchors(mn, mx);
    }
}

void Slider::UpdateFromPointer(const PointerEventData& e) {
    // The area the handle (or fill) moves in is the track; without either, the slider itself.
    RectTransform* area = nullptr;
    if (handleRect && handleRect->parentRect()) area = handleRect->parentRect();
    else if (fillRect && fillRect->parentRect()) area = fillRect->parentRect();
    else area = GetComponent<RectTransform>();
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(area, e.position, local)) return;
    const Rect r = area->rect();
    const int axis = horizontal() ? 0 : 1;
    const float size = axis == 0 ? r.width : r.height;
    if (size <= 0.0f) return;
    // The rectangle's start is relative to its pivot. For a 200-wide track with a centred pivot it
    // is -100, so a local x of 50 gives 150/200 = 0.75.
    float n = Mathf::Clamp01((local[axis] - (axis == 0 ? r.x : r.y)) / size);
    if (reversed()) n = 1.0f - n;
    SetNormalizedValue(n);
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (IsInteractable()) UpdateFromPointer(e);
}

void Slider::OnDrag(PointerEventData& e) {
    if (IsInteractable()) UpdateFromPointer(e);
}

void Slider::OnMove(AxisEventData& e) {
    if (!IsInteractable()) {
        Selectable::OnMove(e);
        return;
    }
    // Along the slider's own axis the keys change the value; across it they move focus.
    const bool h = horizontal();
    const float step = wholeNumbers_ ? 1.0f : (max_ - min_) * 0.1f;
    float sign = 0.0f;
    if (h && e.moveDir == MoveDirection::Right) sign = 1.0f;
    if (h && e.moveDir == MoveDirection::Left) sign = -1.0f;
    if (!h && e.moveDir == MoveDirection::Up) sign = 1.0f;
    if (!h && e.moveDir == MoveDirection::Down) sign = -1.0f;
    if (sign == 0.0f) {
        Selectable::OnMove(e);
        return;
    }
    // A reversed slider lowers its value on the key that would raise it, so the handle still moves
    // the way the arrow points.
    if (reversed()) sign = -sign;
    SetValue(value_ + sign * step);
}

}  // namespace rl
