/*
 * Turns a frame of pointers and navigation keys into handler calls on UI objects. Process matches
 * the frame's pointers to slots in pointers_ by id, raycasts them, and runs hover changes first,
 * then press, move or lift, and keyboard navigation last. A slot carries a pointer's press, drag
 * and hover targets from one frame to the next, so Press decides what Move and Lift later act on.
 * The list of enabled systems, the finger claims and the input source are shared by all event
 * systems, while the slots and the selection belong to one.
 */
#include "platform/ui/event_system.h"

#include <algorithm>

#include "platform/core/time.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_module.h"

namespace rl {

namespace {
// Enabled systems in the order they were enabled. Being a function-local static, the list is built
// on first use, whatever the order of static initialisation.
std::vector<EventSystem*>& Systems() {
    static std::vector<EventSystem*> s;
    return s;
}
// Compared, never followed: a claimant is only ever looked up by its address.
struct FingerClaim {
    int fingerId;
    const Object* claimant;
};
std::vector<FingerClaim>& Claims() {
    static std::vector<FingerClaim> c = [] {
        std::vector<FingerClaim> v;
        v.reserve(16);  // two hold buttons, a few fingers each: claiming never allocates
        return v;
    }();
    return c;
}
UiInputSource*& Source() {
    static UiInputSource* s = nullptr;
    return s;
}
}  // namespace

// The earliest enabled system wins; when it is disabled, the next one in the list takes over.
EventSystem* EventSystem::current() {
    auto& s = Systems();
    return s.empty() ? nullptr : s.front();
}

void EventSystem::OnEnable() {
    auto& s = Systems();
    // The search keeps a system from being listed twice.
    if (std::find(s.begin(), s.end(), this) == s.end()) s.push_back(this);
}

void EventSystem::OnDisable() {
    // Leaves the list first, so handlers called by the releases below no longer get this system
    // from current().
    std::erase(Systems(), this);
    for (PointerState& p : pointers_)
        if (p.inUse) Release(p);
    SetSelectedGameObject(nullptr);
}

void EventSystem::SetInputSource(UiInputSource* source) { Source() = source; }
UiInputSource* EventSystem::inputSource() { return Source(); }

// Selecting what is already selected sends nothing. Passing nullptr only deselects.
void EventSystem::SetSelectedGameObject(GameObject* go) {
    GameObject* old = selected_.get();
    if (old == go) return;
    BaseEventData e;
    e.eventSystem = this;
    // Stored before either event goes out, so both the OnDeselect and the OnSelect handler already
    // see the new object in currentSelectedGameObject.
    selected_ = go;
    if (old) ExecuteEvents::Execute<IDeselectHandler>(old, [&](IDeselectHandler& h) { h.OnDeselect(e); });
    if (go) ExecuteEvents::Execute<ISelectHandler>(go, [&](ISelectHandler& h) { h.OnSelect(e); });
}

// The inUse test matters: a free slot still holds a default pointerId that could equal a real one.
EventSystem::PointerState* EventSystem::FindState(int id) {
    for (PointerState& p : pointers_)
        if (p.inUse && p.data.pointerId == id) return &p;
    return nullptr;
}
const EventSystem::PointerState* EventSystem::FindState(int id) const {
    for (const PointerState& p : pointers_)
        if (p.inUse && p.data.pointerId == id) return &p;
    return nullptr;
}

EventSystem::PointerState* EventSystem::AcquireState(int id) {
    if (PointerState* p = FindState(id)) return p;
    for (PointerState& p : pointers_)
        if (!p.inUse) {
            // A full reset, so no press, hover or drag target of the slot's last pointer reaches
            // the new one.
            p = PointerState{};
            p.inUse = true;
            p.data.pointerId = id;
            p.data.eventSystem = this;
            return &p;
        }
    return nullptr;  // more fingers than we track: the extra ones are ignored
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    const PointerState* s = FindState(pointerId);
    return s && s->data.pointerCurrentRaycast.get() != nullptr;
}

// Differs from IsPointerOverGameObject: a finger pressed on a button and slid off it stays owned,
// and one pressed on the world and slid over a button is not.
bool EventSystem::OwnsFinger(int pointerId) const {
    const PointerState* s = FindState(pointerId);
    return s && s->pressed && s->owned;
}

int EventSystem::FingersOwnedByUi(int* out, int max) const {
    int n = 0;
    for (const PointerState& p : pointers_)
        if (p.inUse && p.pressed && p.owned && n < max) out[n++] = p.data.pointerId;
    return n;
}

bool EventSystem::UiOwnsFinger(int fingerId) {
    EventSystem* es = current();
    return es && es->OwnsFinger(fingerId);
}

// A finger and claimant pair is stored once, so repeating a claim each frame adds nothing and one
// ReleaseFinger undoes it. Two widgets claiming finger 3 make two entries, and FingerClaimed(3)
// stays true until both let go.
void EventSystem::ClaimFinger(int fingerId, const Object* claimant) {
    auto& claims = Claims();
    for (const FingerClaim& c : claims)
        if (c.fingerId == fingerId && c.claimant == claimant) return;
    claims.push_back({fingerId, claimant});
}

void EventSystem::ReleaseFinger(int fingerId, const Object* claimant) {
    std::erase_if(Claims(), [&](const FingerClaim& c) { return c.fingerId == fingerId && c.claimant == claimant; });
}

void EventSystem::ReleaseFingers(const Object* claimant) {
    std::erase_if(Claims(), [&](const FingerClaim& c) { return c.claimant == claimant; });
}

bool EventSystem::FingerClaimed(int fingerId) {
    for (const FingerClaim& c : Claims())
        if (c.fingerId == fingerId) return true;
    return false;
}

// Points into a slot that is reused after release, so the pointer should not be kept across
// frames.
const PointerEventData* EventSystem::GetPointer(int pointerId) const {
    const PointerState* s = FindState(pointerId);
    return s ? &s->data : nullptr;
}

void EventSystem::Process(const UiInputFrame& frame) {
    UiModule& ui = UiModule::Instance();
    // Marks every slot as unseen; the loop below marks those present in this frame, and what stays
    // unmarked at the end has vanished.
    for (PointerState& p : pointers_) p.seen = false;
    for (int i = 0; i < frame.pointerCount; ++i) {
        const UiPointer& in = frame.pointers[static_cast<size_t>(i)];
        PointerState* s = AcquireState(in.id);
        if (!s) continue;
        s->seen = true;
        s->hover = in.hover;
        PointerEventData& d = s->data;
        // The event data lives as long as the pointer, so last frame's flag has to be cleared.
        d.used = false;
        d.delta = s->pressed || s->hover ? in.position - d.position : Vector2(0.0f);
        d.position = in.position;
        GameObject* hit = ui.Raycast(in.position);
        d.pointerCurrentRaycast = hit;
        // A touch is over things only while it is down; a mouse hovers.
        if (in.pressed || in.hover) EnterExit(*s, hit);
        // Compares this frame's button with the slot's pressed flag, so Press and Lift run on the
        // change and Move runs while the pointer is held. Hover was updated just before, so enter
        // events precede the press.
        if (in.pressed && !s->pressed) Press(*s, hit);
        else if (in.pressed && s->pressed) Move(*s);
        else if (!in.pressed && s->pressed) Lift(*s, hit);
        if (!in.pressed && !in.hover) Release(*s);
    }
    // Pointers that vanished without a release (focus lost, touch cancelled) end where they were.
    for (PointerState& p : pointers_)
        if (p.inUse && !p.seen) Release(p);
    Navigate(frame);
}

// Ends a pointer in a fixed order: lift, then exit from everything hovered, then the reset, which
// wipes the targets the first two steps need. After a normal release Lift has already run and
// cleared pressed, so only the exits remain.
void EventSystem::Release(PointerState& s) {
    // A touch that vanished while down was cancelled: it lets go without clicking.
    s.data.eligibleForClick = false;
    if (s.pressed) Lift(s, s.data.pointerCurrentRaycast.get());
    EnterExit(s, nullptr);
    s = PointerState{};
}

void EventSystem::Press(PointerState& s, GameObject* hit) {
    PointerEventData& d = s.data;
    s.pressed = true;
    // Decided once per press and kept until Lift, wherever the finger goes meanwhile.
    s.owned = hit != nullptr;
    d.eligibleForClick = true;
    d.delta = Vector2(0.0f);
    d.dragging = false;
    d.useDragThreshold = true;
    d.pressPosition = d.position;
    d.pointerPressRaycast = hit;
    d.clickTime = Time::unscaledTime();
    d.clickCount = 1;
    // A touch or click moves focus away from whatever the keyboard had selected.
    if (selected_) SetSelectedGameObject(nullptr);
    GameObject* pressed = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
        hit, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
    // With no down handler up the hierarchy, an object that only handles clicks still becomes the
    // pressed one, or Lift would never click it.
    if (!pressed) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);
    d.pointerPress = pressed;
    d.rawPointerPress = hit;
    // Looked up separately from the pressed object, so a button inside a draggable panel can take
    // the press while the panel takes the drag.
    GameObject* drag = ExecuteEvents::GetEventHandler<IDragHandler>(hit);
    d.pointerDrag = drag;
    if (drag)
        ExecuteEvents::Execute<IInitializePotentialDragHandler>(
            drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(d); });
}

