/*
 * Drives the garage screen: it remembers which catalogue car is on view, turns button presses into
 * select, buy, repair and speed requests to the profile services, and repaints the panel from
 * their state. Most handlers follow one path: act on the viewed car, set a status message, then
 * call Refresh, which reads everything again from the services instead of keeping copies. Profile
 * changes lead to the same Refresh. Too few coins or nuts can lead to a rewarded ad offer, and an
 * open purchase question blocks browsing. The speed slider for modern cars is built in code the
 * first time one is viewed, and its setting is saved to disk later, in one go.
 */
#include "garage/garage_controller.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ads/ad_reward_offer_panel.h"
#include "analytics/analytics_events.h"
#include "audio/audio_manager.h"
#include "audio/button_sound.h"
#include "garage/garage_abilities_row.h"
#include "garage/garage_car_carousel.h"
#include "garage/purchase_celebration.h"
#include "garage/purchase_confirm_panel.h"
#include "platform/core/engine.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/storage/player_prefs.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rtl_label.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_kit.h"
#include "profile/car_catalog.h"
#include "profile/car_selection_service.h"
#include "profile/coin_wallet.h"
#include "profile/nut_wallet.h"
#include "profile/player_profile.h"
#include "run/player_stats_formatter.h"
#include "services/game_services.h"
#include "texts/game_texts.h"
#include "services/game_services.h"

namespace rl {

namespace {

std::string N(long long v) { return PlayerStatsFormatter::GroupThousands(v); }
const std::string& T(TextId id) { return GameTexts::Get(id); }

// Digits without grouping, unlike N. The longest 32-bit value, -2147483648, takes 11 characters
// and the terminator, so 16 are enough.
std::string Plain(int v) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", v);
    return text;
}

// Refresh runs often and touches nearly every label, so a label whose text has not changed is left
// alone. A null label is skipped, which lets the scene leave labels out.
void SetText(RtlLabel* label, const std::string& text) {
    if (label && label->text() != text) label->SetText(text);
}

// Sets a bar that starts at 0. The floor on the maximum keeps the range from being empty or
// reversed, which std::clamp does not allow, and the value is clamped to it. The call that does
// not notify keeps a repaint from looking like a player's drag.
void SetSlider(Slider* s, float max, float value) {
    if (!s) return;
    s->SetMinValue(0.0f);
    s->SetMaxValue(std::max(max, 0.0001f));
    s->SetValueWithoutNotify(std::clamp(value, 0.0f, s->maxValue()));
}

void SetActive(GameObject* go, bool on) {
    if (go && go->activeSelf() != on) go->SetActive(on);
}

// A rectangle pinned to the top of its parent: x anchors, side insets, distance from the top, height.
RectTransform* TopAnchored(GameObject* go, float anchorX0, float anchorX1, float insetL, float insetR, float top,
                           float height) {
    // The pivot is the middle of the top edge, so unequal insets move the centre by half their
    // difference. In a parent 200 wide with insets 10 and 30, the width is 160 and the centre
    // moves 10 to the left, leaving gaps of exactly 10 and 30.
    RectTransform* rt =
        ui::Place(go, Vector2(anchorX0, 1.0f), Vector2(anchorX1, 1.0f), Vector2((insetL - insetR) * 0.5f, -top),
                  Vector2(-(insetL + insetR), height), Vector2(0.5f, 1.0f));
    go->transform()->SetLocalScale(Vector3(1.0f));
    return rt;
}

}  // namespace

// Rounds to two decimals, drops the zeros that say nothing and puts the result into the multiplier
// text: 1.50 becomes 1.5 and 2.00 becomes 2.
std::string GarageController::FormatSpeed(float speed) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(speed));
    std::string s = text;
    // Trimming happens only behind a decimal point, so the zero of a whole 10 survives: 10.00
    // loses its zeros down to the point, then the point itself. The saved position then equals the
    // length, and the separator replacement below is skipped.
    if (const size_t point = s.find('.'); point != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
        // Persian writes the decimal point as U+066B.
        if (point < s.size()) s.replace(point, 1, PlayerStatsFormatter::kDecimalSeparator);
    }
    // A tiny negative such as -0.001 prints as -0.00 and is trimmed to -0; the sign is dropped
    // here.
    if (s == "-0") s = "0";
    return GameTexts::Format(TextId::SpeedMultiplier, {s});
}

