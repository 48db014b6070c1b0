#pragma once
// The nut currency: the risky pickups beside traffic. Balances live in the profile.
#include "platform/core/event.h"

namespace rl {

class PlayerProfile;

class NutWallet {
public:
    explicit NutWallet(PlayerProfile& profile) : profile_(profile) {}
    NutWallet(const NutWallet&) = delete;
    NutWallet& operator=(const NutWallet&) = delete;

    int TotalNuts();
    int RunNuts();
    void Collect(int amount);
    void RefreshBalance();
    Event<int, int>& BalanceChanged() { return balanceChanged_; }  // (total, run)
    Event<int>& NutCollected() { return nutCollected_; }           // (amount)

private:
    PlayerProfile& profile_;
    Event<int, int> balanceChanged_;
    Event<int> nutCollected_;
};

}  // namespace rl
