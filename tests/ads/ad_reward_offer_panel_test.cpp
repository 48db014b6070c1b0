/*
 * Runs the rewarded-advertisement offer card against a scripted video SDK, from opening to
 * payment. The fixture installs the SDK, starts the advertising service and builds the card by
 * hand, leaving it inactive until a test calls Show. A test makes a video available by adding its
 * placement id to `loaded`, and ends it with Closed, whose flag says whether it was watched. The
 * outcome is then read from the button's text, the reward callback and the player's profile.
 */
#include <gtest/gtest.h>

#include "ads/ad_manager.h"
#include "ads/ad_reward_offer_panel.h"
#include "ads/ad_settings.h"
#include "ads/rewarded_ad_manager.h"
#include "ads/scripted_video_sdk.h"
#include "analytics/analytics_events.h"
#include "audio/audio_manager.h"
#include "engine_fixture.h"
#include "platform/core/time.h"
#include "platform/tween/tween_module.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rtl_label.h"
#include "profile/player_profile.h"
#include "services/game_services.h"
#include "ads/advertising.h"

namespace rl::test {
namespace {

class AdRewardOfferPanelTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Engine::AddModule(TweenModule::Instance());
        auto sdk = std::make_unique<ScriptedVideoSdk>();
        // The raw pointer is taken before the move, which leaves `sdk` empty. The SDK's owner is
        // then the global slot, so `video` must not be used once TearDown clears that slot.
        video = sdk.get();
        SetRewardedVideoSdk(std::move(sdk));
        Services().advertising().CreateOnStartup();

        // The scope lasts to the end of SetUp, so the panel's fields are all assigned and its root
        // is switched off while it is still open.
        ConstructionScope scope;
        GameObject* canvas = CreateUiObject("Canvas");
        canvas->AddComponent<Canvas>();
        GameObject* root = CreateUiObject("Offer", canvas->transform());
        auto image = [&](const char* name) { return CreateUiObject(name, root->transform())->AddComponent<Image>(); };
        auto label = [&](const char* name) { return CreateUiObject(name, root->transform())->AddComponent<RtlLabel>(); };
        dim = image("Dim");
        dim->SetColor(Color(0, 0, 0, 0.6f));
        Image* cardImage = image("Card");
        panel = root->AddComponent<AdRewardOfferPanel>(Services().advertising());
        panel->dimBackground = dim;
        panel->card = cardImage->rectTransform();
        panel->currencyIcon = image("Icon");
        panel->iconLabel = label("Letter");
        panel->titleLabel = label("Title");
        panel->messageLabel = label("Message");
        panel->rewardLabel = label("Reward");
        panel->watchButton = image("Watch")->gameObject()->AddComponent<Button>();
        panel->watchLabel = label("Watch Label");
        panel->closeButton = image("Close")->gameObject()->AddComponent<Button>();
        root->SetActive(false);
    }
    void TearDown() override {
        Engine::RemoveModule(TweenModule::Instance());
        EngineTest::TearDown();
        SetRewardedVideoSdk(nullptr);
        // The paused test leaves the time scale at 0, so it is put back here for whichever test
        // runs next.
        Time::SetTimeScale(1.0f);
    }
    // Adding 0.5 rounds to the nearest step instead of truncating: 0.7 s gives 7 steps of 0.1 s.
    void Wait(float seconds) { Step(int(seconds * 10.0f + 0.5f), 0.1f); }
    // Reads the button's text, whereas panel->Watch() presses the button.
    const std::string& Watch() const { return panel->watchLabel->text(); }
    const std::string& Placement(RewardedAdType t) const { return Services().advertising().settings().GetPlacementId(t); }

    ScriptedVideoSdk* video = nullptr;
    AdRewardOfferPanel* panel = nullptr;
    Image* dim = nullptr;
};

