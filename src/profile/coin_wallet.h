#pragma once
// The coin currency. Balances live in the profile; this service routes pickups (a risky
// pickup is a nut), credits rewards, starts runs and announces every change.
#include "platform/core/event.h"

namespace rl {

class NutWallet;
class PlayerProfile;

class CoinWallet {
public:
    CoinWallet(PlayerProfile& profile, NutWallet& nuts) : profile_(profile), nuts_(nuts) {}
    CoinWallet(const CoinWallet&) = delete;
    CoinWallet& operator=(const CoinWallet&) = delete;

    int TotalCoins();
    int RunCoins();
    // Opens the profile's run record and announces the balance once.
    void BeginRun();
    // A pickup touched on the road.
    void Collect(int amount, bool risky);
    // A reward credited at once (and saved).
    void AddCoins(int amount);
    void Save();
    void RefreshBalance();
    Event<int, int>& BalanceChanged() { return balanceChanged_; }  // (total, run)
    Event<int, bool>& CoinCollected() { return coinCollected_; }   // (amount, risky)

private:
    PlayerProfile& profile_;
    NutWallet& nuts_;
    Event<int, int> balanceChanged_;
    Event<int, bool> coinCollected_;
};

}  // namespace rl