// Falls back to 0 when the saved id is not in the catalogue, and also when there is no catalogue
// or it is empty, so a result of 0 does not prove that a car exists.
int GarageController::SelectedIndex() const {
    if (!catalog || catalog->Count() == 0) return 0;
    const int i = catalog->IndexOf(Services().profile().Data().selectedCarId);
    return i < 0 ? 0 : i;
}

const CarDefinition* GarageController::ViewedCar() const { return catalog ? catalog->GetAt(viewedIndex) : nullptr; }

bool GarageController::IsOpen() const {
    const GameObject* p = garagePanel.get();
    return p && p->activeSelf();
}

// The order matters: the selection service needs the catalogue before it can make sure of a usable
// selection, and viewedIndex is read from the profile after that. An offer panel that is already
// assigned is kept; the search is only a fallback.
void GarageController::Awake() {
    Services().carSelection().Configure(catalog);
    Services().carSelection().EnsureUsableSelection();
    viewedIndex = SelectedIndex();
    if (!adOfferPanel) adOfferPanel = GameObject::FindFirstObjectByType<AdRewardOfferPanel>(true);
    if (GarageCarCarousel* c = showroom.get()) c->Initialize(catalog);
}

// Each subscription is tagged with this, the key OnDisable uses to remove it. Without that
// pairing, disabling and enabling the object would make one press run its handler twice.
void GarageController::OnEnable() {
    Services().profile().ProfileChanged().Subscribe([this] { Refresh(); }, this);
    auto bind = [this](Button* b, void (GarageController::*fn)(), SoundCue cue, bool denied) {
        if (!b) return;
        b->onClick.Subscribe([this, fn] { (this->*fn)(); }, this);
        ButtonSound::Set(Services().audio(), b, cue, denied);
    };
    bind(openButton.get(), &GarageController::OpenGarage, SoundCue::PanelOpen, false);
    bind(closeButton.get(), &GarageController::CloseGarage, SoundCue::PanelClose, false);
    bind(previousButton.get(), &GarageController::PreviousCar, SoundCue::CarSwipe, false);
    bind(nextButton.get(), &GarageController::NextCar, SoundCue::CarSwipe, false);
    // Action and repair get no fixed cue, because the right sound depends on the outcome:
    // ApplyAction and RepairViewedCar play it once the result is known.
    bind(actionButton.get(), &GarageController::UseAction, SoundCue::None, true);
    bind(repairButton.get(), &GarageController::RepairViewedCar, SoundCue::None, true);
    Refresh();
}

// Writes any pending speed setting first, since no later event is sure to come once the object is
// disabled.
void GarageController::OnDisable() {
    FlushSpeedPreference();
    Services().profile().ProfileChanged().Unsubscribe(this);
    for (Button* b : {openButton.get(), closeButton.get(), previousButton.get(), nextButton.get(), actionButton.get(),
                      repairButton.get()})
        if (b) b->onClick.Unsubscribe(this);
}

// A mobile system may end a paused app without further notice, so the pending setting is written
// now.
void GarageController::OnApplicationPause(bool paused) {
    if (paused) FlushSpeedPreference();
}

void GarageController::Update() {
    // Arrows (and a pad's d-pad) turn the showroom while the garage is open and no offer covers it.
    if (!IsOpen() || IsConfirming()) return;
    if (AdRewardOfferPanel* p = adOfferPanel.get(); p && p->IsOpen()) return;
    if (Input::GetKeyDown(KeyCode::LeftArrow)) {
        Services().audio().Play(SoundCue::CarSwipe, 1.0f, 1.0f);
        PreviousCar();
    } else if (Input::GetKeyDown(KeyCode::RightArrow)) {
        Services().audio().Play(SoundCue::CarSwipe, 1.0f, 1.0f);
        NextCar();
    }
}

