/*
 * Drives the daily missions panel through its controller and the live mission service, with the
 * UTC clock pinned to chosen moments. The fixture wires a panel, a badge and three cards by hand
 * and writes three known missions into the profile. The tests push progress through the service,
 * ask the controller for a refresh, and read back label texts, bar geometry and button states. Day
 * changes come from moving the clock, so nothing waits on real time.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "analytics/analytics_events.h"
#include "engine_fixture.h"
#include "garage/daily_mission_card.h"
#include "garage/daily_missions_controller.h"
#include "platform/core/utc_clock.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rtl_label.h"
#include "profile/coin_wallet.h"
#include "profile/daily_mission_service.h"
#include "profile/player_profile.h"
#include "services/game_services.h"

namespace rl::test {
namespace {

using namespace std::chrono;

// Builds a UTC moment in March 2026; sys_days carries no time zone. At(14, 23, 59, 58) is two
// seconds short of the 15th.
UtcClock::TimePoint At(unsigned d, int hh, int mm, int ss) {
    return sys_days{year{2026} / month{3} / day{d}} + hours{hh} + minutes{mm} + seconds{ss};
}

// Pins the clock at noon before the service starts, so a run near real midnight behaves the same.
// Cards and missions pair up by index: near misses, coins, runs.
class MissionsPanelTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        UtcClock::SetOverride(At(14, 12, 0, 0));
        Services().dailyMissions().Initialize();
        auto& daily = Services().profile().Data().daily;
        // Written after Initialize, so this known set replaces whatever the service held. The
        // second and third values are progress and target: 3 near misses added to the first entry
        // later read as 3 / 6.
        daily.missions = {{"near_misses_6", 0, 6, 60, false}, {"coins_25", 0, 25, 40, false}, {"runs_3", 0, 3, 30, false}};
        ConstructionScope scope;
        GameObject* canvas = CreateUiObject("Canvas");
        canvas->AddComponent<Canvas>();
        Transform* c = canvas->transform();
        auto label = [](const char* name, Transform* parent) {
            return CreateUiObject(name, parent)->AddComponent<RtlLabel>();
        };
        panel = CreateUiObject("Panel", c);
        ctl = GameObject::Create("Missions")->AddComponent<DailyMissionsController>();
        ctl->missionsPanel = panel;
        ctl->resetTimerLabel = label("Timer", panel->transform());
        ctl->streakLabel = label("Streak", panel->transform());
        ctl->completionLabel = label("Completion", panel->transform());
        ctl->claimBadge = CreateUiObject("Badge", c);
        ctl->claimBadgeLabel = label("Count", ctl->claimBadge->transform());
        for (int i = 0; i < 3; ++i) {
            GameObject* go = CreateUiObject("Card", panel->transform());
            auto* card = go->AddComponent<DailyMissionCard>();
            card->titleLabel = label("Title", go->transform());
            card->progressLabel = label("Progress", go->transform());
            card->claimLabel = label("Claim", go->transform());
            card->feedbackLabel = label("Feedback", go->transform());
            GameObject* track = CreateUiObject("Track", go->transform());
            Image* fill = CreateUiObject("Fill", track->transform())->AddComponent<Image>();
            fill->rectTransform()->StretchToParent();
            // The first card alone gets a filled image, so both ways of drawing a bar are covered:
            // card 0 is checked by its fill amount, card 1 by its anchors.
            if (i == 0) fill->SetType(Image::Type::Filled);
            card->progressFill = fill;
            card->claimButton = CreateUiObject("Claim Button", go->transform())->AddComponent<Button>();
            ctl->cards.emplace_back(card);
        }
    }
    void TearDown() override {
        EngineTest::TearDown();
        // The override is static and outlives the fixture; left in place, it would freeze the
        // clock for the tests that follow.
        UtcClock::SetOverride(std::nullopt);
    }
    std::string Timer() const { return ctl->resetTimerLabel->text(); }
    GameObject* panel = nullptr;
    DailyMissionsController* ctl = nullptr;
};

TEST_F(MissionsPanelTest, CountsBadgeAndBarsFollowTheMissions) {
    Step();
    ctl->Open();
    EXPECT_EQ(ctl->completionLabel->text(), "0 از 3 انجام شده");
    EXPECT_FALSE(ctl->claimBadge->activeSelf());
    // 3 of 6 fills half the bar; a bar that is not a filled image grows from the right edge.
    Services().dailyMissions().AddProgress(DailyMissionMetric::NearMisses, 3);
    Services().dailyMissions().AddProgress(DailyMissionMetric::Coins, 25);
    Services().dailyMissions().AddProgress(DailyMissionMetric::Runs, 3);
    ctl->Refresh();
    EXPECT_FLOAT_EQ(ctl->cards[0]->progressFill->fillAmount(), 0.5f);
    EXPECT_EQ(ctl->cards[0]->progressLabel->text(), "3 / 6");
    // At 25 of 25 the left anchor has travelled the whole way to 0.
    EXPECT_FLOAT_EQ(ctl->cards[1]->progressFill->rectTransform()->anchorMin().x, 0.0f);
    EXPECT_EQ(ctl->cards[1]->claimLabel->text(), "دریافت جایزه");
    EXPECT_TRUE(ctl->cards[1]->claimButton->interactable());
    EXPECT_FALSE(ctl->cards[0]->claimButton->interactable());
    // Coins (25 of 25) and runs (3 of 3) are finished and unclaimed, near misses stand at 3 of 6,
    // hence 2.
    EXPECT_EQ(ctl->claimBadgeLabel->text(), "2");
    // Claiming one leaves 2 of 3 done and one reward waiting.
    ctl->cards[1]->Claim();
    EXPECT_EQ(ctl->cards[1]->feedbackLabel->text(), "جایزه دریافت شد!");
    EXPECT_EQ(ctl->cards[1]->claimLabel->text(), "دریافت شد");
    // A claimed mission still counts as done, so coins and runs make 2, while the badge counts
    // rewards still waiting and drops to 1.
    EXPECT_EQ(ctl->completionLabel->text(), "2 از 3 انجام شده");
    EXPECT_TRUE(ctl->claimBadge->activeSelf());
    EXPECT_EQ(ctl->claimBadgeLabel->text(), "1");
    ctl->cards[1]->Claim();
    EXPECT_EQ(ctl->cards[1]->feedbackLabel->text(), "قبلاً دریافت شده");
    ctl->cards[0]->Claim();
    EXPECT_EQ(ctl->cards[0]->feedbackLabel->text(), "مأموریت هنوز تمام نشده");
    EXPECT_EQ(ctl->streakLabel->text(), "ورود پیاپی: 1");
}

TEST_F(MissionsPanelTest, TheCountdownCrossesMidnightAndTheDayChanges) {
    UtcClock::SetOverride(At(14, 23, 59, 58));
    Step();
    ctl->Open();
    Services().dailyMissions().AddProgress(DailyMissionMetric::Runs, 3);
    ctl->Refresh();
    EXPECT_EQ(Timer(), "مأموریت جدید: 00:00:02");
    const std::string yesterday = ctl->cards[2]->missionId;
    // The first tick after midnight finds the stored day out of date: a fresh set, all at 0.
    UtcClock::SetOverride(At(15, 0, 0, 0));
    ctl->RefreshTimer();
    // Exactly at midnight the countdown reads zero, not 24 hours; the new day's count shows from
    // the next second, as 23:59:59.
    EXPECT_EQ(Timer(), "مأموریت جدید: 00:00:00");
    EXPECT_EQ(Services().profile().Data().daily.missionDateUtc, "2026-03-15");
    // The new targets are not fixed here, so the test compares just the leading "0 / ". Runs stood
    // at 3 of 3 before midnight, so old progress carried over would show.
    for (const auto& card : ctl->cards) EXPECT_EQ(card->progressLabel->text().substr(0, 4), "0 / ") << card->missionId;
    UtcClock::SetOverride(At(15, 0, 0, 1));
    ctl->RefreshTimer();
    EXPECT_EQ(Timer(), "مأموریت جدید: 23:59:59");
    // A card still bound to yesterday's mission: the set has changed.
    ctl->cards[2]->missionId = "no_longer_there";
    ctl->cards[2]->Claim();
    // The escapes are zero-width non-joiners, part of the Persian spelling and invisible if typed
    // directly.
    EXPECT_EQ(ctl->cards[2]->feedbackLabel->text(), "مأموریت\u200cها عوض شده\u200cاند");
    (void)yesterday;
}

}  // namespace
}  // namespace rl::test
