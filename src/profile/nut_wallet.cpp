/*
 * Passes nut pickups on to the profile and then raises the wallet's events; it holds no balance
 * itself, so the totals it announces are read back from the profile.
 */
#include "profile/nut_wallet.h"

#include "profile/player_profile.h"

namespace rl {

int NutWallet::TotalNuts() { return profile_.Data().totalNuts; }
int NutWallet::RunNuts() { return profile_.CurrentRun().nutsCollected; }

void NutWallet::Collect(int amount) {
    if (amount <= 0) return;
    profile_.CollectNuts(amount);
    nutCollected_.Invoke(amount);
    balanceChanged_.Invoke(TotalNuts(), RunNuts());
}

void NutWallet::RefreshBalance() {
    if (balanceChanged_.Count() > 0) balanceChanged_.Invoke(TotalNuts(), RunNuts());
}

}  // namespace rl
