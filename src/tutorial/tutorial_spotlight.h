#pragma once
// The tutorial's dimming layer: covers the whole screen with a soft-edged rectangular
// hole, takes every press that reaches the overlay, and passes presses on only to the
// controls a step allows.
#include <array>
#include <vector>

#include "platform/core/app.h"
#include "platform/core/event.h"
#include "platform/ui/event_interfaces.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_input.h"

namespace rl {

class Selectable;

class TutorialSpotlight final : public Graphic,
                                public IPointerDownHandler,
                                public IPointerUpHandler,
                                public IPointerClickHandler {
public:
    float feather = 18.0f;
    // Raised on a tap when no control is allowed.
    Event<> Clicked;

    // Controls that presses may reach through the overlay (none: every tap is a Clicked).
    template <class T>
    void SetAllowedTargets(const std::vector<T*>* targets) {
        ClearAllowed();
        if (!targets) return;
        for (T* t : *targets) AddAllowed(t);
    }
    void SetAllowedTargets(std::nullptr_t) { ClearAllowed(); }
    // Controls that are always reachable through the overlay whatever the step asks (the
    // game's own pause button); a press on them never answers a step.
    std::vector<Ref<Selectable>> passThrough;
    const std::vector<Ref<Selectable>>& allowed() const { return allowed_; }

    void SetHole(const Rect& rect);
    void ClearHole();
    bool hasHole() const { return hasHole_; }
    const Rect& hole() const { return hole_; }

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerClick(PointerEventData& e) override;

protected:
    void OnPopulateMesh(VertexHelper& vh) override;

private:
    struct Press {
        int pointerId = 0;
        Ref<Selectable> control;
        bool used = false;
    };
    void ClearAllowed();
    void AddAllowed(Selectable* s);
    Press* FindPress(int pointerId);
    static bool Contains(const Selectable* s, const Vector2& screenPoint);

    std::vector<Ref<Selectable>> allowed_;
    std::array<Press, UiInputFrame::kMaxPointers> pressed_{};
    Rect hole_{};
    bool hasHole_ = false;
};

// The outline drawn around the hole; never catches input.
class TutorialFocusFrame final : public Graphic {
public:
    TutorialFocusFrame() { raycastTarget = false; }
    float thickness = 6.0f;

protected:
    void OnPopulateMesh(VertexHelper& vh) override;
};

}  // namespace rl
