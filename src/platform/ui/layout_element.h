#pragma once
// Size hints a layout group reads from a child; negative values mean "not set".
#include "platform/core/object.h"

namespace rl {

class LayoutElement final : public Component {
public:
    bool WantsFrameCallbacks() const override { return false; }
    bool ignoreLayout = false;
    float minWidth = -1.0f, minHeight = -1.0f;
    float preferredWidth = -1.0f, preferredHeight = -1.0f;
    float flexibleWidth = -1.0f, flexibleHeight = -1.0f;
};

}  // namespace rl
