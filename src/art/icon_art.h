#pragma once
// The game's drawn icons: the two currencies, the sound switch and the four abilities.
// Each is a vector drawing rasterised once per size at the size it shows on this screen
// (its size in 1080 x 1920 canvas units times the canvas scale), so it is sharp on a small
// phone and a large one alike.
#include <memory>
#include <string>

namespace rl {

struct Sprite;
class VectorIcon;

enum class Icon { Coin, Nut, SoundOn, SoundOff, Nitro, Shield, Fly, Revive };

// Colour: the icon's own colours, shown untinted. Tintable: the same shapes in white and
// greys, for an image whose colour tells a state (the HUD's shield and revive chips).
enum class IconStyle { Colour, Tintable };

class IconArt {
public:
    static constexpr Icon kAll[] = {Icon::Coin,  Icon::Nut,    Icon::SoundOn, Icon::SoundOff,
                                    Icon::Nitro, Icon::Shield, Icon::Fly,     Icon::Revive};

    // The icon for an image `designSize` canvas units across (on a canvas that scales
    // 1080 x 1920 to the screen), made on first use and shared after.
    static std::shared_ptr<Sprite> Get(Icon icon, float designSize, IconStyle style = IconStyle::Colour);
    // Pixels an image of that design size covers on the current screen.
    static int PixelsFor(float designSize);
    static VectorIcon Drawing(Icon icon, IconStyle style);
    static const char* Name(Icon icon);
};

}  // namespace rl
