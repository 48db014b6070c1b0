/*
 * Drives the rewarded advertisements through a scripted video SDK and checks the result handed to
 * the caller, the analytics lines and the loads asked for. A request enters through ShowAd, the
 * test then plays the SDK's part by calling Shown, Clicked, Closed or Error, and the answer comes
 * back through the callback. The fixture must install both SDKs before the advertising is created
 * on startup. The last test works without the fixture and covers the settings file: defaults,
 * broken text and clamped values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "ads/ad_manager.h"
#include "ads/ad_settings.h"
#include "ads/rewarded_ad_manager.h"
#include "analytics/analytics_events.h"
#include "ads/scripted_video_sdk.h"
#include "analytics/recording_analytics.h"
#include "engine_fixture.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/sdk/house_ad_sdk.h"
#include "platform/sdk/rewarded_video_sdk.h"
#include "platform/storage/player_prefs.h"
#include "platform/storage/resources.h"
#include "profile/player_profile.h"
#include "fresh_services.h"
#include "services/game_services.h"
#include "ads/advertising.h"

namespace rl::test {
namespace {

// Holds what the tests look at from both sides: the scripted SDK below the manager, and the
// results and analytics lines that come out above it.
class RewardedAdManagerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto sdk = std::make_unique<ScriptedVideoSdk>();
        // The SDK is owned by whoever SetRewardedVideoSdk hands it to. This pointer only lets the
        // tests play its callbacks and read what it was asked.
        video = sdk.get();
        SetRewardedVideoSdk(std::move(sdk));
        SetAnalyticsSdk(std::make_unique<RecordingAnalytics>(&sent));
        Services().advertising().CreateOnStartup();
        // One frame runs before the manager is fetched, and the assertion below stops the test if
        // it is still missing.
        Step(1);
        ads = Services().advertising().rewardedAds();
        ASSERT_NE(ads, nullptr);
        revive = ads->Settings().revivePlacementId;
        nuts = ads->Settings().nutsPlacementId;
        // Lines sent during startup are dropped, so the tests can compare the whole list.
        sent.clear();
    }
    // The paused flag and the time scale are global and the timeout test changes both, so they are
    // put back here even when a test stops halfway.
    void TearDown() override {
        EngineTest::TearDown();
        SetRewardedVideoSdk(nullptr);
        SetAnalyticsSdk(nullptr);
        Engine::SetApplicationPaused(false);
        Time::SetTimeScale(1.0f);
    }
    // Runs for `seconds` of real time in frames of 0.1 s.
    void Wait(float seconds) { Step(int(seconds * 10.0f + 0.5f), 0.1f); }
    // Counts exact matches of the whole line, not parts of it.
    int Count(const std::string& line) const { return int(std::count(sent.begin(), sent.end(), line)); }

    // Shows a ready revive advertisement and collects its results.
    void ShowRevive() {
        // The placement is marked as loaded first, otherwise ShowAd would answer NotReady at once.
        video->loaded.insert(revive);
        ads->ShowAd(RewardedAdType::Revive, [this](RewardedAdResult r) {
            results.push_back(r);
            // Recorded inside the callback to prove that the manager is already free again when
            // the caller hears the result.
            showingInCallback = ads->IsShowing();
        });
    }

    ScriptedVideoSdk* video = nullptr;
    RewardedAdManager* ads = nullptr;
    std::vector<std::string> sent;
    std::vector<RewardedAdResult> results;
    // Starts as true so that the check for false can pass only if the callback really ran and
    // wrote it.
    bool showingInCallback = true;
    std::string revive, nuts;
};

TEST_F(RewardedAdManagerTest, ConfiguresOnceAndPreparesEveryPlacementInOrder) {
    const AdSettings& s = ads->Settings();
    EXPECT_EQ(video->configured, std::vector<std::string>{s.appId});
    EXPECT_EQ(video->logging, s.loggingEnabled);
    // The order matters in this comparison: revive first, then coins, then nuts.
    EXPECT_EQ(video->prepared, (std::vector<std::string>{s.revivePlacementId, s.coinsPlacementId, s.nutsPlacementId}));
    EXPECT_EQ(video->listeners.size(), 1u);
    // A second call must not configure the SDK again, so the count stays at one.
    Services().advertising().EnsureConfigured();
    EXPECT_EQ(video->configured.size(), 1u);
    // A second "AD Manager" is not kept.
    GameObject::Create("AD Manager")->AddComponent<ADManager>(Services().advertising());
    Step(1);
    int managers = 0;
    // Counts the components over all objects, so it does not matter which object carries the one
    // that was kept.
    Engine::ForEachObject([&](GameObject* go) { managers += go->GetComponent<ADManager>() != nullptr; });
    EXPECT_EQ(managers, 1);
}

TEST_F(RewardedAdManagerTest, NothingLoadedAnswersNotReadyAtOnceAndAsksForALoad) {
    // Startup has already asked for every placement. Clearing the list leaves only the load that
    // the failed request causes.
    video->prepared.clear();
    ads->ShowAd(RewardedAdType::Revive, [this](RewardedAdResult r) { results.push_back(r); });
    EXPECT_EQ(results, std::vector<RewardedAdResult>{RewardedAdResult::NotReady});
    EXPECT_FALSE(ads->IsShowing());
    EXPECT_EQ(video->prepared, std::vector<std::string>{revive});
    // The caller gets NotReady, while analytics records the same event as a failed show for lack
    // of fill.
    EXPECT_EQ(Count("ad FailedShow RewardedVideo scripted revive NoFill"), 1);
    EXPECT_TRUE(video->shows.empty());
}

TEST_F(RewardedAdManagerTest, WatchedToTheEndGivesOneRewardedResult) {
    ShowRevive();
    EXPECT_TRUE(ads->IsShowing());
    EXPECT_EQ(video->shows, std::vector<std::string>{revive});
    video->Shown(revive);
    video->Clicked(revive);
    // The flag given to Closed decides the result: true pays the reward, false counts as skipped.
    video->Closed(revive, true);
    video->Closed(revive, true);  // a duplicate from the SDK pays nothing twice
    EXPECT_EQ(results, std::vector<RewardedAdResult>{RewardedAdResult::Rewarded});
    EXPECT_FALSE(showingInCallback);
    // The next advertisement of the placement is asked for at once.
    EXPECT_EQ(video->prepared.back(), revive);
    // Closed came twice, yet RewardReceived stands here once, because the first call ended the
    // request.
    EXPECT_EQ(sent, (std::vector<std::string>{"ad Show RewardedVideo scripted revive",
                                              "ad Clicked RewardedVideo scripted revive",
                                              "ad RewardReceived RewardedVideo scripted revive"}));
}

TEST_F(RewardedAdManagerTest, ClosedEarlyIsSkippedAndSendsNothing) {
    ShowRevive();
    video->Closed(revive, false);
    EXPECT_EQ(results, std::vector<RewardedAdResult>{RewardedAdResult::Skipped});
    // Neither Shown nor Clicked was played here, so an empty list proves that closing early adds
    // no line of its own.
    EXPECT_TRUE(sent.empty());
}

TEST_F(RewardedAdManagerTest, SecondRequestWhileOneIsShowingFailsAtOnceAndLeavesTheFirstAlone) {
    ShowRevive();
    std::vector<RewardedAdResult> second;
    // The second placement is loaded on purpose. The refusal can then come only from the
    // advertisement already showing, and the answer is Failed rather than NotReady.
    video->loaded.insert(nuts);
    ads->ShowAd(RewardedAdType::Nuts, [&](RewardedAdResult r) { second.push_back(r); });
    EXPECT_EQ(second, std::vector<RewardedAdResult>{RewardedAdResult::Failed});
    EXPECT_EQ(video->shows.size(), 1u);
    EXPECT_TRUE(ads->IsShowing());
    // The pending request must still be the first one, or its Closed callback below would be
    // matched against the wrong placement.
    EXPECT_EQ(ads->pendingType(), RewardedAdType::Revive);
    EXPECT_TRUE(sent.empty());
    video->Closed(revive, true);
    EXPECT_EQ(results, std::vector<RewardedAdResult>{RewardedAdResult::Rewarded});
}

// Callbacks are matched by placement id. One for another placement must neither end the pending
// request nor send a line, and the right one must still work afterwards.
TEST_F(RewardedAdManagerTest, CallbacksForAnotherPlacementDoNothing) {
    ShowRevive();
    video->Shown(nuts);
    video->Closed(nuts, true);
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(ads->IsShowing());
    EXPECT_TRUE(sent.empty());
    video->Closed(revive, false);
    EXPECT_EQ(results, std::vector<RewardedAdResult>{RewardedAdResult::Skipped});
}

// Each way the closed callback can fail to come, on real time, with the game paused (time
// scale 0) as it is behind the revive offer.
TEST_F(RewardedAdManagerTest, CallbacksThatNeverComeFailOnRealTime) {
    struct Case {
        const char* name;
        float awaySeconds;  // < 0: the app is never paused
        // Both times count from the start of the wait, or from the return to the app when there
        // was a pause.
        float stillPendingAfter, failedAfter;
    };
    // The limits lie between the two values: about 8 seconds for an advertisement that never
    // opens, about 3 after coming back. The minute away must not count, or the second case would
    // have failed long before the return.
    const Case cases[] = {
        {"the advertisement never opens", -1.0f, 7.8f, 8.3f},
        {"a minute away, no closed on return", 60.0f, 2.8f, 3.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture, so the results of the case before have to go first.
        results.clear();
        sent.clear();
        // With the scale at 0 scaled time stands still, so a timeout measured on it would never
        // come.
        Time::SetTimeScale(0.0f);
        ShowRevive();
        if (c.awaySeconds >= 0) {
            Engine::SetApplicationPaused(true);
            Wait(c.awaySeconds);
            EXPECT_TRUE(ads->IsShowing());
            Engine::SetApplicationPaused(false);
        }
        Wait(c.stillPendingAfter);
        EXPECT_TRUE(results.empty());
        // Only the difference is waited: 8.3 minus 7.8 is half a second, or five frames of 0.1
        // seconds.
        Wait(c.failedAfter - c.stillPendingAfter);
        EXPECT_EQ(results, std::vector<RewardedAdResult>{RewardedAdResult::Failed});
        EXPECT_EQ(Count("ad FailedShow RewardedVideo scripted revive Unknown"), 1);
        // Late callbacks after the timeout change nothing.
        video->Shown(revive);
        video->Closed(revive, true);
        EXPECT_EQ(results.size(), 1u);
        // The one line is the failed show. The late Shown and Closed would have added a Show and a
        // RewardReceived.
        EXPECT_EQ(sent.size(), 1u);
        Time::SetTimeScale(1.0f);
    }
}

TEST_F(RewardedAdManagerTest, ErrorForTheShownPlacementFailsAndALoadErrorIsRetriedLater) {
    ShowRevive();
    // An error for the placement being shown ends the request at once, without waiting for the
    // timeout.
    video->Error(revive);
    EXPECT_EQ(results, std::vector<RewardedAdResult>{RewardedAdResult::Failed});
    EXPECT_EQ(Count("ad FailedShow RewardedVideo scripted revive Unknown"), 1);

    // Clears earlier load requests, so that only the retry for the other placement can appear.
    video->prepared.clear();
    video->Error(nuts);  // nothing pending: a load that failed
    const float delay = ads->Settings().retryDelay;
    // Checks both sides of the delay. With a delay of 20 seconds nothing may be asked for at 19.5,
    // and exactly one load at 20.5.
    Wait(delay - 0.5f);
    EXPECT_TRUE(video->prepared.empty());
    Wait(1.0f);
    EXPECT_EQ(video->prepared, std::vector<std::string>{nuts});
}

TEST_F(RewardedAdManagerTest, CurrencyRewardsPayTheirAmountOnce) {
    // Balances are read first because the test compares differences and does not depend on what a
    // new profile starts with.
    const int nutsBefore = Services().profile().Data().totalNuts;
    const int coinsBefore = Services().profile().Data().totalCoins;
    EXPECT_EQ(ads->GrantCurrencyReward(RewardedAdType::Nuts), 10);
    EXPECT_EQ(Services().profile().Data().totalNuts, nutsBefore + 10);
    EXPECT_EQ(ads->GrantCurrencyReward(RewardedAdType::Coins), 15);
    EXPECT_EQ(Services().profile().Data().totalCoins, coinsBefore + 15);
    // A revive has no currency value: it returns 0, leaves both balances alone and sends no
    // resource line.
    EXPECT_EQ(ads->GrantCurrencyReward(RewardedAdType::Revive), 0);
    EXPECT_EQ(Services().profile().Data().totalNuts, nutsBefore + 10);
    EXPECT_EQ(Services().profile().Data().totalCoins, coinsBefore + 15);
    EXPECT_EQ(sent, (std::vector<std::string>{"resource Source Nuts 10 Ad RewardedNuts",
                                              "resource Source Coins 15 Ad RewardedCoins"}));
}

TEST_F(RewardedAdManagerTest, ConsentIsStoredAndReadBackByTheNextProcess) {
    ADManager* manager = Services().advertising().adManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_FALSE(manager->Consent());
    manager->SetUserConsent(true);
    EXPECT_TRUE(manager->Consent());
    // The fallback of -1 tells a missing key apart from a stored refusal, which is 0.
    EXPECT_EQ(PlayerPrefs::GetInt("UserConsent", -1), 1);

    // A fresh process: the choice comes back from the preferences.
    Engine::ResetForTests();
    test::FreshInstall();
    Services().advertising().CreateOnStartup();
    Step(1);
    ASSERT_NE(Services().advertising().adManager(), nullptr);
    EXPECT_TRUE(Services().advertising().adManager()->Consent());
    // Withdrawing consent writes 0 over the old value. If the key were removed instead, the check
    // below would read -1.
    Services().advertising().adManager()->SetUserConsent(false);
    EXPECT_EQ(PlayerPrefs::GetInt("UserConsent", -1), 0);
}

TEST(AdSettingsTest, MissingOrBrokenAssetWarnsOnceAndBadValuesAreClamped) {
    // The assets folder is global, so the old path is kept and set again at the end of the test.
    const std::string assets = Resources::AssetsDir();
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "ad-settings-test";
    std::filesystem::create_directories(dir);
    // A file left by an earlier run would hide the missing-asset case.
    std::filesystem::remove(dir / "AdSettings.json");
    Resources::SetAssetsDir(dir.string());
    test::FreshInstall();
    {
        LogCapture log;
        const AdSettings& s = Services().advertising().settings();
        // Asked for a second time on purpose: the warning belongs to the first read only.
        Services().advertising().settings();
        HouseAdOptions::FromSettings();  // the file's other reader leaves the word to this one
        ASSERT_EQ(log.Count(LogLevel::Warning), 1);
        EXPECT_EQ(log.entries()[0].message,
                  "AdSettings asset not found in a Resources folder, using the default ids and rewards.");
        EXPECT_EQ(s.coinReward, 15);
        EXPECT_EQ(s.nutReward, 10);
        EXPECT_FLOAT_EQ(s.retryDelay, 20.0f);
        EXPECT_EQ(s.GetReward(RewardedAdType::Revive), 0);
    }
    // Broken or not an object: one line that names the file and says what is wrong.
    for (const char* broken : {R"({"coinReward": 40,)", R"(["coinReward", 40])"}) {
        SCOPED_TRACE(broken);
        std::ofstream(dir / "AdSettings.json") << broken;
        // New services are needed for each text, because settings that were already read do not
        // warn again.
        test::FreshInstall();
        LogCapture log;
        const AdSettings& s = Services().advertising().settings();
        const HouseAdOptions house = HouseAdOptions::FromSettings();
        EXPECT_EQ(s.coinReward, 15);
        EXPECT_FLOAT_EQ(house.adSeconds, HouseAdOptions{}.adSeconds);
        // Two readers met the broken file, yet only one warning may appear.
        ASSERT_EQ(log.Count(LogLevel::Warning), 1);
        const std::string& line = log.entries()[0].message;
        EXPECT_NE(line.find("AdSettings.json"), std::string::npos) << line;
        // Each broken text matches one of the two messages: the first fails in the parser, the
        // second parses but is an array.
        EXPECT_TRUE(line.find("is malformed: parse error at line 1") != std::string::npos ||
                    line.find("the top level is an array, not an object") != std::string::npos)
            << line;
    }
    // Values that are too low are raised to their minimum: 0 coins become 1 and a delay of 1
    // becomes 5. The 7 nuts are in range and stay.
    std::ofstream(dir / "AdSettings.json") << R"({"coinReward": 0, "nutReward": 7, "retryDelay": 1, "appId": ""})";
    test::FreshInstall();
    {
        LogCapture log;
        const AdSettings& s = Services().advertising().settings();
        EXPECT_EQ(s.coinReward, 1);
        EXPECT_EQ(s.nutReward, 7);
        EXPECT_FLOAT_EQ(s.retryDelay, 5.0f);
        EXPECT_FALSE(s.appId.empty());
        EXPECT_EQ(log.Count(LogLevel::Warning), 3);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "AdSettings.json: coinReward"));
    }
    Resources::SetAssetsDir(assets);
}

}  // namespace
}  // namespace rl::test
