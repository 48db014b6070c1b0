// The vector icon rasteriser: shapes cover the area they should with soft one-pixel edges,
// holes cut through, gradients run end to end, and no edge fades to black.
#include "platform/ui/icons.h"

#include <gtest/gtest.h>

#include <cmath>

namespace rl::test {
namespace {

// Sum of alpha over the texture, in pixels.
float Coverage(const Texture2D& t) {
    float sum = 0.0f;
    for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < t.width(); ++x) sum += t.GetPixel(x, y).a;
    return sum;
}

// Texel (x, y) counted from the drawing's top left, as the drawing's y runs down.
Color At(const Texture2D& t, int x, int yDown) { return t.GetPixel(x, t.height() - 1 - yDown); }

TEST(VectorIconTest, ShapesCoverTheirAreaAtEverySize) {
    const IconPaint white = IconPaint::Flat(Color::white());
    struct Case {
        const char* what;
        VectorIcon icon;
        float area;  // in box units squared (the box is 100 x 100)
    };
    const float pi = 3.14159265f;
    const Case cases[] = {
        {"a circle", VectorIcon().Circle({50, 50}, 30, white), pi * 30 * 30},
        {"a ring", VectorIcon().Ring({50, 50}, 30, 10, white), pi * (35 * 35 - 25 * 25)},
        {"a box", VectorIcon().Box({50, 50}, {30, 20}, 0, white), 60 * 40},
        {"a box with round corners", VectorIcon().Box({50, 50}, {30, 20}, 10, white),
         60 * 40 - (4 - pi) * 10 * 10},
        {"a concave L", VectorIcon().Polygon({{10, 10}, {40, 10}, {40, 60}, {90, 60}, {90, 90}, {10, 90}}, white),
         30 * 80 + 50 * 30},
        {"a grown square", VectorIcon().Polygon({{30, 30}, {70, 30}, {70, 70}, {30, 70}}, white, 5),
         40 * 40 + 4 * 40 * 5 + pi * 5 * 5},
        {"a line with round caps", VectorIcon().Line({20, 50}, {80, 50}, 10, white), 60 * 10 + pi * 5 * 5},
        {"a half arc", VectorIcon().Arc({50, 50}, 30, 10, 0, 180, white), pi * (35 * 35 - 25 * 25) / 2 + pi * 25},
        {"an arc over twelve o'clock", VectorIcon().Arc({50, 50}, 30, 10, 270, 90, white),
         pi * (35 * 35 - 25 * 25) / 2 + pi * 25},
        {"a hole through a disc", VectorIcon().Circle({50, 50}, 40, white).Circle({50, 50}, 20, IconPaint::Erase()),
         pi * (40 * 40 - 20 * 20)},
    };
    for (const Case& c : cases)
        for (int px : {40, 128, 300}) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(px) + " px");
            auto tex = c.icon.Rasterise(px, "Test");
            ASSERT_EQ(tex->width(), px);
            ASSERT_EQ(tex->height(), px);
            EXPECT_TRUE(tex->mipmaps());
            const float perUnit = float(px) / VectorIcon::kBox;
            const float expected = c.area * perUnit * perUnit;
            // Within a percent, or a fraction of a pixel along a small shape's edge.
            EXPECT_NEAR(Coverage(*tex), expected, std::max(expected * 0.015f, 3.0f));
        }
}

TEST(VectorIconTest, AnEdgeIsOnePixelSoftAndTakesItsShapesColour) {
    // A box from x = 25 to 75 on a 100 px texture: its edge falls on the pixel boundaries,
    // a box from 25.5 lands half on pixel 25.
    const Color red(1, 0, 0, 1);
    auto sharp = VectorIcon().Box({50, 50}, {25, 25}, 0, IconPaint::Flat(red)).Rasterise(100, "Sharp");
    EXPECT_FLOAT_EQ(At(*sharp, 25, 50).a, 1.0f);
    EXPECT_FLOAT_EQ(At(*sharp, 24, 50).a, 0.0f);
    auto half = VectorIcon().Box({50.25f, 50}, {24.75f, 25}, 0, IconPaint::Flat(red)).Rasterise(100, "Half");
    EXPECT_NEAR(At(*half, 25, 50).a, 0.5f, 0.02f);
    // Outside, the pixels keep the nearest shape's colour with no alpha, so filtering the
    // edge never darkens it.
    const Color outside = At(*sharp, 22, 50);
    EXPECT_FLOAT_EQ(outside.a, 0.0f);
    EXPECT_NEAR(outside.r, 1.0f, 0.01f);
    EXPECT_NEAR(outside.g, 0.0f, 0.01f);
}

TEST(VectorIconTest, PaintsLayerInOrderWithGradientsAndHoles) {
    const Color blue(0, 0, 1, 1), yellow(1, 1, 0, 1);
    VectorIcon icon;
    icon.Box({50, 50}, {50, 50}, 0, IconPaint::Linear(Color::black(), {0, 0}, Color::white(), {100, 0}));
    icon.Circle({50, 50}, 20, IconPaint::Flat(blue.WithAlpha(0.5f)));
    icon.Circle({80, 80}, 8, IconPaint::Erase());
    icon.Circle({80, 80}, 3, IconPaint::Flat(yellow));
    auto tex = icon.Rasterise(100, "Layers");
    // The gradient runs from black at the left to white at the right.
    EXPECT_NEAR(At(*tex, 0, 10).r, 0.005f, 0.01f);
    EXPECT_NEAR(At(*tex, 99, 10).r, 0.995f, 0.01f);
    EXPECT_NEAR(At(*tex, 10, 10).a, 1.0f, 1e-4f);
    // Half-clear blue over the middle grey.
    const Color mid = At(*tex, 50, 50);
    EXPECT_NEAR(mid.a, 1.0f, 1e-4f);
    EXPECT_NEAR(mid.r, 0.25f, 0.02f);
    EXPECT_NEAR(mid.b, 0.75f, 0.02f);
    // The hole goes through everything under it, and what comes after paints in it.
    EXPECT_FLOAT_EQ(At(*tex, 85, 80).a, 0.0f);
    const Color dot = At(*tex, 80, 80);
    EXPECT_FLOAT_EQ(dot.a, 1.0f);
    EXPECT_FLOAT_EQ(dot.b, 0.0f);
}

TEST(VectorIconTest, NothingToDrawIsAClearTextureAndOddSizesAreSafe) {
    VectorIcon none;
    EXPECT_TRUE(none.empty());
    none.Polygon({}, IconPaint::Flat(Color::white()));  // no corners: nothing added
    EXPECT_TRUE(none.empty());
    auto tex = none.Rasterise(16, "Empty");
    EXPECT_FLOAT_EQ(Coverage(*tex), 0.0f);
    for (int px : {0, -5, 1}) {
        SCOPED_TRACE(px);
        auto one = VectorIcon().Circle({50, 50}, 50, IconPaint::Flat(Color::white())).Rasterise(px, "Tiny");
        EXPECT_EQ(one->width(), 1);
        EXPECT_GT(one->GetPixel(0, 0).a, 0.5f);
    }
}

}  // namespace
}  // namespace rl::test
