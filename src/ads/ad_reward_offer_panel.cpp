/*
 * Takes a rewarded offer from opening to payout. Show fills in the currency's texts and art and
 * animates the card in, Update polls the advertisement's readiness, and Watch plays it; the result
 * either pays and closes or shows a message for a while. While waitingForAd_ is set, Update, Watch
 * and Close return at once, so the result callback has to clear it before it calls Close.
 */
#include "ads/ad_reward_offer_panel.h"

#include "ads/advertising.h"
#include "ads/rewarded_ad_manager.h"
#include "audio/audio_manager.h"
#include "audio/button_sound.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rtl_label.h"
#include "platform/ui/ui_tweens.h"

namespace rl {

namespace {
// Replaces every {0} with the amount and resumes the search after the inserted digits: "{0} + {0}"
// with 50 becomes "50 + 50".
std::string Format(const std::string& format, int amount) {
    std::string out = format;
    const std::string n = std::to_string(amount);
    for (size_t at = out.find("{0}"); at != std::string::npos; at = out.find("{0}", at + n.size()))
        out.replace(at, 3, n);
    return out;
}
}  // namespace

bool AdRewardOfferPanel::IsOpen() const { return gameObject() && gameObject()->activeSelf(); }

void AdRewardOfferPanel::SetText(RtlLabel* label, const std::string& text) {
    if (label && label->text() != text) label->SetText(text);
}

void AdRewardOfferPanel::Awake() {
    // The alpha and card scale set by the screen's builder are kept as targets for AnimateIn,
    // because the animations drive both to zero.
    if (dimBackground) dimAlpha = dimBackground->color().a;
    if (card) cardScale = card->transform()->localScale();
    AudioManager* sound = audio.get();
    if (watchButton) {
        watchButton->onClick.Subscribe([this] { Watch(); }, this);
        if (sound) ButtonSound::Set(*sound, watchButton.get(), SoundCue::Click);
    }
    for (Button* b : {closeButton.get(), backgroundButton.get()}) {
        if (!b) continue;
        b->onClick.Subscribe([this] { Close(); }, this);
        if (sound) ButtonSound::Set(*sound, b, SoundCue::PanelClose);
    }
}

void AdRewardOfferPanel::OnDestroy() {
    for (Button* b : {watchButton.get(), closeButton.get(), backgroundButton.get()})
        if (b) b->onClick.Unsubscribe(this);
}

void AdRewardOfferPanel::OnDisable() {
    waitingForAd_ = false;
    if (card) Tweens::Kill(card->transform());
    if (dimBackground) Tweens::Kill(dimBackground.get());
}

void AdRewardOfferPanel::Show(RewardedAdType type, std::function<void(int)> rewarded) {
    currentType_ = type;
    onRewarded = std::move(rewarded);
    waitingForAd_ = false;
    // Zeroed timers drop an earlier message's hold and let Update check readiness on its next run.
    feedbackUntil = 0.0f;
    nextReadyCheck = 0.0f;
    RewardedAdManager* ads = advertising_->rewardedAds();
    // Without a manager the amount comes from the settings, so the card still shows a figure.
    const int amount = ads ? ads->GetReward(type) : advertising_->settings().GetReward(type);
    const bool coins = type == RewardedAdType::Coins;
    const Color color = coins ? coinsColor : nutsColor;
    const std::shared_ptr<Sprite>& glyph = coins ? coinsGlyph : nutsGlyph;
    const std::shared_ptr<Sprite>& badge = coins ? coinsBadge : nutsBadge;
    SetText(titleLabel.get(), coins ? coinsTitle : nutsTitle);
    SetText(messageLabel.get(), coins ? coinsMessage : nutsMessage);
    SetText(rewardLabel.get(), Format(coins ? coinsRewardFormat : nutsRewardFormat, amount));
    // The currency's Persian initial stands in for art that is missing.
    SetText(iconLabel.get(), GameTexts::Get(coins ? TextId::CoinGlyph : TextId::NutGlyph));
    if (badgeImage && badge) badgeImage->SetSprite(badge);
    if (currencyIcon) {
        if (glyph) {
            currencyIcon->SetSprite(glyph);
            // White clears the tint that an earlier Show without a glyph may have left.
            currencyIcon->SetColor(Color::white());
        } else {
            currencyIcon->SetColor(color);
        }
    }
    if (iconLabel && glyph) iconLabel->gameObject()->SetActive(false);
    if (rewardLabel) rewardLabel->SetColor(color);
    gameObject()->SetActive(true);
    transform()->SetAsLastSibling();
    RefreshWatchButton();
    AnimateIn();
}

void AdRewardOfferPanel::RefreshWatchButton() {
    RewardedAdManager* ads = advertising_->rewardedAds();
    const bool ready = ads && ads->IsReady(currentType_);
    if (watchButton) watchButton->SetInteractable(ready);
    SetText(watchLabel.get(), ready ? watchText : loadingText);
}

void AdRewardOfferPanel::AnimateIn() {
    if (dimBackground) {
        Color c = dimBackground->color();
        c.a = 0.0f;
        dimBackground->SetColor(c);
        // A fade started by Close may still be running, and its completion would switch off the
        // panel just reopened.
        Tweens::Kill(dimBackground.get());
        UiTweens::Fade(dimBackground.get(), dimAlpha, 0.25f).SetUpdate(true);
    }
    if (card) {
        Transform* t = card->transform();
        Tweens::Kill(t);
        t->SetLocalScale(Vector3(0.0f));
        Tweens::Scale(t, cardScale, 0.45f).SetEase(Ease::OutBack).SetUpdate(true);
    }
    if (AudioManager* a = audio.get()) a->Play(SoundCue::PanelOpen, 1.0f, 1.0f);
}

void AdRewardOfferPanel::Update() {
    if (waitingForAd_) return;
    const float now = Time::unscaledTime();
    // A result message holds off the refresh: a failure at 10.0 s stays up until 11.8 s, with the
    // button disabled, and only then do the watch or loading text and the button state return.
    // Otherwise readiness is checked every half second.
    if (now < feedbackUntil || now < nextReadyCheck) return;
    nextReadyCheck = now + 0.5f;
    RefreshWatchButton();
}

void AdRewardOfferPanel::Watch() {
    RewardedAdManager* ads = advertising_->rewardedAds();
    if (waitingForAd_ || !ads) return;
    // Set before ShowAd in case the result arrives inside that call; set afterwards, it would undo
    // the callback's reset and leave the panel locked.
    waitingForAd_ = true;
    if (watchButton) watchButton->SetInteractable(false);
    SetText(watchLabel.get(), showingText);
    // The type is copied so that the payout matches the advertisement shown, even if Show changes
    // currentType_ meanwhile.
    const RewardedAdType type = currentType_;
    Ref<AdRewardOfferPanel> self(this);
    ads->ShowAd(type, [self, type](RewardedAdResult result) {
        AdRewardOfferPanel* panel = self.get();
        if (!panel) return;  // the screen went away while the advertisement ran
        panel->waitingForAd_ = false;
        if (result == RewardedAdResult::Rewarded) {
            RewardedAdManager* service = panel->advertising_->rewardedAds();
            // If the service is gone by now, nothing is granted and onRewarded is told 0.
            const int paid = service ? service->GrantCurrencyReward(type) : 0;
            if (AudioManager* a = panel->audio.get()) a->Play(SoundCue::Claim, 1.0f, 1.0f);
            if (panel->onRewarded) panel->onRewarded(paid);
            panel->Close();
            return;
        }
        if (AudioManager* a = panel->audio.get()) a->Play(SoundCue::Denied, 1.0f, 1.0f);
        SetText(panel->watchLabel.get(), result == RewardedAdResult::Skipped ? panel->skippedText : panel->failedText);
        panel->feedbackUntil = Time::unscaledTime() + 1.8f;
    });
}

void AdRewardOfferPanel::Close() {
    if (waitingForAd_ || !IsOpen()) return;
    if (card) {
        Transform* t = card->transform();
        Tweens::Kill(t);
        Tweens::Scale(t, Vector3(0.0f), 0.14f).SetEase(Ease::InBack).SetUpdate(true);
    }
    // With no background there is no fade to wait for, so the panel goes off at once and OnDisable
    // stops the card's shrink.
    if (!dimBackground) {
        gameObject()->SetActive(false);
        return;
    }
    Tweens::Kill(dimBackground.get());
    Ref<GameObject> root(gameObject());
    // The fade lasts 0.15 s against the card's 0.14 s, so the card has shrunk away before the
    // object is switched off. The callback holds a Ref because the panel may be destroyed during
    // the fade.
    UiTweens::Fade(dimBackground.get(), 0.0f, 0.15f).SetUpdate(true).OnComplete([root] {
        if (GameObject* go = root.get()) go->SetActive(false);
    });
}

}  // namespace rl
