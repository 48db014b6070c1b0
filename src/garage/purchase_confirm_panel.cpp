/*
 * Asks a yes-or-no question about one car and runs the caller's callback on yes. Show stores the
 * callback and the car's id, fills the labels and animates the card in; Confirm and Cancel both
 * end in Hide, which forgets the two again. The panel itself moves no coins: that is left to the
 * callback.
 */
#include "garage/purchase_confirm_panel.h"

#include "audio/audio_manager.h"
#include "audio/button_sound.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rtl_label.h"
#include "platform/ui/ui_tweens.h"
#include "profile/car_definition.h"
#include "run/player_stats_formatter.h"
#include "services/game_services.h"
#include "texts/game_texts.h"

namespace rl {

// The designed scale and alpha are read here because Show sets both to zero before it animates
// them back to these values.
void PurchaseConfirmPanel::Awake() {
    if (Transform* c = card.get()) cardScale_ = c->localScale();
    if (Image* d = dim.get()) dimAlpha_ = d->color().a;
    if (Button* b = yesButton.get()) {
        b->onClick.Subscribe([this] { Confirm(); }, this);
        ButtonSound::Set(Services().audio(), b, SoundCue::None);  // the purchase plays its own
    }
    for (Button* b : {noButton.get(), backgroundButton.get()})
        if (b) {
            b->onClick.Subscribe([this] { Cancel(); }, this);
            ButtonSound::Set(Services().audio(), b, SoundCue::PanelClose);
        }
}

void PurchaseConfirmPanel::OnDestroy() {
    for (Button* b : {yesButton.get(), noButton.get(), backgroundButton.get()})
        if (b) b->onClick.Unsubscribe(this);
}

// Needs a car id as well as an active object, so a panel that the scene leaves active does not
// count as open before the first Show.
bool PurchaseConfirmPanel::IsOpen() const { return gameObject()->activeSelf() && !carId_.empty(); }

void PurchaseConfirmPanel::Show(const CarDefinition& car, int balance, std::function<void()> onYes) {
    onYes_ = std::move(onYes);
    carId_ = car.id;
    const auto n = [](long long v) { return PlayerStatsFormatter::GroupThousands(v); };
    if (RtlLabel* l = titleLabel.get()) l->SetText(GameTexts::Get(TextId::PurchaseConfirmTitle));
    if (RtlLabel* l = carNameLabel.get()) l->SetText(car.persianDisplayName);
    if (RtlLabel* l = priceLabel.get()) l->SetText(GameTexts::Format(TextId::PurchaseConfirmPrice, {n(car.priceCoins)}));
    // The price is taken off in long long, so the subtraction cannot overflow an int. A balance of
    // 5000 and a price of 3200 give 1800.
    if (RtlLabel* l = balanceLabel.get())
        l->SetText(GameTexts::Format(TextId::PurchaseConfirmBalance, {n(static_cast<long long>(balance) - car.priceCoins)}));
    gameObject()->SetActive(true);
    gameObject()->transform()->SetAsLastSibling();
    // On real time, like every menu panel.
    if (Image* d = dim.get()) {
        Tweens::Kill(d, false);
        d->SetColor(d->color().WithAlpha(0.0f));
        UiTweens::Fade(d, dimAlpha_, 0.2f).SetUpdate(true);
    }
    if (Transform* c = card.get()) {
        Tweens::Kill(c, false);
        c->SetLocalScale(Vector3(0.0f));
        Tweens::Scale(c, cardScale_, 0.35f).SetEase(Ease::OutBack).SetUpdate(true);
    }
    Services().audio().Play(SoundCue::PanelOpen, 1.0f, 1.0f);
}

void PurchaseConfirmPanel::Confirm() {
    if (!IsOpen()) return;
    // Closed first: a second press of yes in the same frame finds nothing to confirm.
    std::function<void()> yes = std::move(onYes_);
    // Hide empties onYes_, which is why the callback was moved to a local first. It then runs with
    // the panel already closed, so it may call Show again.
    Hide();
    if (yes) yes();
}

void PurchaseConfirmPanel::Cancel() {
    if (!IsOpen()) return;
    Hide();
}

void PurchaseConfirmPanel::Hide() {
    onYes_ = nullptr;
    carId_.clear();
    if (Transform* c = card.get()) Tweens::Kill(c, true);
    if (Image* d = dim.get()) Tweens::Kill(d, true);
    gameObject()->SetActive(false);
}

}  // namespace rl