TEST_F(AdRewardOfferPanelTest, EachCurrencyShowsItsTextsRewardAndColour) {
    struct Case {
        RewardedAdType type;
        const char* title;
        const char* reward;
        const char* letter;
        Color color;
    };
    const Case cases[] = {
        {RewardedAdType::Coins, "پولک کم داری!", "+15 پولک", "پ", Color(1.0f, 0.827f, 0.282f, 1.0f)},
        {RewardedAdType::Nuts, "مهره کم داری!", "+10 مهره", "م", Color(0.267f, 0.784f, 0.918f, 1.0f)},
    };
    // The panel is not closed between the cases, so the second Show must replace every text and
    // colour of the first.
    for (const Case& c : cases) {
        panel->Show(c.type, nullptr);
        EXPECT_TRUE(panel->IsOpen());
        EXPECT_EQ(panel->titleLabel->text(), c.title);
        EXPECT_EQ(panel->rewardLabel->text(), c.reward);
        EXPECT_EQ(panel->iconLabel->text(), c.letter);
        EXPECT_EQ(panel->rewardLabel->color(), c.color);
        EXPECT_EQ(panel->currencyIcon->color(), c.color);
        EXPECT_EQ(Watch(), panel->loadingText);  // nothing loaded yet
        EXPECT_FALSE(panel->watchButton->interactable());
    }
}

// The game paused (time scale 0) behind the card: it still follows availability, plays the
// advertisement, shows the skipped text for 1.8 s, then pays on a watched one and closes.
TEST_F(AdRewardOfferPanelTest, WorksWhilePausedSkippedThenWatched) {
    Step(1);
    Time::SetTimeScale(0.0f);
    std::vector<int> paid;
    panel->Show(RewardedAdType::Nuts, [&](int amount) { paid.push_back(amount); });
    // The video turns up only after Show, so the open panel has to notice it by itself while the
    // game is paused.
    video->loaded.insert(Placement(RewardedAdType::Nuts));
    Wait(0.7f);
    EXPECT_EQ(Watch(), panel->watchText);
    EXPECT_TRUE(panel->watchButton->interactable());
    // 0.6 is the alpha SetUp gave the dim image, which the fade has to reach again.
    EXPECT_NEAR(dim->color().a, 0.6f, 1e-4f);  // faded in on real time

    panel->Watch();
    EXPECT_TRUE(panel->waitingForAd());
    EXPECT_EQ(Watch(), panel->showingText);
    panel->Close();  // not while the advertisement runs
    Wait(0.5f);
    // The 0.5 s wait matters: the same wait is enough for the card to close at the end of this
    // test, so a Close that had been accepted would show here.
    EXPECT_TRUE(panel->IsOpen());
    video->Closed(Placement(RewardedAdType::Nuts), false);
    EXPECT_EQ(Watch(), panel->skippedText);
    EXPECT_FALSE(panel->watchButton->interactable());
    Wait(1.5f);
    EXPECT_EQ(Watch(), panel->skippedText);
    // A new video is ready while the skipped text still stands. After 1.5 + 0.9 = 2.4 s the 1.8 s
    // are over and the offer returns.
    video->loaded.insert(Placement(RewardedAdType::Nuts));
    Wait(0.9f);
    EXPECT_EQ(Watch(), panel->watchText);

    const int nutsBefore = Services().profile().Data().totalNuts;
    panel->Watch();
    video->Closed(Placement(RewardedAdType::Nuts), true);
    // A single entry also proves that the skipped video paid nothing, since `paid` collects across
    // both showings.
    EXPECT_EQ(paid, std::vector<int>{10});
    // The profile has already grown by the 10 nuts, so the callback only reports the amount and
    // must not add it again.
    EXPECT_EQ(Services().profile().Data().totalNuts, nutsBefore + 10);
    Wait(0.5f);
    EXPECT_FALSE(panel->IsOpen());
}

TEST_F(AdRewardOfferPanelTest, AResultAfterThePanelIsGoneIsDropped) {
    Step(1);
    panel->Show(RewardedAdType::Coins, [](int) { ADD_FAILURE() << "paid after the panel was destroyed"; });
    video->loaded.insert(Placement(RewardedAdType::Coins));
    panel->Watch();
    Object::Destroy(panel->gameObject());
    // The step lets the destruction take effect before the video reports its result.
    Step(1);
    const int coinsBefore = Services().profile().Data().totalCoins;
    // The video counts as watched, so only the panel's absence can hold back the coins and the
    // callback.
    video->Closed(Placement(RewardedAdType::Coins), true);
    EXPECT_EQ(Services().profile().Data().totalCoins, coinsBefore);
    // Dropping the reward must still end the showing state in the rewarded-ad manager.
    EXPECT_FALSE(Services().advertising().rewardedAds()->IsShowing());
}

}  // namespace
}  // namespace rl::test