// Dragging the slider changes the value many times a second, and AdjustSpeed only raises the flag.
// The disk write happens here, when the garage closes, the app pauses or the object is disabled.
// With no change pending it does nothing.
void GarageController::FlushSpeedPreference() {
    if (!speedPreferenceDirty) return;
    speedPreferenceDirty = false;
    PlayerPrefs::Save();
}

void GarageController::SaveSpeedPreference() { FlushSpeedPreference(); }

void GarageController::SetStatus(const std::string& text) { SetText(statusLabel.get(), text); }

// Each opening starts at the selected car, not at the one last browsed to. The status is emptied
// so that Refresh can fill in the line for this car, and the showroom jumps to the car without
// animation before it opens.
void GarageController::OpenGarage() {
    viewedIndex = SelectedIndex();
    SetStatus("");
    SetActive(garagePanel.get(), true);
    if (GarageCarCarousel* c = showroom.get()) {
        c->ShowIndex(viewedIndex, 0, false);
        c->SetGarageOpen(true);
    }
    Refresh();
}

// The question is cancelled before the panel hides. Left open, it would keep IsConfirming true,
// and at the next opening Browse, UseAction and the arrow keys would do nothing.
void GarageController::CloseGarage() {
    if (PurchaseConfirmPanel* p = confirmPanel.get()) p->Cancel();
    FlushSpeedPreference();
    SetActive(garagePanel.get(), false);
    if (GarageCarCarousel* c = showroom.get()) c->SetGarageOpen(false);
}

void GarageController::Browse(int direction) {
    if (!catalog || catalog->Count() == 0 || IsConfirming()) return;
    const int count = catalog->Count();
    // In C++ the remainder keeps the sign of the left side, hence the added count. With 5 cars,
    // stepping back from 0 gives -1, then 4, the last car; stepping on from 4 gives 5, then 0.
    viewedIndex = ((viewedIndex + direction) % count + count) % count;
    SetStatus("");
    if (GarageCarCarousel* c = showroom.get()) c->ShowIndex(viewedIndex, direction, true);
    Refresh();
}

// Handles selecting and buying alike. An owned car, a car that costs too much, or any car when no
// confirm panel is set goes straight to ApplyAction, which sorts out the result.
void GarageController::UseAction() {
    const CarDefinition* car = ViewedCar();
    if (!car || IsConfirming()) return;
    // A car the player can pay for is bought only after a yes: no coins move before it.
    PurchaseConfirmPanel* confirm = confirmPanel.get();
    if (confirm && !Services().carSelection().IsOwned(car) && Services().coins().TotalCoins() >= car->priceCoins) {
        // The answer comes later, when the controller may be gone, so the callback holds a checked
        // handle instead of a bare this.
        Ref<GarageController> self = this;
        confirm->Show(*car, Services().coins().TotalCoins(), [self] {
            if (GarageController* g = self.get()) g->ConfirmPurchase();
        });
        return;
    }
    ApplyAction(car);
}

bool GarageController::IsConfirming() const {
    const PurchaseConfirmPanel* p = confirmPanel.get();
    return p && p->IsOpen();
}

// Null while no question is open, so callers can use the result as a test as well.
GameObject* GarageController::ConfirmationRoot() const {
    return IsConfirming() ? confirmPanel->gameObject() : nullptr;
}

// Returns true only if there was a question to cancel, which tells the caller whether the request
// was used up here.
bool GarageController::CancelConfirmation() {
    if (!IsConfirming()) return false;
    confirmPanel->Cancel();
    return true;
}

// Looks the car up again when the yes arrives. Browse refuses to move while the question is open,
// so it is still the car that was asked about. A car that has become owned in the meantime is left
// alone.
void GarageController::ConfirmPurchase() {
    const CarDefinition* car = ViewedCar();
    if (!car || Services().carSelection().IsOwned(car)) return;
    ApplyAction(car);
}

