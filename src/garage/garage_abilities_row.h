#pragma once
// The garage's row of ability chips (nitro, shield, revive, fly): one line while they fit,
// two lines filled from the right when there are more than maxChipsPerLine.
#include <array>

#include "platform/core/object.h"

namespace rl {

struct CarDefinition;

class GarageAbilitiesRow final : public Component {
public:
    Ref<GameObject> nitroChip, shieldChip, reviveChip, flyChip;
    int maxChipsPerLine = 3;
    float wrappedLineHeight = 40.0f;
    float wrappedIconSize = 32.0f;
    float lineSpacing = 4.0f;

    void Show(const CarDefinition* car);
    void Arrange();
    int shownCount() const { return shownCount_; }

    bool WantsFrameCallbacks() const override { return false; }

private:
    static void SetIconSize(GameObject* chip, float size);
    std::array<GameObject*, 4> shown_{};
    int shownCount_ = 0;
};

}  // namespace rl
