#pragma once
// The garage panel of the menu: browse the catalogue one car at a time, see its name,
// stats, health, abilities and price, buy it with coins, select it, repair it with nuts and
// set the speed of a modern car. A lack of coins or nuts turns into a rewarded offer.
#include <memory>
#include <string>

#include "analytics/rewarded_ad_type.h"
#include "platform/core/mathf.h"
#include "platform/core/object.h"
#include "platform/ui/button.h"
#include "platform/ui/rtl_label.h"
#include "platform/ui/slider.h"
#include "platform/ui/rect_transform.h"
#include "ads/ad_reward_offer_panel.h"
#include "garage/garage_abilities_row.h"
#include "garage/garage_car_carousel.h"

namespace rl {

class AdRewardOfferPanel;
class Button;
class CarCatalog;
struct CarDefinition;
class GarageAbilitiesRow;
class GarageCarCarousel;
class Image;
class PurchaseCelebration;
class PurchaseConfirmPanel;
class RectTransform;
class RtlLabel;
class Slider;

class GarageController final : public Component {
public:
    static constexpr float SpeedPanelHeight = 118.0f;

    std::shared_ptr<const CarCatalog> catalog;
    Ref<GameObject> garagePanel;
    Ref<Button> openButton, closeButton;
    Ref<RtlLabel> coinBalanceLabel, nutBalanceLabel;
    Ref<Button> previousButton, nextButton, actionButton;
    Ref<RtlLabel> actionLabel;
    Ref<GameObject> actionSelectedIcon;
    Ref<RtlLabel> carNameLabel, speedLabel, collectionRangeLabel, steeringLabel;
    Ref<Slider> speedSlider, collectionRangeSlider, steeringSlider;
    Ref<RtlLabel> healthLabel;
    Ref<Slider> healthSlider;
    Ref<RtlLabel> priceLabel;
    Ref<Button> repairButton;
    Ref<RtlLabel> repairLabel, repairPriceLabel, statusLabel;
    Ref<GarageCarCarousel> showroom;
    Ref<GarageAbilitiesRow> abilitiesRow;
    Ref<AdRewardOfferPanel> adOfferPanel;
    // Optional: the question before a purchase (without it a purchase is one press) and the
    // celebration after one.
    Ref<PurchaseConfirmPanel> confirmPanel;
    Ref<PurchaseCelebration> celebration;
    // An unaffordable car's look: its buy button and its price in these colours.
    Color unaffordableButtonColor{0.36f, 0.38f, 0.46f, 1.0f};
    Color unaffordablePriceColor{0.96f, 0.36f, 0.32f, 1.0f};

    void OpenGarage();
    void CloseGarage();
    void PreviousCar() { Browse(-1); }
    void NextCar() { Browse(+1); }
    void UseAction();
    void RepairViewedCar();
    // Buys the car the confirmation was about, if it is still the one on show.
    void ConfirmPurchase();
    bool IsConfirming() const;
    // Answers no to an open purchase question (Back does); false when none was open.
    bool CancelConfirmation();
    // The open purchase question's panel, for the menu's focus; null when none is open.
    GameObject* ConfirmationRoot() const;
    // The viewed car is for sale and costs more coins than the player has.
    bool ViewedCarUnaffordable() const;
    void AdjustSpeed(float speed);
    void SaveSpeedPreference();
    void Refresh();
    const CarDefinition* ViewedCar() const;
    void Browse(int direction);
    bool OfferAd(RewardedAdType type);

    // Polled from the main menu's Update to hide its buttons and choose the focus root, so it
    // should stay cheap and free of side effects.
    bool IsOpen() const;
    int viewedCarIndex() const { return viewedIndex; }
    // This getter and the three below return the handle's raw pointer, so a caller should test for
    // null before use.
    Slider* SpeedControlSlider() const { return speedControlSlider.get(); }
    GameObject* SpeedControl() const { return speedControl.get(); }
    RtlLabel* SpeedControlMaxLabel() const { return speedControlMax.get(); }
    RtlLabel* SpeedControlValueLabel() const { return speedControlValue.get(); }
    static std::string FormatSpeed(float speed);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;

private:
    int SelectedIndex() const;
    void SetStatus(const std::string& text);
    void RefreshStats(const CarDefinition* car);
    void RefreshHealth(const CarDefinition* car, bool infinite, int health);
    void RefreshSpeedControl(const CarDefinition* car);
    void BuildSpeedControl();
    void FlushSpeedPreference();
    void ApplyAction(const CarDefinition* car);
    void RefreshAffordability(bool unaffordable);

    int viewedIndex = 0;
    Ref<RectTransform> speedCard;
    Vector2 speedCardSize{0.0f}, speedCardPosition{0.0f};
    Ref<GameObject> speedControl;
    Ref<Slider> speedControlSlider;
    Ref<RtlLabel> speedControlValue, speedControlMax;
    bool speedControlShown = false;
    bool speedPreferenceDirty = false;
    // The designed colours, taken before the first refresh recolours them.
    Ref<Image> buttonColorOf;
    Ref<RtlLabel> priceColorOf;
    Color actionButtonColor = Color::white(), priceColor = Color::white();
};

}  // namespace rl
