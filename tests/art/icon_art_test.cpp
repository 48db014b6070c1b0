// The game's icons: each one is drawn, in both styles, at the pixel size its image covers
// on the screen, and reads as a shape (a clear margin, a solid body, soft edges).
#include "art/icon_art.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "platform/core/app.h"
#include "platform/render/texture.h"
#include "platform/ui/icons.h"
#include "art/currency_art.h"

namespace rl::test {
namespace {

class IconArtTest : public ::testing::Test {
protected:
    void TearDown() override { Screen::SetSize(540, 960); }
};

TEST_F(IconArtTest, EveryIconIsDrawnAtTheSizeItShowsAt) {
    struct Screen_ {
        int w, h;
        float designSize;
        int pixels;
    };
    // The canvas scales 1080 x 1920 to the screen by the mean of the two ratios.
    const Screen_ screens[] = {{540, 960, 76, 38}, {1080, 1920, 76, 76}, {1280, 720, 140, 94}, {1080, 1920, 230, 230}};
    for (const Screen_& s : screens)
        for (IconStyle style : {IconStyle::Colour, IconStyle::Tintable})
            for (Icon icon : IconArt::kAll) {
                SCOPED_TRACE(std::string(IconArt::Name(icon)) + " at " + std::to_string(s.w) + "x" + std::to_string(s.h) +
                             (style == IconStyle::Tintable ? ", tintable" : ""));
                Screen::SetSize(s.w, s.h);
                std::shared_ptr<Sprite> sprite = IconArt::Get(icon, s.designSize, style);
                ASSERT_TRUE(sprite);
                ASSERT_TRUE(sprite->texture);
                const Texture2D& t = *sprite->texture;
                EXPECT_EQ(t.width(), s.pixels);
                EXPECT_EQ(t.height(), s.pixels);
                EXPECT_EQ(sprite->width, float(s.pixels));
                EXPECT_EQ(t.name, IconArt::Name(icon));
                int solid = 0, soft = 0, greyish = 0, opaqueCorners = 0;
                for (int y = 0; y < t.height(); ++y)
                    for (int x = 0; x < t.width(); ++x) {
                        const Color c = t.GetPixel(x, y);
                        if (c.a > 0.98f) ++solid;
                        if (c.a > 0.02f && c.a < 0.98f) ++soft;
                        if (c.a > 0.98f && std::fabs(c.r - c.g) < 0.02f && std::fabs(c.g - c.b) < 0.02f) ++greyish;
                    }
                const int last = t.width() - 1;
                for (auto [x, y] : {std::pair{0, 0}, {last, 0}, {0, last}, {last, last}})
                    opaqueCorners += t.GetPixel(x, y).a > 0.02f;
                const int area = t.width() * t.height();
                EXPECT_GT(solid, area / 8) << "hardly anything drawn";
                EXPECT_LT(solid, area * 9 / 10) << "a filled square, not a shape";
                EXPECT_GT(soft, 0) << "no anti-aliased edge";
                EXPECT_EQ(opaqueCorners, 0);
                // A tint must colour all of a tintable icon; a coloured one has colours.
                if (style == IconStyle::Tintable) {
                    EXPECT_EQ(greyish, solid);
                }
                if (style == IconStyle::Colour && icon != Icon::SoundOn) {
                    EXPECT_LT(greyish, solid);
                }
                // Made once: asking again gives the same sprite.
                EXPECT_EQ(IconArt::Get(icon, s.designSize, style), sprite);
            }
}

TEST_F(IconArtTest, IconsDifferFromEachOtherAndTheCurrenciesAreTheirs) {
    Screen::SetSize(1080, 1920);
    std::set<std::vector<uint8_t>> seen;
    for (Icon icon : IconArt::kAll) {
        SCOPED_TRACE(IconArt::Name(icon));
        EXPECT_TRUE(seen.insert(IconArt::Get(icon, 64)->texture->data()).second) << "drawn the same as another";
    }
    EXPECT_EQ(CurrencyArt::Coin(64), IconArt::Get(Icon::Coin, 64));
    EXPECT_EQ(CurrencyArt::Nut(64), IconArt::Get(Icon::Nut, 64));
    // A bad size is clamped, never a crash or a giant texture.
    for (float bad : {-10.0f, 0.0f, NAN, INFINITY, 1e9f, 1e30f}) {
        const int px = IconArt::PixelsFor(bad);
        EXPECT_GE(px, 8);
        EXPECT_LE(px, 1024);
    }
}

}  // namespace
}  // namespace rl::test
