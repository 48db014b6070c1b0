#pragma once
// An on/off control; a click or Return flips it and shows or hides its check graphic.
#include "platform/core/event.h"
#include "platform/ui/selectable.h"

namespace rl {

class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    Ref<Graphic> graphic;  // shown while on
    bool isOn() const { return isOn_; }
    void SetIsOn(bool on) { Set(on, true); }
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }
    Event<bool> onValueChanged;

    void OnPointerClick(PointerEventData& e) override;
    void OnSubmit(BaseEventData& e) override;

protected:
    void OnEnable() override;

private:
    void Set(bool on, bool notify);
    bool isOn_ = true;
};

}  // namespace rl