void GarageController::ApplyAction(const CarDefinition* car) {
    const CarPurchaseResult result =
        Services().carSelection().IsOwned(car) ? Services().carSelection().Select(car) : Services().carSelection().PurchaseAndSelect(car);
    // When the ad offer opens, it takes the place of the denied sound and the message. Without an
    // offer panel OfferAd returns false and the normal refusal follows.
    if (result == CarPurchaseResult::NotEnoughCoins && OfferAd(RewardedAdType::Coins)) return;
    Services().audio().Play(result == CarPurchaseResult::PurchasedAndSelected ? SoundCue::Purchase
                       : result == CarPurchaseResult::Selected           ? SoundCue::Select
                                                                         : SoundCue::Denied,
                       1.0f, 1.0f);
    if (result == CarPurchaseResult::PurchasedAndSelected)
        if (PurchaseCelebration* c = celebration.get()) c->Play();
    switch (result) {
        case CarPurchaseResult::PurchasedAndSelected: SetStatus(T(TextId::GaragePurchasedAndSelected)); break;
        case CarPurchaseResult::Selected: SetStatus(T(TextId::GarageSelected)); break;
        case CarPurchaseResult::NotEnoughCoins: SetStatus(T(TextId::GarageNotEnoughCoins)); break;
        case CarPurchaseResult::AlreadyOwned: SetStatus(T(TextId::GarageAlreadyOwned)); break;
        case CarPurchaseResult::Broken: SetStatus(T(TextId::GarageBrokenCannotSelect)); break;
        default: SetStatus(T(TextId::GarageCarUnavailable)); break;
    }
    Refresh();
}

bool GarageController::ViewedCarUnaffordable() const {
    const CarDefinition* car = ViewedCar();
    return car && !Services().carSelection().IsOwned(car) && Services().coins().TotalCoins() < car->priceCoins;
}

// Tints the action button and the price when the viewed car costs more than the player has, and
// restores their own colours otherwise.
void GarageController::RefreshAffordability(bool unaffordable) {
    Image* button = actionButton ? actionButton->GetComponent<Image>() : nullptr;
    RtlLabel* price = priceLabel.get();
    // The original colour is read once for each widget, before the first tint. Reading it on every
    // call would pick up the warning tint as the original, and the button would never return to
    // normal. A different widget in the same place is read afresh.
    if (button && buttonColorOf.get() != button) {
        buttonColorOf = button;
        actionButtonColor = button->color();
    }
    if (price && priceColorOf.get() != price) {
        priceColorOf = price;
        priceColor = price->color();
    }
    // The button may still open the coin offer, but it reads as not for buying.
    if (button) button->SetColor(unaffordable ? unaffordableButtonColor : actionButtonColor);
    if (price) price->SetColor(unaffordable ? unaffordablePriceColor : priceColor);
}

// Follows the pattern of ApplyAction: ask the service, offer an ad if nuts are short, otherwise
// play a sound and show a message for the result.
void GarageController::RepairViewedCar() {
    const CarDefinition* car = ViewedCar();
    const CarRepairResult result = Services().carSelection().Repair(car);
    if (result == CarRepairResult::NotEnoughNuts && OfferAd(RewardedAdType::Nuts)) return;
    Services().audio().Play(result == CarRepairResult::Repaired ? SoundCue::Repair : SoundCue::Denied, 1.0f, 1.0f);
    switch (result) {
        case CarRepairResult::Repaired: SetStatus(T(TextId::GarageRepaired)); break;
        case CarRepairResult::FullHealth: SetStatus(T(TextId::GarageFullHealth)); break;
        case CarRepairResult::NotEnoughNuts: SetStatus(T(TextId::GarageNotEnoughNutsForRepair)); break;
        case CarRepairResult::InfiniteHealth: SetStatus(T(TextId::GarageNoRepairNeeded)); break;
        case CarRepairResult::NotOwned: SetStatus(T(TextId::GarageBuyFirst)); break;
        default: SetStatus(T(TextId::GarageRepairImpossible)); break;
    }
    // Refresh updates only the panel, so the showroom has to be told separately that the car's
    // state may have changed.
    if (GarageCarCarousel* c = showroom.get()) c->RefreshState();
    Refresh();
}

// Returns true if an offer was shown, and the caller must then stop, since the offer takes over.
// The callback only reports the reward and repaints; it does not retry the purchase or repair, so
// the player presses the button again.
bool GarageController::OfferAd(RewardedAdType type) {
    AdRewardOfferPanel* panel = adOfferPanel.get();
    if (!panel) return false;
    Services().analytics().AdOffered(type);
    Ref<GarageController> self = this;
    panel->Show(type, [self, type](int amount) {
        GarageController* g = self.get();
        if (!g) return;
        g->SetStatus(GameTexts::Format(
            type == RewardedAdType::Nuts ? TextId::GarageNutsRewarded : TextId::GarageCoinsRewarded, {N(amount)}));
        g->Refresh();
    });
    return true;
}

