#pragma once
// Drawn art for the two currencies, so an icon need not fall back to a tinted disc and a
// letter: a gold coin with a raised rim, and a blue hexagon nut with its hole.
#include <memory>

namespace rl {

struct Sprite;

class CurrencyArt {
public:
    // Made once per process and shared; square, in full colour (show them untinted).
    static const std::shared_ptr<Sprite>& Coin();
    static const std::shared_ptr<Sprite>& Nut();
};

}  // namespace rl
