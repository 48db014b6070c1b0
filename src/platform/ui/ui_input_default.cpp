// The UI reads the game's input here: touches (the mouse counts as finger 0 on desktop),
// arrow keys for navigation, Return and Escape.
#include "platform/input/input.h"
#include "platform/ui/ui_input.h"

namespace rl {

namespace {
class InputUiSource final : public UiInputSource {
public:
    void Read(UiInputFrame& frame) override {
        frame.Clear();
        const int n = Input::touchCount();
        for (int i = 0; i < n; ++i) {
            const Touch& t = Input::GetTouch(i);
            UiPointer p;
            p.id = t.fingerId;
            p.position = t.position;
            p.pressed = t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
            frame.AddPointer(p);
        }
        if (Input::GetKeyDown(KeyCode::LeftArrow)) frame.moveX = -1;
        else if (Input::GetKeyDown(KeyCode::RightArrow)) frame.moveX = 1;
        if (Input::GetKeyDown(KeyCode::UpArrow)) frame.moveY = 1;
        else if (Input::GetKeyDown(KeyCode::DownArrow)) frame.moveY = -1;
        frame.submit = Input::GetKeyDown(KeyCode::Return);
        frame.cancel = Input::GetKeyDown(KeyCode::Escape);
    }
};
}  // namespace

UiInputSource& DefaultUiInput() {
    static InputUiSource s;
    return s;
}

}  // namespace rl
