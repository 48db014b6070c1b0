#pragma once
// What the event system reads each frame: the pointers on screen and the navigation keys.
// The default source reads the game's input; tests and tools can swap in a scripted one.
#include <array>

#include "platform/core/mathf.h"

namespace rl {

struct UiPointer {
    int id = 0;
    Vector2 position{0.0f};  // screen pixels, origin bottom left
    bool pressed = false;    // down now
    bool hover = false;      // stays on screen while not pressed (a mouse); touches leave when lifted
};

struct UiInputFrame {
    static constexpr int kMaxPointers = 12;
    std::array<UiPointer, kMaxPointers> pointers{};
    int pointerCount = 0;
    int moveX = 0, moveY = 0;  // -1, 0 or 1: a navigation key went down this frame
    bool submit = false;       // Return went down this frame
    bool cancel = false;       // Escape went down this frame

    void Clear() {
        pointerCount = 0;
        moveX = moveY = 0;
        submit = cancel = false;
    }
    void AddPointer(const UiPointer& p) {
        if (pointerCount < kMaxPointers) pointers[static_cast<size_t>(pointerCount++)] = p;
    }
};

class UiInputSource {
public:
    virtual ~UiInputSource() = default;
    virtual void Read(UiInputFrame& frame) = 0;
};

// A hand-driven source: pointers stay where they were put until moved or released;
// key presses count for the next frame only.
class ScriptedUiInput final : public UiInputSource {
public:
    void Press(int id, const Vector2& position) { Set(id, position, true); }
    void Move(int id, const Vector2& position) { Set(id, position, Find(id) ? Find(id)->pressed : true); }
    // Lifts a finger: it is reported released for one frame, then gone.
    void Release(int id);
    void Hover(int id, const Vector2& position) { Set(id, position, false, true); }
    void PressMove(int x, int y) {
        moveX_ = x;
        moveY_ = y;
    }
    void PressSubmit() { submit_ = true; }
    void PressCancel() { cancel_ = true; }
    void Clear() { frame_.Clear(); }

    void Read(UiInputFrame& frame) override;

private:
    UiPointer* Find(int id);
    void Set(int id, const Vector2& position, bool pressed, bool hover = false);
    UiInputFrame frame_;
    std::array<bool, UiInputFrame::kMaxPointers> lifted_{};
    int moveX_ = 0, moveY_ = 0;
    bool submit_ = false, cancel_ = false;
};

}  // namespace rl
