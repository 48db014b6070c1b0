#pragma once
// The coin currency. Balances live in the profile; this service routes pickups (a risky
// pickup is a nut), credits rewards, starts runs and announces every change.
#include "platform/core/event.h"

namespace rl {

class CoinWallet {
public:
    static int TotalCoins();
    static int RunCoins();
    // Opens the profile's run record and announces the balance once.
    static void BeginRun();
    // A pickup touched on the road.
    static void Collect(int amount, bool risky);
    // A reward credited at once (and saved).
    static void AddCoins(int amount);
    static void Save();
    static void RefreshBalance();
    static Event<int, int>& BalanceChanged();  // (total, run)
    static Event<int, bool>& CoinCollected();  // (amount, risky)
    static void ResetForTests();
};

}  // namespace rl
