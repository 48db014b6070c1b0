#pragma once
// The menu's widgets: binds the play and sound buttons to the menu controller and holds
// the references the other menu screens and tools read.
#include "platform/core/object.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rtl_label.h"

namespace rl {

class Button;
class Image;
class MainMenu;
class RtlLabel;

class MainMenuUIPreset final : public Component {
public:
    Ref<MainMenu> menuController;
    Ref<Button> playButton, garageButton, missionsButton, soundButton;
    Ref<RtlLabel> coinBalanceLabel, nutBalanceLabel, missionBadgeLabel;
    Ref<GameObject> missionBadge, muteLine;
    Ref<Image> titlePanelImage, coinPanelImage, coinIconImage, nutPanelImage, nutIconImage, soundIconImage,
        garageIconImage, missionsIconImage, playIconImage;

    Button* GarageButton() const { return garageButton.get(); }
    Button* MissionsButton() const { return missionsButton.get(); }
    RtlLabel* CoinBalanceLabel() const { return coinBalanceLabel.get(); }
    RtlLabel* NutBalanceLabel() const { return nutBalanceLabel.get(); }
    RtlLabel* MissionBadgeLabel() const { return missionBadgeLabel.get(); }
    GameObject* MissionBadge() const { return missionBadge.get(); }
    GameObject* MuteLine() const { return muteLine.get(); }

    bool WantsFrameCallbacks() const override { return false; }

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace rl
