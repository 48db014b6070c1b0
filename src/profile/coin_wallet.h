#pragma once
// The coin currency. Balances live in the profile; this service starts runs and announces changes.
#include "platform/core/event.h"

namespace rl {

class CoinWallet {
public:
    static int TotalCoins();
    static int RunCoins();
    // Opens the profile's run record and announces the balance once.
    static void BeginRun();
    static void Save();
    static Event<int, int>& BalanceChanged();  // (total, run)
    static void ResetForTests();
};

}  // namespace rl
