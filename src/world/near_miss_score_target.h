#pragma once
// On every hazard: a near miss with it scores at most once per appearance on the road.
#include "platform/core/object.h"

namespace rl {

class NearMissScoreTarget final : public Component {
public:
    bool scored = false;

    bool WantsFrameCallbacks() const override { return false; }
    // Placed again from the pool: it may score again.
    void OnEnable() override { scored = false; }
    // True the first time it is claimed in this appearance.
    bool TryClaim();
};

}  // namespace rl
