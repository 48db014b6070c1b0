#pragma once
// Keeps a full-screen panel inside the screen's safe area (clear of notches and
// rounded corners): its anchors follow Screen::safeArea() as fractions of the screen.
#include "platform/core/app.h"
#include "platform/core/object.h"

namespace rl {

class SafeAreaFitter final : public Component {
public:
    bool WantsFrameCallbacks() const override { return false; }
    // Re-fits when the safe area or the screen size changed (the UI pass calls it each frame).
    void Refresh(bool force = false);
    const Rect& lastSafeArea() const { return lastSafeArea_; }

private:
    Rect lastSafeArea_{0, 0, -1, -1};
    int lastWidth_ = -1, lastHeight_ = -1;
};

}  // namespace rl
