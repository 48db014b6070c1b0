#pragma once
// The two currencies' icons, a gold coin and a blue hexagon nut, drawn for the size they
// show at on this screen (see IconArt).
#include <memory>

namespace rl {

struct Sprite;

class CurrencyArt {
public:
    // Square, in full colour (show them untinted); `designSize` is the image's size in
    // 1080 x 1920 canvas units.
    static std::shared_ptr<Sprite> Coin(float designSize = 160.0f);
    static std::shared_ptr<Sprite> Nut(float designSize = 160.0f);
};

}  // namespace rl
