#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "profile/coin_wallet.h"
#include "profile/nut_wallet.h"
#include "profile/player_profile.h"
#include "profile_test_util.h"
#include "fresh_services.h"

namespace rl {
namespace {

class WalletTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlayerProfile::Data();
        PlayerProfile::ProfileChanged().Subscribe([this] { events.push_back("ProfileChanged"); });
        CoinWallet::CoinCollected().Subscribe(
            [this](int a, bool r) { events.push_back("CoinCollected " + std::to_string(a) + (r ? " risky" : "")); });
        CoinWallet::BalanceChanged().Subscribe(
            [this](int t, int r) { events.push_back("Coins " + std::to_string(t) + " " + std::to_string(r)); });
        NutWallet::NutCollected().Subscribe([this](int a) { events.push_back("NutCollected " + std::to_string(a)); });
        NutWallet::BalanceChanged().Subscribe(
            [this](int t, int r) { events.push_back("Nuts " + std::to_string(t) + " " + std::to_string(r)); });
    }
    std::vector<std::string> events;
};

TEST_F(WalletTest, PickupsGoToTheirCurrencyInOrder) {
    CoinWallet::BeginRun();
    events.clear();
    CoinWallet::Collect(5, false);
    EXPECT_EQ(events, (std::vector<std::string>{"ProfileChanged", "CoinCollected 5", "Coins 5 5"}));
    events.clear();
    CoinWallet::Collect(1, true);
    EXPECT_EQ(events, (std::vector<std::string>{"ProfileChanged", "NutCollected 1", "Nuts 1 1"}));
    EXPECT_EQ(CoinWallet::TotalCoins(), 5);
    EXPECT_EQ(NutWallet::TotalNuts(), 1);
    EXPECT_EQ(NutWallet::RunNuts(), 1);
    events.clear();
    CoinWallet::Collect(0, false);
    CoinWallet::Collect(-2, true);
    NutWallet::Collect(-3);
    CoinWallet::AddCoins(0);
    EXPECT_TRUE(events.empty());
}

TEST_F(WalletTest, RewardsAreSavedAtOnceAndLeaveTheRunAlone) {
    CoinWallet::BeginRun();
    CoinWallet::Collect(3, false);
    events.clear();
    CoinWallet::AddCoins(50);
    EXPECT_EQ(events, (std::vector<std::string>{"ProfileChanged", "Coins 53 3"}));
    EXPECT_EQ(PlayerProfile::Data().lifetimeCoins, 53);
    EXPECT_EQ(PlayerProfile::Data().totalCoinsCollected, 3);
    EXPECT_EQ(CoinWallet::RunCoins(), 3);
    EXPECT_EQ(test::ReadSave(PlayerProfile::SavePath()).totalCoins, 53) << "saved with the reward";
    events.clear();
    PlayerProfile::AddNuts(4);
    EXPECT_EQ(events, std::vector<std::string>{"ProfileChanged"}) << "plain credits raise no wallet events";
    EXPECT_EQ(PlayerProfile::Data().lifetimeNuts, 4);
    PlayerProfile::Data().totalCoins = 2147483640;
    CoinWallet::AddCoins(100);
    EXPECT_EQ(CoinWallet::TotalCoins(), 2147483647);
}

TEST_F(WalletTest, RefreshOnlyWhenSomeoneListens) {
    CoinWallet::RefreshBalance();
    NutWallet::RefreshBalance();
    EXPECT_EQ(events.size(), 2u);
    test::FreshInstall();
    CoinWallet::RefreshBalance();
    NutWallet::RefreshBalance();
    EXPECT_EQ(events.size(), 2u);
}

}  // namespace
}  // namespace rl
