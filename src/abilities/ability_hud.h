#pragma once
// The abilities' part of the run HUD: the nitro and fly hold buttons, the fly gas bar, the
// shield chip with its draining ring, the revive chip and a short pop-up text. It keeps no
// game state: the ability controller tells it what to show.
#include <string>

#include "platform/core/color.h"
#include "platform/core/object.h"
#include "texts/game_texts.h"

namespace rl {

class Image;
class NitroButton;
class RectTransform;
class RtlLabel;

class AbilityHud final : public Component {
public:
    Ref<NitroButton> nitroButton;
    Ref<NitroButton> flyButton;
    Ref<RectTransform> flyGasBar;
    Ref<Image> flyGasFill;            // vertical fill
    Ref<RectTransform> flyGasMinMark; // line at the gas a take-off needs
    std::string flyNoGasText = GameTexts::Get(TextId::AbilityNoGas);
    Ref<RectTransform> shieldChip;
    Ref<Image> shieldIcon;
    Ref<Image> shieldRing;            // radial fill
    Ref<RectTransform> reviveChip;
    Ref<Image> reviveIcon;
    Ref<RtlLabel> popupText;
    std::string shieldSavedText = GameTexts::Get(TextId::AbilityShieldSaved);
    std::string reviveUsedText = GameTexts::Get(TextId::AbilityReviveUsed);
    Color shieldActiveColor{1.0f, 0.82f, 0.2f, 1.0f};
    Color shieldChargingColor{1.0f, 1.0f, 1.0f, 0.45f};
    Color reviveReadyColor{1.0f, 0.3f, 0.38f, 1.0f};
    Color reviveUsedColor{0.35f, 0.35f, 0.38f, 0.6f};
    Color flyGasColor{0.92f, 0.97f, 1.0f, 1.0f};
    Color flyGasLowColor{1.0f, 0.72f, 0.25f, 1.0f};
    Color flyGasEmptyColor{1.0f, 0.3f, 0.3f, 1.0f};
    bool shieldWasActive = false;
    float flyMinShown = -1.0f;

    NitroButton* Nitro() const { return nitroButton.get(); }
    NitroButton* Fly() const { return flyButton.get(); }

    void Setup(bool nitro, bool shield, bool revive, bool reviveAvailable, bool fly);
    void HideAll() { Setup(false, false, false, true, false); }
    void SetShieldState(bool shieldUp, float fill);
    void SetFlyState(float gas, float minToTakeOff, bool canTakeOff, bool empty, bool flying);
    void ShowFlyDenied();
    void SetReviveAvailable(bool available);
    void ShowShieldSaved();
    void ShowReviveUsed();
    void ShowPopup(const std::string& text, const Color& color);

    bool WantsFrameCallbacks() const override { return false; }
    void OnDestroy() override;

private:
    static void Punch(RectTransform* chip);
};

}  // namespace rl
