/*
 * Writes the coin total into a label as plain digits, once when enabled and again on each profile
 * or balance event until disabled.
 */
#include "garage/garage_menu_coin_label.h"

#include <cstdio>

#include "platform/ui/rtl_label.h"
#include "profile/coin_wallet.h"
#include "profile/player_profile.h"

namespace rl {

void GarageMenuCoinLabel::ShowValue(int total) {
    RtlLabel* l = label.get();
    if (!l) return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", total);
    // Both events can report the same total; equal text is not set again.
    if (l->text() != text) l->SetText(text);
}

void GarageMenuCoinLabel::OnEnable() {
    PlayerProfile::ProfileChanged().Subscribe([this] { ShowValue(CoinWallet::TotalCoins()); }, this);
    CoinWallet::BalanceChanged().Subscribe([this](int total, int) { ShowValue(total); }, this);
    // The events only announce later changes, so the starting value is read directly.
    ShowValue(CoinWallet::TotalCoins());
}

void GarageMenuCoinLabel::OnDisable() {
    PlayerProfile::ProfileChanged().Unsubscribe(this);
    CoinWallet::BalanceChanged().Unsubscribe(this);
}

}  // namespace rl