void EventSystem::Move(PointerState& s) {
    PointerEventData& d = s.data;
    GameObject* drag = d.pointerDrag.get();
    if (!drag) return;
    if (!d.dragging) {
        const Vector2 moved = d.position - d.pressPosition;
        // Compares squares to avoid a root. With a threshold of 10, a move of (6, 8) gives 100 >=
        // 100 and starts the drag.
        const bool beyond = glm::dot(moved, moved) >= pixelDragThreshold * pixelDragThreshold;
        if (!d.useDragThreshold || beyond) {
            ExecuteEvents::Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
            d.dragging = true;
        }
    }
    // A finger held still during a drag sends no OnDrag.
    if (d.dragging && (d.delta.x != 0.0f || d.delta.y != 0.0f)) {
        // Dragging something other than what was pressed cancels the press and its click.
        if (d.pointerPress.get() && d.pointerPress.get() != drag) {
            ExecuteEvents::PointerUp(d.pointerPress.get(), d);
            d.eligibleForClick = false;
            d.pointerPress = nullptr;
            d.rawPointerPress = nullptr;
        }
        ExecuteEvents::Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(d); });
    }
}

// Handlers run in the order up, click, end of drag. The targets are cleared only afterwards,
// because a hovering mouse keeps its slot and the next press must start without them.
void EventSystem::Lift(PointerState& s, GameObject* hit) {
    PointerEventData& d = s.data;
    GameObject* pressed = d.pointerPress.get();
    if (pressed) ExecuteEvents::PointerUp(pressed, d);
    // A click needs the handler found from the lift point to be the pressed object, so pressing
    // one child of a button and lifting over another still clicks the button.
    GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);
    if (pressed && pressed == clickHandler && d.eligibleForClick) ExecuteEvents::PointerClick(pressed, d);
    if (d.dragging && d.pointerDrag.get())
        ExecuteEvents::Execute<IEndDragHandler>(d.pointerDrag.get(), [&](IEndDragHandler& h) { h.OnEndDrag(d); });
    d.eligibleForClick = false;
    d.dragging = false;
    d.pointerPress = nullptr;
    d.rawPointerPress = nullptr;
    d.pointerDrag = nullptr;
    s.pressed = false;
    s.owned = false;
}

