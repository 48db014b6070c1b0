/*
 * Shows the nut total in a label from the moment the component is enabled until it is disabled.
 * The wallet's event hands over the new total, while the profile's event has no arguments, so that
 * handler reads the wallet.
 */
#include "garage/nut_balance_label.h"

#include <cstdio>

#include "platform/ui/rtl_label.h"
#include "profile/nut_wallet.h"
#include "profile/player_profile.h"
#include "services/game_services.h"

namespace rl {

void NutBalanceLabel::ShowValue(int total) {
    RtlLabel* l = label.get();
    if (!l) return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", total);
    if (l->text() != text) l->SetText(text);
}

void NutBalanceLabel::OnEnable() {
    Services().profile().ProfileChanged().Subscribe([this] { ShowValue(Services().nuts().TotalNuts()); }, this);
    Services().nuts().BalanceChanged().Subscribe([this](int total, int) { ShowValue(total); }, this);
    // Events tell only of changes, so the label needs this first value itself.
    ShowValue(Services().nuts().TotalNuts());
}

void NutBalanceLabel::OnDisable() {
    Services().profile().ProfileChanged().Unsubscribe(this);
    Services().nuts().BalanceChanged().Unsubscribe(this);
}

}  // namespace rl
