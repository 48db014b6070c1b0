#pragma once
// The menu's coin balance, kept current from the profile and the coin wallet.
#include "platform/core/object.h"
#include "platform/ui/rtl_label.h"

namespace rl {

class RtlLabel;

class GarageMenuCoinLabel final : public Component {
public:
    Ref<RtlLabel> label;
    bool WantsFrameCallbacks() const override { return false; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void ShowValue(int total);
};

}  // namespace rl
