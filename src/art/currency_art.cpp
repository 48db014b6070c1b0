/*
 * Forwards both currencies to IconArt::Get, leaving the style at its default and sharing its
 * cache.
 */
#include "art/currency_art.h"

#include "art/icon_art.h"

namespace rl {

std::shared_ptr<Sprite> CurrencyArt::Coin(float designSize) { return IconArt::Get(Icon::Coin, designSize); }
std::shared_ptr<Sprite> CurrencyArt::Nut(float designSize) { return IconArt::Get(Icon::Nut, designSize); }

}  // namespace rl
