#pragma once
// Pointer, selection and navigation events, and the interfaces components implement to
// receive them. A component gets an event when it is enabled on an active object; the
// event system looks for handlers on the object hit and then up its parents.
#include "platform/core/object.h"

namespace rl {

class EventSystem;

struct BaseEventData {
    EventSystem* eventSystem = nullptr;
    bool used = false;
    void Use() { used = true; }
};

enum class MoveDirection { None, Left, Up, Right, Down };

struct AxisEventData : BaseEventData {
    MoveDirection moveDir = MoveDirection::None;
    Vector2 moveVector{0.0f};
};

struct PointerEventData : BaseEventData {
    int pointerId = 0;             // finger id (the mouse reports its own id)
    Vector2 position{0.0f};        // screen pixels, origin bottom left
    Vector2 delta{0.0f};           // since the last frame
    Vector2 pressPosition{0.0f};
    float clickTime = 0.0f;        // unscaled time of the press
    int clickCount = 0;
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;  // handlers of InitializePotentialDrag may switch it off
    Ref<GameObject> pointerEnter;          // the object the pointer is over (and its parents entered)
    Ref<GameObject> pointerPress;          // the object that took the press
    Ref<GameObject> rawPointerPress;       // the object hit at the press, handler or not
    Ref<GameObject> pointerDrag;           // the object that receives drags
    Ref<GameObject> pointerCurrentRaycast; // the topmost raycast target under the pointer now
    Ref<GameObject> pointerPressRaycast;   // the topmost raycast target at the press
};

class IEventSystemHandler {
public:
    virtual ~IEventSystemHandler() = default;
};

class IPointerEnterHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};
class IPointerExitHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerExit(PointerEventData& e) = 0;
};
class IPointerDownHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IInitializePotentialDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
class IBeginDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
class ISelectHandler : public virtual IEventSystemHandler {
public:
    virtual void OnSelect(BaseEventData& e) = 0;
};
class IDeselectHandler : public virtual IEventSystemHandler {
public:
    virtual void OnDeselect(BaseEventData& e) = 0;
};
class IMoveHandler : public virtual IEventSystemHandler {
public:
    virtual void OnMove(AxisEventData& e) = 0;
};
class ISubmitHandler : public virtual IEventSystemHandler {
public:
    virtual void OnSubmit(BaseEventData& e) = 0;
};
class ICancelHandler : public virtual IEventSystemHandler {
public:
    virtual void OnCancel(BaseEventData& e) = 0;
};

// Delivers events to the handlers on an object.
class ExecuteEvents {
public:
    // Calls fn(handler) for every enabled handler of type H on `go`; true if there was one.
    template <class H, class Fn>
    static bool Execute(GameObject* go, Fn&& fn) {
        if (!go || !go->activeInHierarchy()) return false;
        bool any = false;
        const auto& comps = go->components();
        for (size_t i = 0; i < comps.size(); ++i) {
            Component* c = comps[i].get();
            if (!c->enabled() || !c->IsAlive()) continue;
            if (H* h = dynamic_cast<H*>(c)) {
                fn(*h);
                any = true;
            }
        }
        return any;
    }
    template <class H>
    static bool CanHandle(const GameObject* go) {
        if (!go || !go->activeInHierarchy()) return false;
        for (const auto& c : go->components())
            if (c->enabled() && c->IsAlive() && dynamic_cast<H*>(c.get())) return true;
        return false;
    }
    // The first object from `go` up its parents that handles H.
    template <class H>
    static GameObject* GetEventHandler(GameObject* go) {
        for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
            if (CanHandle<H>(t->gameObject())) return t->gameObject();
        return nullptr;
    }
    // Delivers to the first handler from `go` up; returns the object that handled it.
    template <class H, class Fn>
    static GameObject* ExecuteHierarchy(GameObject* go, Fn&& fn) {
        GameObject* target = GetEventHandler<H>(go);
        if (target) Execute<H>(target, fn);
        return target;
    }

    static bool PointerEnter(GameObject* go, PointerEventData& e) {
        return Execute<IPointerEnterHandler>(go, [&](IPointerEnterHandler& h) { h.OnPointerEnter(e); });
    }
    static bool PointerExit(GameObject* go, PointerEventData& e) {
        return Execute<IPointerExitHandler>(go, [&](IPointerExitHandler& h) { h.OnPointerExit(e); });
    }
    static bool PointerDown(GameObject* go, PointerEventData& e) {
        return Execute<IPointerDownHandler>(go, [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
    }
    static bool PointerUp(GameObject* go, PointerEventData& e) {
        return Execute<IPointerUpHandler>(go, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
    }
    static bool PointerClick(GameObject* go, PointerEventData& e) {
        return Execute<IPointerClickHandler>(go, [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
    }
    static bool Submit(GameObject* go, BaseEventData& e) {
        return Execute<ISubmitHandler>(go, [&](ISubmitHandler& h) { h.OnSubmit(e); });
    }
};

}  // namespace rl