// Called for slider changes made by the player. Only the value label is updated, as nothing else
// on the panel depends on the chosen speed. Cars that are not modern have no adjustable speed and
// are ignored.
void GarageController::AdjustSpeed(float speed) {
    const CarDefinition* car = ViewedCar();
    if (!car || !car->IsModern()) return;
    Services().carSelection().SetSpeedMultiplier(car, speed);
    SetText(speedControlValue.get(), FormatSpeed(speed));
    speedPreferenceDirty = true;
}

// Repaints the whole panel from the services. It copes with no car at all: every flag that
// describes the car is false then, and the texts fall back to their missing or empty forms.
void GarageController::Refresh() {
    const CarDefinition* car = ViewedCar();
    const bool present = car != nullptr;
    const bool owned = present && Services().carSelection().IsOwned(car);
    const bool selected = present && Services().carSelection().IsSelected(car);
    const bool infinite = present && Services().carSelection().HasInfiniteHealth(car);
    const int health = present ? Services().carSelection().GetCurrentHealth(car) : 0;
    const bool broken = present && Services().carSelection().IsBroken(car);
    // Infinite health never counts as damage, whatever number the service reports, so such a car
    // is not offered a repair.
    const bool damaged = present && !infinite && health < car->MaxHealth();
    const int repairPrice = present ? Services().carSelection().GetRepairPrice(car) : 0;
    const int coins = Services().coins().TotalCoins();
    const int nuts = Services().nuts().TotalNuts();
    const bool affordable = present && coins >= car->priceCoins;
    const bool adAvailable = static_cast<bool>(adOfferPanel);

    SetText(coinBalanceLabel.get(), Plain(coins));
    SetText(nutBalanceLabel.get(), Plain(nuts));
    SetText(carNameLabel.get(), present ? car->persianDisplayName : std::string());
    SetText(speedLabel.get(), T(TextId::GarageSpeed));
    SetText(collectionRangeLabel.get(), T(TextId::GarageCollectionRange));
    SetText(steeringLabel.get(), T(TextId::GarageSteering));

    RefreshStats(car);
    RefreshSpeedControl(car);
    if (GarageAbilitiesRow* row = abilitiesRow.get()) row->Show(car);
    RefreshHealth(car, infinite, health);

    SetText(priceLabel.get(),
            present && !owned ? GameTexts::Format(TextId::GaragePrice, {N(car->priceCoins)}) : std::string());
    RefreshAffordability(present && !owned && !affordable);
    SetText(repairPriceLabel.get(),
            owned && damaged ? GameTexts::Format(TextId::GarageRepairPrice, {N(repairPrice)}) : std::string());

    // Blocked means that pressing could achieve nothing. Lack of coins is not part of it, because
    // an ad may help: at price 500 with 300 coins the button stays live and says buy if an offer
    // panel exists, otherwise it is disabled and says locked.
    const bool blocked = selected || !present || broken;
    if (Button* b = actionButton.get()) b->SetInteractable(!blocked && (owned || affordable || adAvailable));
    TextId action;
    if (blocked)
        action = !present ? TextId::GarageActionMissing : broken ? TextId::GarageActionBroken : TextId::GarageActionSelected;
    else if (owned) action = TextId::GarageActionSelect;
    else if (affordable || adAvailable) action = TextId::GarageActionBuy;
    else action = TextId::GarageActionLocked;
    SetText(actionLabel.get(), T(action));
    SetActive(actionSelectedIcon.get(), selected && present && !broken);

    // The button is shown only for an owned, damaged car. It stays usable without enough nuts as
    // long as an offer panel exists, since the press then leads to the offer.
    if (Button* b = repairButton.get()) {
        SetActive(b->gameObject(), present && owned && damaged);
        b->SetInteractable(present && owned && damaged && (adAvailable || nuts >= repairPrice));
    }
    TextId repair;
    if (owned && damaged)
        repair = nuts < repairPrice && !adAvailable ? TextId::GarageRepairNotEnoughNuts : TextId::GarageRepairFull;
    else if (owned) repair = infinite ? TextId::GarageRepairInfinite : TextId::GarageRepairHealthy;
    else if (present) repair = TextId::GarageRepairLocked;
    else repair = TextId::GarageRepairMissing;
    SetText(repairLabel.get(), T(repair));

    // The default line is written only into an empty status, so a message such as a finished
    // purchase survives the repaints that follow. Opening the garage and browsing clear it first.
    // Broken is tested before selected, so a selected car that is broken reads as broken.
    if (RtlLabel* s = statusLabel.get(); s && s->text().empty()) {
        if (broken) s->SetText(T(TextId::GarageStatusBroken));
        else if (selected) s->SetText(T(TextId::GarageStatusActive));
        else if (owned) s->SetText(T(TextId::GarageStatusOwned));
        else if (affordable) s->SetText(T(TextId::GarageStatusAffordable));
        else s->SetText(T(TextId::GarageStatusNeedCoins));
    }
}

