/*
 * Tracks the pointer, focus and interactable state of a control, turns it into a tint for the
 * target graphic, and finds neighbours for keyboard movement. Enabled controls sit in one shared
 * registry, filled by OnEnable and emptied by OnDisable, which FindSelectable and FirstNavigable
 * search. The pointer handlers only change counters; Update works out the resulting state and
 * fades towards its colour. Focus is held by the event system, so it is asked for again whenever
 * the state is needed.
 */
#include "platform/ui/selectable.h"

#include <algorithm>

#include "platform/core/time.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/event_system.h"

namespace rl {

namespace {
// The function-local static is built on first use, so start-up order between source files does not
// matter. It holds plain pointers, which is why a control has to leave the list in OnDisable.
std::vector<Selectable*>& Registry() {
    static std::vector<Selectable*> r;
    return r;
}
}  // namespace

const std::vector<Selectable*>& Selectable::allSelectables() { return Registry(); }

Selectable* Selectable::FirstNavigable() {
    for (Selectable* s : Registry())
        if (s->navigation.mode != Navigation::Mode::None && s->IsInteractable() && s->isActiveAndEnabled()) return s;
    return nullptr;
}

void Selectable::Awake() {
    // FindSelectable uses the RectTransform of every candidate without a null check, so one must
    // exist before the control is registered.
    EnsureRectTransform(gameObject());
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
    auto& r = Registry();
    if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
    SnapTint();
}

void Selectable::OnDisable() {
    std::erase(Registry(), this);
    // A release or exit may not arrive while the control is disabled. Without this reset it could
    // come back looking pressed or highlighted.
    pointersDown_ = 0;
    pointersInside_ = 0;
    pressFlash_ = 0.0f;
    if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == gameObject())
        es->SetSelectedGameObject(nullptr);
    SnapTint();
}

void Selectable::SetInteractable(bool on) {
    if (on == interactable_) return;
    interactable_ = on;
    // Switching off also gives up keyboard focus. The tint is not touched here; Update sees the
    // new state and fades to it.
    if (!on) {
        if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == gameObject())
            es->SetSelectedGameObject(nullptr);
    }
}

bool Selectable::IsInteractable() const { return interactable_ && CanvasGroup::AllowsInteraction(gameObject()); }

bool Selectable::IsSelected() const {
    EventSystem* es = EventSystem::current();
    return es && es->currentSelectedGameObject() == gameObject();
}

// The order of the tests is the priority. Disabled hides everything else, a press beats focus, and
// focus beats hovering, so a selected control under the pointer shows its selected colour.
Selectable::SelectionState Selectable::currentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (pointersDown_ > 0 || pressFlash_ > 0.0f) return SelectionState::Pressed;
    if (IsSelected()) return SelectionState::Selected;
    if (pointersInside_ > 0) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

Color Selectable::TargetTint() const {
    Color c = colors.normalColor;
    switch (currentSelectionState()) {
        case SelectionState::Normal: c = colors.normalColor; break;
        case SelectionState::Highlighted: c = colors.highlightedColor; break;
        case SelectionState::Pressed: c = colors.pressedColor; break;
        case SelectionState::Selected: c = colors.selectedColor; break;
        case SelectionState::Disabled: c = colors.disabledColor; break;
    }
    return c * colors.colorMultiplier;
}

// Sets the fade's goal together with the tint, so the next Update finds no new target and starts
// no fade from an old colour.
void Selectable::SnapTint() {
    tint_ = fadeTo_ = transition == Transition::ColorTint ? TargetTint() : Color::white();
    fadeT_ = 1.0f;
    tintValid_ = true;
    if (Graphic* g = targetGraphic.get()) g->SetTintColor(tint_);
}

void Selectable::Update() {
    const float dt = Time::unscaledDeltaTime();
    // The flash runs down even when there is no target graphic, since it also feeds
    // currentSelectionState.
    if (pressFlash_ > 0.0f) pressFlash_ = std::max(0.0f, pressFlash_ - dt);
    Graphic* g = targetGraphic.get();
    if (!g) return;
    const Color target = transition == Transition::ColorTint ? TargetTint() : Color::white();
    if (!tintValid_ || colors.fadeDuration <= 0.0f) {
        tint_ = fadeTo_ = target;
        fadeT_ = 1.0f;
        tintValid_ = true;
    } else {
        if (target != fadeTo_) {
            // A new state fades from wherever the tint is now.
            fadeFrom_ = tint_;
            fadeTo_ = target;
            fadeT_ = 0.0f;
        }
        if (fadeT_ < 1.0f) {
            // With a fadeDuration of 0.1 and a frame of 0.02 seconds, each frame adds 0.2, so the
            // fade ends after about five frames. The cap at 1 stops a long frame from overshooting
            // the colour.
            fadeT_ = std::min(1.0f, fadeT_ + dt / colors.fadeDuration);
            tint_ = Color::Lerp(fadeFrom_, fadeTo_, fadeT_);
        }
    }
    g->SetTintColor(tint_);
}

