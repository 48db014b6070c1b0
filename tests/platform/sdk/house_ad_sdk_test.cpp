/*
 * Drives HouseAdSdk through loading, showing, skipping and closing by stepping the engine, and
 * checks what its listener hears and whether the application is paused. The fixture turns
 * callbacks into short strings in one list, so a single comparison covers their kind, order and
 * number. A test calls Make, usually Load, then Show, and steps the engine before it reads the
 * list, because Show reports nothing by itself. The last test uses no fixture and reads the
 * options from environment variables.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine_fixture.h"
#include "platform/core/log.h"
#include "platform/sdk/house_ad_sdk.h"

namespace rl::test {
namespace {

class HouseAdSdkTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        listener.OnLoaded = [this](const std::string& id) { heard.push_back("loaded " + id); };
        listener.OnShown = [this](const std::string& id) { heard.push_back("shown " + id); };
        listener.OnClicked = [this](const std::string& id) { heard.push_back("clicked " + id); };
        listener.OnClosed = [this](const std::string& id, bool r) {
            heard.push_back("closed " + id + (r ? " rewarded" : " skipped"));
            // Sampled inside the callback, because after the step nothing would tell whether the
            // resume came before or after the close.
            pausedAtClose = Engine::applicationPaused();
        };
        listener.OnError = [this](const std::string& id, const std::string& why) {
            heard.push_back("error " + id + " " + why);
        };
    }
    void TearDown() override {
        // The sdk goes before the engine is torn down, and the pause flag is cleared so that a
        // test ending under an advertisement does not leave it set.
        sdk.reset();
        Engine::SetApplicationPaused(false);
        EngineTest::TearDown();
    }
    // Replaces the sdk of an earlier call, so a reference returned before is dead after the next
    // Make.
    HouseAdSdk& Make(HouseAdOptions o) {
        // Overrides whatever the caller set: the presses have to come from the test.
        o.autoAction = HouseAdOptions::Auto::None;
        sdk = std::make_unique<HouseAdSdk>(o);
        sdk->SetLoggingEnabled(false);
        sdk->AddListener(&listener);
        return *sdk;
    }
    // Runs whole steps of 0.1 s; adding 0.5 rounds to the nearest count, so 0.8 gives int(8.5) = 8
    // steps even if the float product falls just short.
    void Wait(float seconds) { Step(int(seconds * 10.0f + 0.5f), 0.1f); }
    // Loads "p" and waits until it is loaded.
    void Load(HouseAdSdk& ads) {
        ads.Prepare("p");
        // Two steps more than the load time, so the load is surely over; the "loaded p" it
        // produced is then dropped from the list.
        Wait(ads.options().loadSeconds + 0.2f);
        heard.clear();
    }

    // Declared before sdk, which holds its address: members are destroyed in reverse order, so the
    // listener outlives the sdk.
    RewardedVideoListener listener;
    std::unique_ptr<HouseAdSdk> sdk;
    std::vector<std::string> heard;
    // Starts true so that the check for false also fails when no close was ever heard.
    bool pausedAtClose = true;
};

TEST_F(HouseAdSdkTest, LoadingTakesItsTimeAndFillAndFailuresFollowTheSettings) {
    struct Case {
        const char* name;
        float fill, fail;
        const char* expected;
    };
    // Rates of 0 and 1 leave nothing to chance. The last row has both at 1 and shows that a failed
    // load wins over a fill.
    const Case cases[] = {{"filled", 1, 0, "loaded p"}, {"no fill", 0, 0, "error p no fill"},
                          {"load fails", 1, 1, "error p load failed"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        heard.clear();
        HouseAdOptions o;
        o.loadSeconds = 1.0f;
        o.fillRate = c.fill;
        o.loadFailRate = c.fail;
        HouseAdSdk& ads = Make(o);
        ads.Prepare("p");
        // Looks at 0.8 s and again at 1.2 s, on either side of the one-second load.
        Wait(0.8f);
        EXPECT_TRUE(heard.empty());
        EXPECT_FALSE(ads.IsLoaded("p"));
        Wait(0.4f);
        EXPECT_EQ(heard, std::vector<std::string>{c.expected});
        EXPECT_EQ(ads.IsLoaded("p"), std::string(c.expected) == "loaded p");
    }
}

TEST_F(HouseAdSdkTest, AWatchedAdvertisementPausesTheAppAndClosesRewarded) {
    HouseAdOptions o;
    // With 5 s of length and a skip after 2 s, the waits below end at about 1.5 s (too early), 2.5
    // s (skip allowed) and 5.5 s (finished).
    o.adSeconds = 5.0f;
    o.skipAfter = 2.0f;
    HouseAdSdk& ads = Make(o);
    Load(ads);
    ads.Show("p");
    EXPECT_TRUE(heard.empty());  // never inside Show
    EXPECT_FALSE(ads.IsLoaded("p"));  // one load, one show
    Step(1);
    EXPECT_TRUE(Engine::applicationPaused());
    EXPECT_EQ(heard, std::vector<std::string>{"shown p"});
    // The window restored while the advertisement still covers the game: paused again.
    Engine::SetApplicationPaused(false);
    Step(1);
    EXPECT_TRUE(Engine::applicationPaused());
    ads.PressCard();
    ads.PressClose();  // not finished: no close yet
    ads.PressSkip();   // too early to skip
    Wait(1.5f);
    EXPECT_TRUE(ads.Showing());
    EXPECT_FALSE(ads.SkipAvailable());
    Wait(1.0f);
    EXPECT_TRUE(ads.SkipAvailable());
    Wait(3.0f);
    EXPECT_TRUE(ads.Finished());
    // The skip is offered only between skipAfter and the end; a finished advertisement is closed
    // instead.
    EXPECT_FALSE(ads.SkipAvailable());
    ads.PressClose();
    EXPECT_FALSE(ads.Showing());
    Step(1);
    EXPECT_FALSE(Engine::applicationPaused());
    EXPECT_FALSE(pausedAtClose);  // the game is back before it hears the result
    EXPECT_EQ(heard, (std::vector<std::string>{"shown p", "clicked p", "closed p rewarded"}));
    EXPECT_EQ(ads.counts().shows, 1);
    EXPECT_EQ(ads.counts().watched, 1);
}

TEST_F(HouseAdSdkTest, SkippingClosesWithoutTheReward) {
    HouseAdSdk& ads = Make(HouseAdOptions{});
    Load(ads);
    ads.Show("p");
    Wait(ads.options().skipAfter + 0.2f);
    ads.PressSkip();
    Step(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"shown p", "closed p skipped"}));
}

TEST_F(HouseAdSdkTest, MissingCallbacksAndShowErrorsCanBeProduced) {
    using M = HouseAdOptions::Missing;
    struct Case {
        const char* name;
        // Which callback, or the opening itself, is left out or delayed.
        M missing;
        float showError;
        std::vector<std::string> expected;
        bool paused;  // while it should be showing
    };
    const Case cases[] = {
        {"never opens", M::Open, 0, {}, false},
        {"no shown", M::Shown, 0, {"closed p skipped"}, true},
        {"no closed", M::Closed, 0, {"shown p"}, true},
        {"late shown", M::LateShown, 0, {"closed p skipped", "shown p"}, true},
        {"show error", M::None, 1, {"error p the advertisement could not be shown"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HouseAdOptions o;
        o.missing = c.missing;
        o.showErrorRate = c.showError;
        // Long enough for the late "shown p" to follow the skip, yet short enough to arrive within
        // the 4 s waited after it.
        o.lateSeconds = 6.0f;
        HouseAdSdk& ads = Make(o);
        Load(ads);
        ads.Show("p");
        Wait(ads.options().skipAfter + 0.2f);
        EXPECT_EQ(Engine::applicationPaused(), c.paused);
        // In the rows where nothing opened, this press must add no callback.
        ads.PressSkip();
        Wait(4.0f);
        EXPECT_FALSE(Engine::applicationPaused());
        EXPECT_EQ(heard, c.expected);
        sdk.reset();
    }
}

TEST_F(HouseAdSdkTest, ShowingWhatIsNotLoadedOrWhileShowingIsAnError) {
    HouseAdSdk& ads = Make(HouseAdOptions{});
    ads.Show("q");
    Step(1);
    EXPECT_EQ(heard, std::vector<std::string>{"error q placement not loaded"});
    heard.clear();
    ads.Prepare("p");
    ads.Prepare("q");
    Wait(2.0f);
    heard.clear();
    ads.Show("p");
    // Refused because "p" is showing, and the refusal does not use up the load of "q".
    ads.Show("q");
    Step(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"shown p", "error q another advertisement is showing"}));
    EXPECT_TRUE(ads.IsLoaded("q"));
}

TEST(HouseAdOptionsTest, TheEnvironmentWinsAndBadValuesAreIgnored) {
    setenv("ROADLOOM_ADS_FILL", "0.25", 1);
    setenv("ROADLOOM_ADS_MISSING", "closed", 1);
    // A number, but out of range: the option stays at its default of 6 and a warning quotes the
    // text as given.
    setenv("ROADLOOM_ADS_LENGTH", "1e9", 1);
    setenv("ROADLOOM_ADS_AUTO", "sometimes", 1);
    LogCapture log;
    const HouseAdOptions o = HouseAdOptions::FromSettings();
    // Removed as soon as the options are read, since the environment is shared by the whole
    // process.
    unsetenv("ROADLOOM_ADS_FILL");
    unsetenv("ROADLOOM_ADS_MISSING");
    unsetenv("ROADLOOM_ADS_LENGTH");
    unsetenv("ROADLOOM_ADS_AUTO");
    EXPECT_FLOAT_EQ(o.fillRate, 0.25f);
    EXPECT_EQ(o.missing, HouseAdOptions::Missing::Closed);
    EXPECT_FLOAT_EQ(o.adSeconds, 6.0f);
    EXPECT_EQ(o.autoAction, HouseAdOptions::Auto::None);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "ROADLOOM_ADS_LENGTH = \"1e9\""));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "ROADLOOM_ADS_AUTO = \"sometimes\""));
}

}  // namespace
}  // namespace rl::test
