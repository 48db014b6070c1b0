// The UI reads the game's input here.
#include "platform/ui/ui_input.h"

namespace rl {

namespace {
class InputUiSource final : public UiInputSource {
public:
    void Read(UiInputFrame& frame) override { frame.Clear(); }
};
}  // namespace

UiInputSource& DefaultUiInput() {
    static InputUiSource s;
    return s;
}

}  // namespace rl
