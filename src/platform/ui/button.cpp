/*
 * Raises onClick for a pointer click or a submit, and relays presses and releases once the
 * Selectable base has handled them.
 */
#include "platform/ui/button.h"

namespace rl {

void Button::OnPointerClick(PointerEventData&) {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
}

void Button::OnSubmit(BaseEventData&) {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    // A fadeDuration of 0 or less still gives 0.1 here.
    pressFlash_ = colors.fadeDuration > 0.0f ? colors.fadeDuration : 0.1f;
    onClick.Invoke();
}

void Button::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (IsInteractable()) onPointerDown.Invoke(e);
}

void Button::OnPointerUp(PointerEventData& e) {
    Selectable::OnPointerUp(e);
    if (IsInteractable()) onPointerUp.Invoke(e);
}

}  // namespace rl
