/*
 * Checks the coin and nut wallets by the order of the events they raise. The fixture writes every
 * event of the profile and both wallets into one list, so a test sees the order across all three:
 * the profile changes first, then a pickup is announced, then the new balance. Tests clear the
 * list after their setup steps, so that it holds just the events of the call under test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "profile/coin_wallet.h"
#include "profile/nut_wallet.h"
#include "profile/player_profile.h"
#include "profile_test_util.h"
#include "fresh_services.h"
#include "services/game_services.h"

namespace rl {
namespace {

class WalletTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Loads the profile before anything subscribes, so events raised while loading stay out of
        // the list.
        Services().profile().Data();
        Services().profile().ProfileChanged().Subscribe([this] { events.push_back("ProfileChanged"); });
        Services().coins().CoinCollected().Subscribe(
            [this](int a, bool r) { events.push_back("CoinCollected " + std::to_string(a) + (r ? " risky" : "")); });
        Services().coins().BalanceChanged().Subscribe(
            [this](int t, int r) { events.push_back("Coins " + std::to_string(t) + " " + std::to_string(r)); });
        Services().nuts().NutCollected().Subscribe([this](int a) { events.push_back("NutCollected " + std::to_string(a)); });
        Services().nuts().BalanceChanged().Subscribe(
            [this](int t, int r) { events.push_back("Nuts " + std::to_string(t) + " " + std::to_string(r)); });
    }
    std::vector<std::string> events;
};

TEST_F(WalletTest, PickupsGoToTheirCurrencyInOrder) {
    Services().coins().BeginRun();
    events.clear();
    Services().coins().Collect(5, false);
    EXPECT_EQ(events, (std::vector<std::string>{"ProfileChanged", "CoinCollected 5", "Coins 5 5"}));
    events.clear();
    // The second argument sends the pickup to the nuts: the call goes to the coin wallet, but it
    // is the nut wallet that reports, and the coins stay at 5.
    Services().coins().Collect(1, true);
    EXPECT_EQ(events, (std::vector<std::string>{"ProfileChanged", "NutCollected 1", "Nuts 1 1"}));
    EXPECT_EQ(Services().coins().TotalCoins(), 5);
    EXPECT_EQ(Services().nuts().TotalNuts(), 1);
    EXPECT_EQ(Services().nuts().RunNuts(), 1);
    events.clear();
    // Zero and negative amounts must stop before the profile is touched, or a ProfileChanged would
    // show up.
    Services().coins().Collect(0, false);
    Services().coins().Collect(-2, true);
    Services().nuts().Collect(-3);
    Services().coins().AddCoins(0);
    EXPECT_TRUE(events.empty());
}

TEST_F(WalletTest, RewardsAreSavedAtOnceAndLeaveTheRunAlone) {
    Services().coins().BeginRun();
    Services().coins().Collect(3, false);
    events.clear();
    Services().coins().AddCoins(50);
    // The balance event carries total and run: 3 + 50 = 53 in all, while the run stays at 3
    // because a reward is not a pickup.
    EXPECT_EQ(events, (std::vector<std::string>{"ProfileChanged", "Coins 53 3"}));
    EXPECT_EQ(Services().profile().Data().lifetimeCoins, 53);
    EXPECT_EQ(Services().profile().Data().totalCoinsCollected, 3);
    EXPECT_EQ(Services().coins().RunCoins(), 3);
    EXPECT_EQ(test::ReadSave(PlayerProfile::SavePath()).totalCoins, 53) << "saved with the reward";
    events.clear();
    Services().profile().AddNuts(4);
    EXPECT_EQ(events, std::vector<std::string>{"ProfileChanged"}) << "plain credits raise no wallet events";
    EXPECT_EQ(Services().profile().Data().lifetimeNuts, 4);
    // 7 below the largest 32-bit value, so a reward of 100 is held at 2147483647 instead of
    // wrapping.
    Services().profile().Data().totalCoins = 2147483640;
    Services().coins().AddCoins(100);
    EXPECT_EQ(Services().coins().TotalCoins(), 2147483647);
}

TEST_F(WalletTest, RefreshOnlyWhenSomeoneListens) {
    Services().coins().RefreshBalance();
    Services().nuts().RefreshBalance();
    EXPECT_EQ(events.size(), 2u);
    // The new services don't carry the fixture's subscriptions, so the refreshes below find no
    // listener and the count stays at one event per wallet.
    test::FreshInstall();
    Services().coins().RefreshBalance();
    Services().nuts().RefreshBalance();
    EXPECT_EQ(events.size(), 2u);
}

}  // namespace
}  // namespace rl