// Each bar is scaled to the best car in the catalogue, so the bars compare cars: if the top speed
// is 1.6, a car with 1.2 fills three quarters. The starting values keep the ranges above zero when
// the catalogue is absent or empty.
void GarageController::RefreshStats(const CarDefinition* car) {
    float maxSpeed = 1.0f, maxRange = 0.05f, maxSteer = 1.0f;
    if (catalog)
        for (const CarDefinition& c : catalog->cars) {
            maxSpeed = std::max(maxSpeed, c.speedMultiplier);
            maxRange = std::max(maxRange, c.coinCollectionRange);
            maxSteer = std::max(maxSteer, c.steeringMultiplier);
        }
    SetSlider(speedSlider.get(), maxSpeed, car ? car->speedMultiplier : 0.0f);
    SetSlider(collectionRangeSlider.get(), maxRange, car ? car->coinCollectionRange : 0.0f);
    SetSlider(steeringSlider.get(), maxSteer, car ? car->steeringMultiplier : 0.0f);
}

void GarageController::RefreshHealth(const CarDefinition* car, bool infinite, int health) {
    if (!car) SetText(healthLabel.get(), T(TextId::GarageHealth));
    else if (infinite) SetText(healthLabel.get(), T(TextId::GarageHealthInfinite));
    else SetText(healthLabel.get(), GameTexts::Format(TextId::GarageHealthValue, {Plain(health), Plain(car->MaxHealth())}));
    if (Slider* s = healthSlider.get()) {
        s->SetMinValue(0.0f);
        s->SetMaxValue(car ? static_cast<float>(car->MaxHealth()) : 1.0f);
        // Infinite health shows as a full bar, and no car as an empty one.
        s->SetValueWithoutNotify(!car ? 0.0f : infinite ? static_cast<float>(car->MaxHealth()) : static_cast<float>(health));
    }
}

// Shows the speed slider for modern cars and hides it for others, making the card taller to hold
// it. If building fails, the control stays null and the next refresh tries again.
void GarageController::RefreshSpeedControl(const CarDefinition* car) {
    const bool modern = car && car->IsModern();
    if (modern && !speedControl) BuildSpeedControl();
    GameObject* control = speedControl.get();
    if (!control) return;
    // The card is resized only when visibility changes, and always from its saved size and
    // position, so switching between cars cannot make it grow step by step.
    if (speedControlShown != modern || control->activeSelf() != modern) {
        speedControlShown = modern;
        control->SetActive(modern);
        if (RectTransform* card = speedCard.get()) {
            const float extra = modern ? SpeedPanelHeight : 0.0f;
            card->SetSizeDelta(Vector2(speedCardSize.x, speedCardSize.y + extra));
            // Keeps the top edge in place so that the card grows downwards. With a centred pivot
            // and 100 extra, half the growth would go up, so the card moves down by 50; with a
            // pivot at the top it does not move.
            card->SetAnchoredPosition(speedCardPosition - Vector2(0.0f, (1.0f - card->pivot().y) * extra));
        }
    }
    if (!modern) return;
    // At least 1, the slider's fixed minimum, so the range is never reversed. At exactly 1 there
    // is nothing to choose, and the slider is locked below.
    const float top = std::max(car->speedMultiplier, 1.0f);
    if (Slider* s = speedControlSlider.get()) {
        // The value goes to the minimum before the range changes. Otherwise 1.8 from the last car
        // could be left outside a new maximum of 1.4, and a change notification would store a
        // speed for the newly viewed car. The car's own setting is loaded afterwards, also
        // silently.
        s->SetValueWithoutNotify(1.0f);
        s->SetMaxValue(top);
        s->SetInteractable(top > 1.0f);
        s->SetValueWithoutNotify(Services().carSelection().GetSpeedMultiplier(car));
        SetText(speedControlValue.get(), FormatSpeed(s->value()));
    }
    SetText(speedControlMax.get(), FormatSpeed(top));
}

