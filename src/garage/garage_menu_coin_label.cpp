/*
 * Shows the coin total in a label from the moment the component is enabled until it is disabled.
 * The wallet's event brings the new total with it, while the profile's event brings nothing, so
 * that handler asks the wallet.
 */
#include "garage/garage_menu_coin_label.h"

#include <cstdio>

#include "platform/ui/rtl_label.h"
#include "profile/coin_wallet.h"
#include "profile/player_profile.h"
#include "services/game_services.h"

namespace rl {

void GarageMenuCoinLabel::ShowValue(int total) {
    RtlLabel* l = label.get();
    if (!l) return;
    char text[16];
    // Sixteen bytes hold any 32-bit total, even "-2147483648" with its terminator.
    std::snprintf(text, sizeof text, "%d", total);
    if (l->text() != text) l->SetText(text);
}

void GarageMenuCoinLabel::OnEnable() {
    Services().profile().ProfileChanged().Subscribe([this] { ShowValue(Services().coins().TotalCoins()); }, this);
    Services().coins().BalanceChanged().Subscribe([this](int total, int) { ShowValue(total); }, this);
    ShowValue(Services().coins().TotalCoins());
}

void GarageMenuCoinLabel::OnDisable() {
    Services().profile().ProfileChanged().Unsubscribe(this);
    Services().coins().BalanceChanged().Unsubscribe(this);
}

}  // namespace rl
