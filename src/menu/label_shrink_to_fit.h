#pragma once
// Shrinks a label's font, down to a floor, whenever its text changes and no longer fits its
// box (a long car name or mission title), and grows it back for a short one.
#include <string>

#include "platform/core/object.h"
#include "platform/ui/rtl_label.h"

namespace rl {

class LabelShrinkToFit final : public Component {
public:
    Ref<RtlLabel> label;
    float maxFontSize = 40.0f;
    float minFontSize = 20.0f;

    // Fits the current text now.
    void Fit();

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    std::string fitted_;
    bool fittedOnce_ = false;
};

}  // namespace rl
