#include "profile/coin_wallet.h"

#include "profile/player_profile.h"

namespace rl {

namespace {
Event<int, int>& Changed() {
    static Event<int, int> e;
    return e;
}
}  // namespace

int CoinWallet::TotalCoins() { return PlayerProfile::Data().totalCoins; }
int CoinWallet::RunCoins() { return PlayerProfile::IsRunActive() ? PlayerProfile::CurrentRun().coinsCollected : 0; }

void CoinWallet::BeginRun() {
    PlayerProfile::BeginRun();
    Changed().Invoke(TotalCoins(), RunCoins());
}

void CoinWallet::Save() { PlayerProfile::Save(); }
Event<int, int>& CoinWallet::BalanceChanged() { return Changed(); }
void CoinWallet::ResetForTests() { Changed().Clear(); }

}  // namespace rl
