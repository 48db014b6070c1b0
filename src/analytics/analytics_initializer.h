#pragma once
// Starts the analytics SDK when the first scene is created and releases what was held back.
#include "platform/core/object.h"

namespace rl {

class AnalyticsInitializer final : public Component {
public:
    bool WantsFrameCallbacks() const override { return false; }

protected:
    void Awake() override;
};

}  // namespace rl
