#pragma once
// A pressable control: a click (press and release on it) or Return while it is
// selected raises onClick.
#include "platform/core/event.h"
#include "platform/ui/selectable.h"

namespace rl {

class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    Event<> onClick;
    // Raised when a finger goes down on / comes up from the button (it owns that finger between).
    Event<const PointerEventData&> onPointerDown;
    Event<const PointerEventData&> onPointerUp;

    void OnPointerClick(PointerEventData& e) override;
    void OnSubmit(BaseEventData& e) override;
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
};

}  // namespace rl
