/*
 * Sends clicks, submits and setters through one Set, which updates the graphic before listeners
 * hear of a real change.
 */
#include "platform/ui/toggle.h"

namespace rl {

void Toggle::Set(bool on, bool notify) {
    const bool changed = on != isOn_;
    isOn_ = on;
    if (Graphic* g = graphic.get()) g->SetEnabled(isOn_);
    if (changed && notify) onValueChanged.Invoke(isOn_);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    // Brings the graphic in line with the stored state without raising an event.
    Set(isOn_, false);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (isActiveAndEnabled() && IsInteractable()) SetIsOn(!isOn_);
}

void Toggle::OnSubmit(BaseEventData&) {
    if (isActiveAndEnabled() && IsInteractable()) SetIsOn(!isOn_);
}

}  // namespace rl
