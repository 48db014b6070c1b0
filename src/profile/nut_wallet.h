#pragma once
// The nut currency: the risky pickups beside traffic. Balances live in the profile.
#include "platform/core/event.h"

namespace rl {

class NutWallet {
public:
    static int TotalNuts();
    static int RunNuts();
    static void Collect(int amount);
    static void RefreshBalance();
    static Event<int, int>& BalanceChanged();  // (total, run)
    static Event<int>& NutCollected();         // (amount)
    static void ResetForTests();
};

}  // namespace rl