// Expects the stat slider to sit in a row that sits in the card. All of this is checked before
// anything is created, so a failure leaves no half-built block behind.
void GarageController::BuildSpeedControl() {
    Slider* source = speedSlider.get();
    RtlLabel* sourceLabel = speedLabel.get();
    if (!source || !sourceLabel) return;
    Transform* rowT = source->transform()->parent();
    RectTransform* row = rowT ? rowT->gameObject()->GetComponent<RectTransform>() : nullptr;
    Transform* cardT = rowT ? rowT->parent() : nullptr;
    RectTransform* card = cardT ? cardT->gameObject()->GetComponent<RectTransform>() : nullptr;
    if (!row || !card) return;
    speedCard = card;
    // Taken while the card still has its normal size; RefreshSpeedControl measures every later
    // layout from these two values.
    speedCardSize = card->sizeDelta();
    speedCardPosition = card->anchoredPosition();

    // Places the block 7 units below the health bar, with a fixed distance if there is no bar. For
    // a bar with top anchor and pivot, y is negative going down: height 16 at y -480 gives 16 +
    // 480 + 7 = 503.
    float top = 503.0f;
    if (Slider* h = healthSlider.get())
        if (RectTransform* hr = h->gameObject()->GetComponent<RectTransform>())
            top = hr->rect().height - hr->anchoredPosition().y + 7.0f;

    GameObject* block = CreateUiObject("Speed Adjustment", card->transform());
    TopAnchored(block, 0.0f, 1.0f, 26.0f, 26.0f, top, SpeedPanelHeight);

    auto text = [&](const char* name, const std::string& value, float size, TextAlignH align, float x0, float x1,
                    float t, float h) {
        RtlLabel* l =
            ui::OneLine(ui::Label(name, block->transform(), value, size, sourceLabel->color(), {}, {}, {}, {}, align));
        TopAnchored(l->gameObject(), x0, x1, 0.0f, 0.0f, t, h);
        // Labels must not take touches meant for the slider.
        l->raycastTarget = false;
        return l;
    };
    text("Title", T(TextId::GarageSpeedTitle), 28.0f, TextAlignH::Right, 0.3f, 1.0f, 0.0f, 29.0f);
    RtlLabel* current = text("Current Speed", FormatSpeed(1.0f), 27.0f, TextAlignH::Left, 0.0f, 0.3f, 0.0f, 29.0f);
    current->SetColor(Color(1.0f, 0.8666667f, 0.5568628f, 1.0f));

    GameObject* sliderGo = CreateUiObject("Adjust Speed Slider", block->transform());
    TopAnchored(sliderGo, 0.0f, 1.0f, 0.0f, 0.0f, 28.0f, 44.0f);
    // Covers the full 44 units of height while the visible bar is only 16, which makes the slider
    // easier to hit. The images below turn raycasts off so that this one receives the touch.
    auto* catcher = sliderGo->AddComponent<Image>();
    catcher->SetColor(Color(0.0f, 0.0f, 0.0f, 0.0f));  // transparent, but it catches touches
    // The parts take the look of the stat slider they copy.
    const Image* sourceBg = source->gameObject()->GetComponentInChildren<Image>(true);
    const Image* sourceFill = source->fillRect ? source->fillRect->gameObject()->GetComponent<Image>() : nullptr;
    GameObject* bg = CreateUiObject("Background", sliderGo->transform());
    // The side insets of 19 leave room for half of the 34 wide thumb at either end, and 14 above a
    // 16 high bar centres it in the 44 high slider. The fill area uses the same numbers so that it
    // lies exactly over the background.
    TopAnchored(bg, 0.0f, 1.0f, 19.0f, 19.0f, 14.0f, 16.0f);
    auto* bgImg = bg->AddComponent<Image>();
    bgImg->raycastTarget = false;
    if (sourceBg) {
        bgImg->SetSprite(sourceBg->sprite());
        bgImg->SetType(sourceBg->type());
        bgImg->SetColor(sourceBg->color());
    }
    GameObject* fillArea = CreateUiObject("Fill Area", sliderGo->transform());
    TopAnchored(fillArea, 0.0f, 1.0f, 19.0f, 19.0f, 14.0f, 16.0f);
    GameObject* fill = CreateUiObject("Fill", fillArea->transform());
    EnsureRectTransform(fill)->StretchToParent();
    auto* fillImg = fill->AddComponent<Image>();
    fillImg->raycastTarget = false;
    if (sourceFill) {
        fillImg->SetSprite(sourceFill->sprite());
        fillImg->SetType(sourceFill->type());
        fillImg->SetColor(sourceFill->color());
    }
    GameObject* thumbArea = CreateUiObject("Thumb Area", sliderGo->transform());
    TopAnchored(thumbArea, 0.0f, 1.0f, 19.0f, 19.0f, 0.0f, 44.0f);
    GameObject* thumb = CreateUiObject("Thumb", thumbArea->transform());
    RectTransform* thumbRt = EnsureRectTransform(thumb);
    thumbRt->SetAnchors(Vector2(0.0f, 0.0f), Vector2(0.0f, 1.0f));
    // The anchors stretch the thumb over the full height, so the -12 is taken off it: 44 - 12 = 32
    // high, and 34 wide.
    thumbRt->SetSizeDelta(Vector2(34.0f, -12.0f));
    auto* thumbImg = thumb->AddComponent<Image>();
    thumbImg->raycastTarget = false;
    if (sourceFill) {
        thumbImg->SetSprite(sourceFill->sprite());
        thumbImg->SetType(sourceFill->type());
        thumbImg->SetColor(Color::white());
    }
    auto* slider = sliderGo->AddComponent<Slider>();
    slider->transition = Selectable::Transition::None;
    slider->navigation.mode = Navigation::Mode::None;
    // Like every bar of the screen it runs the way the text reads: faster to the left.
    slider->direction = Slider::Direction::RightToLeft;
    slider->fillRect = fill->GetComponent<RectTransform>();
    slider->handleRect = thumbRt;
    // The range is empty for now; RefreshSpeedControl sets the real maximum for each car. The
    // handler is attached after these calls, so setting up cannot reach AdjustSpeed.
    slider->SetMinValue(1.0f);
    slider->SetMaxValue(1.0f);
    slider->SetValueWithoutNotify(1.0f);
    slider->onValueChanged.Subscribe([this](float v) { AdjustSpeed(v); }, this);

    // The slider runs from right to left, so the minimum stands at the right end and the maximum
    // at the left.
    text("Minimum", FormatSpeed(1.0f), 21.0f, TextAlignH::Right, 0.78f, 1.0f, 70.0f, 22.0f);
    RtlLabel* maxLabel = text("Maximum", FormatSpeed(1.0f), 21.0f, TextAlignH::Left, 0.0f, 0.22f, 70.0f, 22.0f);
    text("Hint", T(TextId::GarageSpeedHint), 21.0f, TextAlignH::Center, 0.0f, 1.0f, 93.0f, 23.0f);

    // The block starts hidden and speedControlShown is set to match. RefreshSpeedControl then sees
    // a change for the modern car that caused the build, shows the block and enlarges the card.
    block->SetActive(false);
    speedControl = block;
    speedControlSlider = slider;
    speedControlValue = current;
    speedControlMax = maxLabel;
    speedControlShown = false;
}

}  // namespace rl