void Selectable::Select() {
    if (EventSystem* es = EventSystem::current()) es->SetSelectedGameObject(gameObject());
}

void Selectable::OnPointerDown(PointerEventData&) { ++pointersDown_; }
// Stops at zero because OnDisable may have cleared the count before the release arrives; at -1 the
// next press would only bring it back to 0 and not show.
void Selectable::OnPointerUp(PointerEventData&) { pointersDown_ = std::max(0, pointersDown_ - 1); }
void Selectable::OnPointerEnter(PointerEventData&) { ++pointersInside_; }
void Selectable::OnPointerExit(PointerEventData&) { pointersInside_ = std::max(0, pointersInside_ - 1); }
void Selectable::OnSelect(BaseEventData&) {}
void Selectable::OnDeselect(BaseEventData&) {}

void Selectable::OnMove(AxisEventData& e) {
    Selectable* next = nullptr;
    switch (e.moveDir) {
        case MoveDirection::Left: next = FindSelectableOnLeft(); break;
        case MoveDirection::Right: next = FindSelectableOnRight(); break;
        case MoveDirection::Up: next = FindSelectableOnUp(); break;
        case MoveDirection::Down: next = FindSelectableOnDown(); break;
        case MoveDirection::None: break;
    }
    if (next) next->Select();
}

// Searches the registry from this control's edge and returns null when nothing lies ahead. Equal
// scores keep the control that was enabled first.
Selectable* Selectable::FindSelectable(Vector2 dir) const {
    const float len = glm::length(dir);
    if (len <= 0.0f) return nullptr;
    dir /= len;
    const Rect me = GetComponent<RectTransform>()->screenRect();
    const Vector2 from(me.x + me.width * 0.5f, me.y + me.height * 0.5f);
    // Start from our edge in that direction, so wide neighbours side by side still count as "beside".
    const Vector2 edge = from + Vector2(dir.x * me.width * 0.5f, dir.y * me.height * 0.5f);
    Selectable* best = nullptr;
    float bestScore = 0.0f;
    for (Selectable* s : Registry()) {
        if (s == this || !s->isActiveAndEnabled() || !s->IsInteractable() ||
            s->navigation.mode == Navigation::Mode::None)
            continue;
        const Rect r = s->GetComponent<RectTransform>()->screenRect();
        const Vector2 to = Vector2(r.x + r.width * 0.5f, r.y + r.height * 0.5f) - edge;
        const float along = glm::dot(dir, to);
        // Drops candidates behind or exactly beside the edge point. It also keeps the division
        // below from dividing by zero, as a zero offset gives a zero dot product.
        if (along <= 0.0f) continue;
        // Prefer what is straight ahead and near: along / distance squared.
        const float score = along / glm::dot(to, to);
        if (score > bestScore) {
            bestScore = score;
            best = s;
        }
    }
    return best;
}

namespace {
// Says whether a search by position may run along an axis. Explicit answers false because the four
// finders handle that mode before asking.
bool Allows(const Navigation& n, bool horizontal) {
    switch (n.mode) {
        case Navigation::Mode::None:
        case Navigation::Mode::Explicit: return false;
        case Navigation::Mode::Horizontal: return horizontal;
        case Navigation::Mode::Vertical: return !horizontal;
        case Navigation::Mode::Automatic: return true;
    }
    return false;
}
}  // namespace

Selectable* Selectable::FindSelectableOnLeft() const {
    // In Explicit mode the link alone decides, with no search by position; the other three
    // directions work the same way.
    if (navigation.mode == Navigation::Mode::Explicit) return navigation.selectOnLeft.get();
    return Allows(navigation, true) ? FindSelectable({-1.0f, 0.0f}) : nullptr;
}
Selectable* Selectable::FindSelectableOnRight() const {
    if (navigation.mode == Navigation::Mode::Explicit) return navigation.selectOnRight.get();
    return Allows(navigation, true) ? FindSelectable({1.0f, 0.0f}) : nullptr;
}
Selectable* Selectable::FindSelectableOnUp() const {
    if (navigation.mode == Navigation::Mode::Explicit) return navigation.selectOnUp.get();
    return Allows(navigation, false) ? FindSelectable({0.0f, 1.0f}) : nullptr;
}
Selectable* Selectable::FindSelectableOnDown() const {
    if (navigation.mode == Navigation::Mode::Explicit) return navigation.selectOnDown.get();
    return Allows(navigation, false) ? FindSelectable({0.0f, -1.0f}) : nullptr;
}

}  // namespace rl
