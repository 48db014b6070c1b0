/*
 * Drives a GameManager on a bare canvas through a whole run: start, awards, crash, finish and
 * leaving the scene. Each test first steps one frame so that the run begins, then calls the
 * manager or edits the current run's record directly. Results are read back from the labels, the
 * profile, the recorded analytics events and the audio manager's list of recent plays. There is no
 * world generator here, so distance changes only when a test writes it.
 */
#include <gtest/gtest.h>

#include "analytics/analytics_events.h"
#include "audio/audio_manager.h"
#include "engine_fixture.h"
#include "platform/tween/tween_module.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rtl_label.h"
#include "profile/coin_wallet.h"
#include "profile/player_profile.h"
#include "run/game_manager.h"
#include "run/player_stats_formatter.h"
#include "services/game_services.h"

namespace rl::test {
namespace {

class GameManagerTest : public EngineTest {
protected:
    // The base fixture goes first, then the tween module. All eight labels are assigned before the
    // first frame, because the opening test expects the start of the run to have written to them.
    void SetUp() override {
        EngineTest::SetUp();
        Engine::AddModule(TweenModule::Instance());
        ConstructionScope scope;
        GameObject* canvas = CreateUiObject("HUD");
        canvas->AddComponent<Canvas>();
        gm = GameObject::Create("Game Manager")->AddComponent<GameManager>();
        auto label = [&](const char* name) {
            GameObject* go = CreateUiObject(name, canvas->transform());
            return go->AddComponent<RtlLabel>();
        };
        gm->scoreLabel = label("score");
        gm->distanceLabel = label("distance");
        gm->coinLabel = label("coins");
        gm->goodJobText = label("good job");
        gm->closeCallPointText = label("x");
        gm->closeCallPointTextBig = label("X");
        gm->gameOverScoreLabel = label("game over score");
        gm->gameOverBestLabel = label("game over best");
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: the module leaves before the base fixture is torn
        // down.
        Engine::RemoveModule(TweenModule::Instance());
        EngineTest::TearDown();
    }
    GameManager* gm = nullptr;
};

TEST_F(GameManagerTest, RunStartsWithLabelsAndRaceEvent) {
    Step(1);
    EXPECT_TRUE(Services().profile().IsRunActive());
    EXPECT_EQ(gm->scoreLabel->text(), "0");
    EXPECT_EQ(gm->coinLabel->text(), "0  (+0)");
    ASSERT_FALSE(Services().analytics().Recorded().empty());
    EXPECT_EQ(Services().analytics().Recorded().front().name, "RaceStarted");
    EXPECT_EQ(GameObject::FindFirstObjectByType<GameManager>(), gm);
}

TEST_F(GameManagerTest, DistanceLabelRefreshesAtMostTenTimesASecondAndHoldsWhenPaused) {
    // No generator: speed 0. Drive the record directly to watch the label.
    Step(1);
    // Sixty frames of 1/60 s make one second, and each adds a whole metre, so an unthrottled label
    // would change 60 times. One refresh per tenth of a second gives about 10; the bounds of 9 and
    // 11 allow for where the first refresh falls.
    int changes = 0;
    std::string last = gm->distanceLabel->text();
    for (int i = 0; i < 60; ++i) {
        Services().profile().CurrentRun().distance += 1.0f;  // a new whole metre every frame
        Step(1, 1.0f / 60.0f);
        if (gm->distanceLabel->text() != last) {
            ++changes;
            last = gm->distanceLabel->text();
        }
    }
    EXPECT_GE(changes, 9);
    EXPECT_LE(changes, 11);
    Time::SetTimeScale(0.0f);
    // Fifty metres would certainly change the text if a refresh came, so an unchanged label shows
    // that the refresh timer stands still at time scale 0.
    Services().profile().CurrentRun().distance += 50.0f;
    std::string frozen = gm->distanceLabel->text();
    Step(30);
    EXPECT_EQ(gm->distanceLabel->text(), frozen);
}

TEST_F(GameManagerTest, PointsPlayTheCueAtTheirPitch) {
    Step(1);
    struct Case { int points; float pitch; };
    // The pitch climbs 0.06 per point from 1.0 and stops at 1.12, so 3 and 10 points sound alike.
    // The awards add up to 1 + 2 + 3 + 10 = 16, from three near misses and one gate.
    for (Case c : {Case{1, 1.0f}, {2, 1.06f}, {3, 1.12f}, {10, 1.12f}}) {
        const size_t before = Services().audio().RecentPlays().size();
        if (c.points == 10) gm->AwardGateScore(c.points);
        else gm->AwardNearMissScore(c.points);
        ASSERT_EQ(Services().audio().RecentPlays().size(), before + 1) << c.points;
        EXPECT_NEAR(Services().audio().RecentPlays().back().pitch, c.pitch, 1e-5f) << c.points;
    }
    EXPECT_EQ(gm->score, 16);
    EXPECT_EQ(gm->scoreLabel->text(), "16");
    // The pop-ups show the latest award, not the total.
    EXPECT_EQ(gm->closeCallPointText->text(), "x10");
    EXPECT_EQ(gm->closeCallPointTextBig->text(), "X10");
    EXPECT_EQ(Services().profile().CurrentRun().gatesPassed, 1);
    EXPECT_EQ(Services().profile().CurrentRun().nearMisses, 3);
}

TEST_F(GameManagerTest, SecondAwardRestartsThePopUpsButTheFirstFadeStillComes) {
    Step(1);
    RtlLabel* pop = gm->goodJobText.get();
    gm->AwardNearMissScore(1);
    EXPECT_TRUE(pop->gameObject()->activeSelf());
    EXPECT_EQ(pop->transform()->localScale(), Vector3(0.0f));
    Step(18, 1.0f / 60.0f);  // 0.3 s
    EXPECT_GT(pop->transform()->localScale().x, 0.5f);
    gm->AwardNearMissScore(2);
    EXPECT_EQ(pop->transform()->localScale(), Vector3(0.0f)) << "restarted at zero scale";
    // 0.55 s after the first award its fade-out starts; 0.4 s later the label is gone,
    // before the second routine's own fade-out ends.
    Step(42, 1.0f / 60.0f);  // to 1.0 s after the first award
    // This is 1.1 s after the first award. The first fade-out ended at 0.55 + 0.4 = 0.95 s; the
    // second award came at 0.3 s, so its own would end at 1.25 s. A hidden label at this point is
    // therefore the first routine's doing.
    Step(6, 1.0f / 60.0f);
    EXPECT_FALSE(pop->gameObject()->activeSelf());
}

TEST_F(GameManagerTest, FinishRunCompletesOnceAndFillsTheGameOverLabels) {
    Step(1);
    gm->AwardGateScore(10);
    gm->gameOver = true;
    gm->FinishRun(true);
    // The repeated call must neither send a second event nor count a second run.
    gm->FinishRun(true);
    int ended = 0;
    for (auto& r : Services().analytics().Recorded()) ended += r.name == "RaceEnded";
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(Services().profile().Data().totalRuns, 1);
    EXPECT_NE(gm->gameOverScoreLabel->text().find("امتیاز: 10"), std::string::npos);
    // This is the profile's first completed run, so its own 10 points are the best score.
    EXPECT_EQ(gm->gameOverBestLabel->text(), "بالاترین امتیاز: 10\nبیشترین مسافت: 0 متر");
    // Leaving the scene afterwards finishes nothing more.
    Object::Destroy(gm->gameObject());
    // A frame passes before the second count, so that an event sent while the manager is destroyed
    // would be included.
    Step(1);
    ended = 0;
    for (auto& r : Services().analytics().Recorded()) ended += r.name == "RaceEnded";
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(Services().profile().Data().totalRuns, 1);
}

// The label refreshes at most every tenth of a second; a crash in between must not leave
// it metres short of the summary (102.6 m shows 102 while driving, 103 in the summary).
TEST_F(GameManagerTest, TheDistanceLabelEndsOnTheSummarysFigure) {
    Step(1);
    Services().profile().CurrentRun().distance = 100.0f;
    // Seven frames of 1/60 s are about 0.117 s, just over the refresh interval.
    Step(7);  // past the next refresh
    ASSERT_EQ(gm->distanceLabel->text(), PlayerStatsFormatter::FormatDistance(100.0f));
    Services().profile().CurrentRun().distance = 102.6f;  // within the same tenth of a second
    Step(1);
    EXPECT_EQ(gm->distanceLabel->text(), PlayerStatsFormatter::FormatDistance(100.0f)) << "still throttled";
    ASSERT_FALSE(gm->TryHandleCrash(nullptr));
    Step(30);
    const std::string summary = gm->gameOverScoreLabel->text();
    // 102.6 m rounds to 103. The label still read 100 before the crash, so it can match only if
    // the end of the run writes it once more, past the throttle.
    const std::string final = PlayerStatsFormatter::FormatDistance(102.6f);
    EXPECT_NE(summary.find("فاصله: " + final), std::string::npos) << summary;
    EXPECT_EQ(gm->distanceLabel->text(), final);
}

TEST_F(GameManagerTest, LeavingWhileRunningSendsQuitAndCompletesNothing) {
    Step(1);
    Object::Destroy(gm->gameObject());
    Step(1);
    EXPECT_EQ(Services().analytics().Recorded().back().name, "RaceQuit");
    // Quitting sends its event but leaves the run open and uncounted, unlike FinishRun.
    EXPECT_TRUE(Services().profile().IsRunActive());
    EXPECT_EQ(Services().profile().Data().totalRuns, 0);
}

}  // namespace
}  // namespace rl::test
