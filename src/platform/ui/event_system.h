#pragma once
// Turns pointers and navigation keys into UI events.
//
// Each pointer (finger id) is tracked on its own, so several fingers can press several
// controls at once. A finger whose press landed on the UI is owned by the UI until it
// lifts. A widget that reads touches itself (a hold button with a touch margin) claims
// the fingers it takes, and game code that reads raw touches (the car's steering) asks
// FingerClaimed and leaves those fingers alone, without knowing which widget took them.
// The UI module runs Process each frame after input; without an event system in the
// scene it makes one as soon as a canvas exists.
#include <array>
#include <vector>

#include "platform/core/object.h"
#include "platform/ui/event_interfaces.h"
#include "platform/ui/ui_input.h"

namespace rl {

class EventSystem final : public Component {
public:
    // The first enabled event system, or nullptr.
    static EventSystem* current();

    // Arrow keys and Return move between and press selectables; off while a modal
    // layer (the tutorial overlay) holds the keyboard.
    bool sendNavigationEvents = true;
    // How far (pixels) a press must move before it becomes a drag.
    float pixelDragThreshold = 10.0f;
    // Selected by the first navigation key when nothing is selected.
    Ref<GameObject> firstSelectedGameObject;

    GameObject* currentSelectedGameObject() const { return selected_.get(); }
    void SetSelectedGameObject(GameObject* go);

    // The pointer is on screen and over a raycast target.
    bool IsPointerOverGameObject(int pointerId) const;
    // The pointer is down and its press landed on the UI.
    bool OwnsFinger(int pointerId) const;
    // Writes the owned finger ids into `out` (up to `max`); returns how many.
    int FingersOwnedByUi(int* out, int max) const;
    // Null-safe shortcut for game code: does the current event system own this finger?
    static bool UiOwnsFinger(int fingerId);

    // A widget takes a finger for itself until it lets go; claims by several widgets on one
    // finger each count. The claims belong to the UI as a whole, not to one event system, so
    // they hold in a scene (or a test) that has none: a claimant releases its own when it is
    // switched off.
    static void ClaimFinger(int fingerId, const Object* claimant);
    static void ReleaseFinger(int fingerId, const Object* claimant);
    static void ReleaseFingers(const Object* claimant);
    static bool FingerClaimed(int fingerId);

    // The state of a tracked pointer, or nullptr.
    const PointerEventData* GetPointer(int pointerId) const;

    // Replaces the input the UI reads (nullptr: the game's input). Not owned.
    static void SetInputSource(UiInputSource* source);
    static UiInputSource* inputSource();

    // One frame of input: pointer presses, moves, releases, then navigation.
    void Process(const UiInputFrame& frame);

protected:
    void OnEnable() override;
    void OnDisable() override;
    bool WantsFrameCallbacks() const override { return false; }

private:
    struct PointerState {
        bool inUse = false;
        bool pressed = false;
        bool owned = false;
        bool seen = false;
        bool hover = false;
        PointerEventData data;
    };
    PointerState* FindState(int id);
    const PointerState* FindState(int id) const;
    PointerState* AcquireState(int id);
    void Release(PointerState& s);
    void Press(PointerState& s, GameObject* hit);
    void Move(PointerState& s);
    void Lift(PointerState& s, GameObject* hit);
    void EnterExit(PointerState& s, GameObject* target);
    void Navigate(const UiInputFrame& frame);

    std::array<PointerState, UiInputFrame::kMaxPointers> pointers_{};
    Ref<GameObject> selected_;
};

}  // namespace rl
