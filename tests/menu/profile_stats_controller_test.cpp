/*
 * Checks how ProfileStatsController spreads the profile's figures over two arrays of labels whose
 * lengths it does not choose. The test fills the profile, hands over labels with a marker text and
 * calls Refresh, so a label still showing the marker was not written.
 */
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "menu/profile_stats_controller.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rtl_label.h"
#include "profile/player_profile.h"
#include "services/game_services.h"

namespace rl::test {
namespace {

class ProfileStatsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
    }
    void TearDown() override {
        EngineTest::TearDown();
    }
    // Each label sits on an object of its own and starts with the given text.
    std::vector<Ref<RtlLabel>> Labels(int n, const std::string& text) {
        std::vector<Ref<RtlLabel>> out;
        for (int i = 0; i < n; ++i) {
            auto* l = CreateUiObject("Row " + std::to_string(i))->AddComponent<RtlLabel>();
            l->SetText(text);
            out.emplace_back(l);
        }
        return out;
    }
};

TEST_F(ProfileStatsTest, RowsFillInOrderAndExtraLabelsAreLeftAlone) {
    PlayerProfileData& p = Services().profile().Data();
    p.totalRuns = 1234;
    p.totalCoins = 40;
    p.lifetimeCoins = 2500;
    p.totalNuts = 3;
    p.lifetimeNuts = 7;
    p.lastRun.nutsCollected = 2;
    p.lastRun.coinsCollected = 9;
    auto* stats = GameObject::Create("Stats")->AddComponent<ProfileStatsController>();
    // One label more than the eleven lifetime rows, so index 11 must keep its marker.
    stats->lifetimeValueLabels = Labels(12, "untouched");
    // Fewer labels than the last run has rows: Refresh must stop at the array's end.
    stats->lastRunValueLabels = Labels(3, "untouched");
    stats->Refresh();
    EXPECT_EQ(stats->lifetimeValueLabels[0]->text(), "1٬234");
    // The rows read lifetime first, then balance.
    EXPECT_EQ(stats->lifetimeValueLabels[9]->text(), "2٬500 / 40");
    EXPECT_EQ(stats->lifetimeValueLabels[10]->text(), "7 / 3");
    EXPECT_EQ(stats->lifetimeValueLabels[11]->text(), "untouched");
    EXPECT_EQ(stats->lastRunValueLabels[2]->text(), "0 متر");
    // A longer array fills its first seven rows; the last run's pair reads nuts, then coins.
    stats->lastRunValueLabels = Labels(8, "untouched");
    // The nuts were set to 2 and the coins to 9, different on purpose, so swapped values would
    // show.
    stats->Refresh();
    EXPECT_EQ(stats->lastRunValueLabels[6]->text(), "2 / 9");
    EXPECT_EQ(stats->lastRunValueLabels[7]->text(), "untouched");
}

}  // namespace
}  // namespace rl::test
