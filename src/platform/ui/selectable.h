#pragma once
// The base of every control the player can press or reach with the keyboard:
// interactable switch, colour tint transition and navigation between controls.
#include <vector>

#include "platform/core/color.h"
#include "platform/core/object.h"
#include "platform/ui/event_interfaces.h"
#include "platform/ui/graphic.h"

namespace rl {

struct ColorBlock {
    Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1.0f;
    float fadeDuration = 0.1f;  // unscaled seconds, so tints work while the game is paused
};

class Selectable;

struct Navigation {
    enum class Mode { None, Horizontal, Vertical, Automatic, Explicit };
    Mode mode = Mode::Automatic;
    Ref<Selectable> selectOnUp, selectOnDown, selectOnLeft, selectOnRight;  // Explicit mode
};

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler,
                   public IMoveHandler {
public:
    enum class Transition { None, ColorTint };
    enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

    bool interactable() const { return interactable_; }
    void SetInteractable(bool on);
    // Own switch and every canvas group above it.
    bool IsInteractable() const;

    Transition transition = Transition::ColorTint;
    Ref<Graphic> targetGraphic;  // found on the same object at creation when not set
    ColorBlock colors;
    Navigation navigation;

    SelectionState currentSelectionState() const;
    bool IsPressed() const { return pointersDown_ > 0 && IsInteractable(); }
    bool IsHighlighted() const { return pointersInside_ > 0 && IsInteractable(); }
    bool IsSelected() const;
    // Makes this the event system's selected object (keyboard focus).
    void Select();

    Selectable* FindSelectableOnLeft() const;
    Selectable* FindSelectableOnRight() const;
    Selectable* FindSelectableOnUp() const;
    Selectable* FindSelectableOnDown() const;
    // The best enabled, interactable selectable in a screen direction.
    Selectable* FindSelectable(Vector2 direction) const;

    static const std::vector<Selectable*>& allSelectables();
    // The first selectable the keyboard may focus, in the order they were enabled.
    static Selectable* FirstNavigable();

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    void OnSelect(BaseEventData& e) override;
    void OnDeselect(BaseEventData& e) override;
    void OnMove(AxisEventData& e) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    // Jumps the tint to the current state (no fade).
    void SnapTint();
    // For Button's keyboard press: shows the pressed tint for a moment.
    float pressFlash_ = 0.0f;

private:
    Color TargetTint() const;
    bool interactable_ = true;
    int pointersDown_ = 0;
    int pointersInside_ = 0;
    Color tint_ = Color::white();
    Color fadeFrom_ = Color::white();
    Color fadeTo_ = Color::white();
    float fadeT_ = 1.0f;
    bool tintValid_ = false;
};

}  // namespace rl
