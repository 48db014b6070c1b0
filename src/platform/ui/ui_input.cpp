/*
 * Holds scripted pointers between frames and copies them out on each Read. Release only marks a
 * touch as lifted; Read reports it once and then removes it.
 */
#include "platform/ui/ui_input.h"

namespace rl {

UiPointer* ScriptedUiInput::Find(int id) {
    for (int i = 0; i < frame_.pointerCount; ++i)
        if (frame_.pointers[static_cast<size_t>(i)].id == id) return &frame_.pointers[static_cast<size_t>(i)];
    return nullptr;
}

void ScriptedUiInput::Set(int id, const Vector2& position, bool pressed, bool hover) {
    if (UiPointer* p = Find(id)) {
        p->position = position;
        p->pressed = pressed;
        p->hover = hover;
        // Pressing or moving a pointer again before the next Read cancels its pending removal. The
        // flags share their index with the pointer array.
        lifted_[static_cast<size_t>(p - frame_.pointers.data())] = false;
        return;
    }
    const int before = frame_.pointerCount;
    frame_.AddPointer({id, position, pressed, hover});
    // A full frame ignores the new pointer, so the count stays at 12 and there is no flag slot to
    // write.
    if (frame_.pointerCount > before) lifted_[static_cast<size_t>(before)] = false;
}

void ScriptedUiInput::Release(int id) {
    if (UiPointer* p = Find(id)) {
        p->pressed = false;
        if (!p->hover) lifted_[static_cast<size_t>(p - frame_.pointers.data())] = true;
    }
}

void ScriptedUiInput::Read(UiInputFrame& out) {
    out.Clear();
    for (int i = 0; i < frame_.pointerCount; ++i) out.AddPointer(frame_.pointers[static_cast<size_t>(i)]);
    out.moveX = moveX_;
    out.moveY = moveY_;
    out.submit = submit_;
    out.cancel = cancel_;
    moveX_ = moveY_ = 0;
    submit_ = cancel_ = false;
    // Lifted touches were reported once as released; now they leave the screen.
    int w = 0;
    // Closes gaps in place: with slot 1 of three lifted, slot 2 moves to slot 1. Flags past the
    // new count may stay set, and Set clears one when its slot is reused.
    for (int i = 0; i < frame_.pointerCount; ++i) {
        if (lifted_[static_cast<size_t>(i)]) continue;
        frame_.pointers[static_cast<size_t>(w)] = frame_.pointers[static_cast<size_t>(i)];
        lifted_[static_cast<size_t>(w)] = false;
        ++w;
    }
    frame_.pointerCount = w;
}

}  // namespace rl
