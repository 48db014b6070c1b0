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
Event<int>& Collected() {
    static auto* e = new Event<int>;
    return *e;
}
}  // namespace

int NutWallet::TotalNuts() { return PlayerProfile::Data().totalNuts; }
int NutWallet::RunNuts() { return PlayerProfile::CurrentRun().nutsCollected; }

void NutWallet::Collect(int amount) {
    if (amount <= 0) return;
    PlayerProfile::CollectNuts(amount);
    Collected().Invoke(amount);
    Changed().Invoke(TotalNuts(), RunNuts());
}

void NutWallet::RefreshBalance() {
    if (Changed().Count() > 0) Changed().Invoke(TotalNuts(), RunNuts());
}

Event<int, int>& NutWallet::BalanceChanged() { return Changed(); }
Event<int>& NutWallet::NutCollected() { return Collected(); }
void NutWallet::ResetForTests() {
    Changed().Clear();
    Collected().Clear();
}

}  // namespace rl
