#include "profile/coin_wallet.h"

#include "profile/nut_wallet.h"
#include "profile/player_profile.h"

namespace rl {

namespace {
// The services' owner subscribes its own services and unsubscribes them as it goes, possibly
// at the process's exit: these outlive every static.
Event<int, int>& Changed() {
    static auto* e = new Event<int, int>;
    return *e;
}
Event<int, bool>& Collected() {
    static auto* e = new Event<int, bool>;
    return *e;
}
}  // namespace

int CoinWallet::TotalCoins() { return PlayerProfile::Data().totalCoins; }
int CoinWallet::RunCoins() { return PlayerProfile::CurrentRun().coinsCollected; }

void CoinWallet::BeginRun() {
    PlayerProfile::BeginRun();
    Changed().Invoke(TotalCoins(), RunCoins());
}

void CoinWallet::Collect(int amount, bool risky) {
    if (amount <= 0) return;
    if (risky) {
        NutWallet::Collect(amount);
        return;
    }
    PlayerProfile::CollectCoins(amount);
    Collected().Invoke(amount, false);
    Changed().Invoke(TotalCoins(), RunCoins());
}

void CoinWallet::AddCoins(int amount) {
    if (amount <= 0) return;
    PlayerProfile::AddCoins(amount);
    Changed().Invoke(TotalCoins(), RunCoins());
}

void CoinWallet::Save() { PlayerProfile::Save(); }

void CoinWallet::RefreshBalance() {
    if (Changed().Count() > 0) Changed().Invoke(TotalCoins(), RunCoins());
}

Event<int, int>& CoinWallet::BalanceChanged() { return Changed(); }
Event<int, bool>& CoinWallet::CoinCollected() { return Collected(); }
void CoinWallet::ResetForTests() {
    Changed().Clear();
    Collected().Clear();
    NutWallet::ResetForTests();
}

}  // namespace rl
