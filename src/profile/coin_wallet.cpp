/*
 * Hands coin changes to the profile, then reads the balances back, so listeners get the figures
 * after the change.
 */
#include "profile/coin_wallet.h"

#include "profile/nut_wallet.h"
#include "profile/player_profile.h"

namespace rl {

int CoinWallet::TotalCoins() { return profile_.Data().totalCoins; }
int CoinWallet::RunCoins() { return profile_.CurrentRun().coinsCollected; }

void CoinWallet::BeginRun() {
    profile_.BeginRun();
    balanceChanged_.Invoke(TotalCoins(), RunCoins());
}

void CoinWallet::Collect(int amount, bool risky) {
    if (amount <= 0) return;
    if (risky) {
        // The nut wallet takes over completely; neither of this wallet's events is raised here.
        nuts_.Collect(amount);
        return;
    }
    profile_.CollectCoins(amount);
    coinCollected_.Invoke(amount, false);
    balanceChanged_.Invoke(TotalCoins(), RunCoins());
}

void CoinWallet::AddCoins(int amount) {
    if (amount <= 0) return;
    profile_.AddCoins(amount);
    balanceChanged_.Invoke(TotalCoins(), RunCoins());
}

void CoinWallet::Save() { profile_.Save(); }

// For coins changed directly in the profile, as by a car purchase; with no listeners the balances
// are not read.
void CoinWallet::RefreshBalance() {
    if (balanceChanged_.Count() > 0) balanceChanged_.Invoke(TotalCoins(), RunCoins());
}

}  // namespace rl
