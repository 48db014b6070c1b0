#pragma once
// A modal card that offers a few coins or nuts for watching a rewarded advertisement. The
// garage opens it when the player is short; it keeps its watch button in step with the
// advertisement's availability, pays the reward and closes itself. Everything it animates
// or waits for runs on real time, so it works while the game is paused.
#include <functional>
#include <memory>
#include <string>

#include "analytics/rewarded_ad_type.h"
#include "audio/audio_manager.h"
#include "platform/core/color.h"
#include "platform/core/mathf.h"
#include "platform/core/object.h"
#include "texts/game_texts.h"

namespace rl {

class Image;
class RectTransform;
class RtlLabel;
class Button;
struct Sprite;

class Advertising;

class AdRewardOfferPanel final : public Component {
public:
    // The advertising it offers, handed over by whoever builds the screen.
    explicit AdRewardOfferPanel(Advertising& advertising) : advertising_(&advertising) {}

    Ref<Image> dimBackground;
    Ref<RectTransform> card;
    Ref<Image> currencyIcon;
    Ref<Image> badgeImage;
    std::shared_ptr<Sprite> coinsGlyph, nutsGlyph;
    std::shared_ptr<Sprite> coinsBadge, nutsBadge;
    Ref<RtlLabel> iconLabel;
    Ref<RtlLabel> titleLabel, messageLabel, rewardLabel;
    Ref<Button> watchButton;
    Ref<RtlLabel> watchLabel;
    Ref<Button> closeButton, backgroundButton;
    // What its buttons and results sound through; whoever builds the panel sets it.
    AudioLink audio;
    std::string coinsTitle = GameTexts::Get(TextId::OfferCoinsTitle);
    std::string coinsMessage = GameTexts::Get(TextId::OfferCoinsMessage);
    std::string coinsRewardFormat = GameTexts::Get(TextId::OfferCoinsReward);
    Color coinsColor{1.0f, 0.827f, 0.282f, 1.0f};
    std::string nutsTitle = GameTexts::Get(TextId::OfferNutsTitle);
    std::string nutsMessage = GameTexts::Get(TextId::OfferNutsMessage);
    std::string nutsRewardFormat = GameTexts::Get(TextId::OfferNutsReward);
    Color nutsColor{0.267f, 0.784f, 0.918f, 1.0f};
    std::string watchText = GameTexts::Get(TextId::OfferWatch);
    std::string loadingText = GameTexts::Get(TextId::OfferLoading);
    std::string showingText = GameTexts::Get(TextId::OfferShowing);
    std::string skippedText = GameTexts::Get(TextId::OfferSkipped);
    std::string failedText = GameTexts::Get(TextId::OfferFailed);

    bool IsOpen() const;
    RewardedAdType currentType() const { return currentType_; }
    bool waitingForAd() const { return waitingForAd_; }

    // Opens the card for coins (Coins) or nuts (any other type); `rewarded` gets the amount paid.
    void Show(RewardedAdType type, std::function<void(int)> rewarded);
    void Close();
    void Watch();
    void RefreshWatchButton();
    void AnimateIn();
    // Writes `text` only when the label exists and shows something else.
    static void SetText(RtlLabel* label, const std::string& text);

protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    Advertising* advertising_;
    RewardedAdType currentType_ = RewardedAdType::Coins;
    std::function<void(int)> onRewarded;
    bool waitingForAd_ = false;
    float feedbackUntil = 0.0f;
    float nextReadyCheck = 0.0f;
    float dimAlpha = 1.0f;
    Vector3 cardScale{1.0f};
};

}  // namespace rl
