/*
 * Writes the nut total into a label on enable, then follows the profile and wallet events until
 * disabled.
 */
#include "garage/nut_balance_label.h"

#include <cstdio>

#include "platform/ui/rtl_label.h"
#include "profile/nut_wallet.h"
#include "profile/player_profile.h"

namespace rl {

void NutBalanceLabel::ShowValue(int total) {
    RtlLabel* l = label.get();
    if (!l) return;
    // The longest int, -2147483648, takes 11 characters plus the terminator, so 16 is enough.
    char text[16];
    std::snprintf(text, sizeof text, "%d", total);
    if (l->text() != text) l->SetText(text);
}

void NutBalanceLabel::OnEnable() {
    PlayerProfile::ProfileChanged().Subscribe([this] { ShowValue(NutWallet::TotalNuts()); }, this);
    NutWallet::BalanceChanged().Subscribe([this](int total, int) { ShowValue(total); }, this);
    ShowValue(NutWallet::TotalNuts());
}

// Both handlers capture this, so they are removed under the same owner key.
void NutBalanceLabel::OnDisable() {
    PlayerProfile::ProfileChanged().Unsubscribe(this);
    NutWallet::BalanceChanged().Unsubscribe(this);
}

}  // namespace rl