namespace {
bool IsAncestorOrSelf(const GameObject* a, const GameObject* of) {
    for (const Transform* t = of ? of->transform() : nullptr; t; t = t->parent())
        if (t->gameObject() == a) return true;
    return false;
}
}  // namespace

// Hover covers a whole chain of parents. Going from button A to button B in one panel, the panel
// is the common object: A gets an exit, B an enter, the panel nothing. A null target exits the
// chain up to the root.
void EventSystem::EnterExit(PointerState& s, GameObject* target) {
    PointerEventData& d = s.data;
    GameObject* old = d.pointerEnter.get();
    if (old == target) return;
    // The deepest object both chains share keeps its hover; everything below it changes.
    GameObject* common = nullptr;
    if (old && target)
        for (Transform* t = old->transform(); t; t = t->parent())
            if (IsAncestorOrSelf(t->gameObject(), target)) {
                common = t->gameObject();
                break;
            }
    // Without a common object the walk runs to the root. Exits go from the deepest object upwards,
    // and all of them come before the first enter.
    for (Transform* t = old ? old->transform() : nullptr; t && t->gameObject() != common; t = t->parent())
        ExecuteEvents::PointerExit(t->gameObject(), d);
    d.pointerEnter = target;
    for (Transform* t = target ? target->transform() : nullptr; t && t->gameObject() != common; t = t->parent())
        ExecuteEvents::PointerEnter(t->gameObject(), d);
}

void EventSystem::Navigate(const UiInputFrame& frame) {
    if (!sendNavigationEvents) return;
    GameObject* sel = selected_.get();
    // An object switched off while selected must not receive keys, so it is dropped and a move in
    // this frame picks a new start.
    if (sel && !sel->activeInHierarchy()) {
        SetSelectedGameObject(nullptr);
        sel = nullptr;
    }
    const bool moved = frame.moveX != 0 || frame.moveY != 0;
    if (moved && !sel) {
        // The first key press only brings focus onto the screen.
        GameObject* first = firstSelectedGameObject.get();
        if (!first || !first->activeInHierarchy()) {
            first = nullptr;
            if (Selectable* s = Selectable::FirstNavigable()) first = s->gameObject();
        }
        SetSelectedGameObject(first);
        // Submit and cancel in the same frame are skipped too, so they don't act on an object that
        // has only just gained focus.
        return;
    }
    if (moved && sel) {
        AxisEventData e;
        e.eventSystem = this;
        e.moveVector = {float(frame.moveX), float(frame.moveY)};
        // The larger axis wins and a tie goes to the horizontal one: (1, 1) moves Right.
        if (std::abs(frame.moveX) >= std::abs(frame.moveY))
            e.moveDir = frame.moveX > 0 ? MoveDirection::Right : MoveDirection::Left;
        else
            e.moveDir = frame.moveY > 0 ? MoveDirection::Up : MoveDirection::Down;
        ExecuteEvents::Execute<IMoveHandler>(sel, [&](IMoveHandler& h) { h.OnMove(e); });
    }
    // Reads the selection again, since OnMove may have changed it; submit then goes to the newly
    // selected object. Cancel does the same after submit.
    if (frame.submit && (sel = selected_.get())) {
        BaseEventData e;
        e.eventSystem = this;
        ExecuteEvents::Submit(sel, e);
    }
    if (frame.cancel && (sel = selected_.get())) {
        BaseEventData e;
        e.eventSystem = this;
        ExecuteEvents::Execute<ICancelHandler>(sel, [&](ICancelHandler& h) { h.OnCancel(e); });
    }
}

}  // namespace rl
