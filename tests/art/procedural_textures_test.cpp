#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/render/texture.h"
#include "art/procedural_textures.h"

namespace rl::test {
namespace {

using namespace ProceduralTextures;

float Diff(const Color& a, const Color& b) { return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b); }

// Mean colour step between neighbouring texels inside a texture, and across its wrap seam
// (last column to first, top row to bottom). A texture that tiles has a seam no harsher
// than its inside.
struct Steps {
    float inside = 0, seamU = 0, seamV = 0;
};
Steps Measure(const Texture2D& t) {
    Steps s;
    const int w = t.width(), h = t.height();
    double in = 0, su = 0, sv = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x + 1 < w; ++x) in += Diff(t.GetPixel(x, y), t.GetPixel(x + 1, y));
        su += Diff(t.GetPixel(w - 1, y), t.GetPixel(0, y));
    }
    for (int x = 0; x < w; ++x) sv += Diff(t.GetPixel(x, h - 1), t.GetPixel(x, 0));
    s.inside = static_cast<float>(in / (static_cast<double>(w - 1) * h));
    s.seamU = static_cast<float>(su / h);
    s.seamV = static_cast<float>(sv / w);
    return s;
}

TEST(ProceduralTexturesTest, TheRoadTilesWithoutASeamAndIsMipmappedAndRepeated) {
    std::shared_ptr<Texture2D> road = Asphalt();
    ASSERT_TRUE(road);
    EXPECT_TRUE(road->mipmaps());  // no shimmer in the distance
    EXPECT_EQ(road->wrapMode, WrapMode::Repeat);
    EXPECT_EQ(road->width() % AsphaltLanes, 0);
    EXPECT_EQ(road->height() % AsphaltRows, 0);
    const Steps s = Measure(*road);
    EXPECT_GT(s.inside, 0.01f);  // it has grain at all
    EXPECT_LT(s.seamU, s.inside * 2.0f);
    // The steel joint sits at the bottom of the tile on purpose, so across v the wrap meets
    // the joint's dark edge: no harsher than the joint's other edge, inside the tile.
    double jointEdge = 0;
    for (int x = 0; x < road->width(); ++x) jointEdge += Diff(road->GetPixel(x, 5), road->GetPixel(x, 6));
    EXPECT_LT(s.seamV, static_cast<float>(jointEdge / road->width()) * 2.0f);
    // The same texture every time (shared, painted once).
    EXPECT_EQ(Asphalt().get(), road.get());
}

TEST(ProceduralTexturesTest, LanePaintSitsOnEveryLaneEdgeAndIsWorn) {
    std::shared_ptr<Texture2D> road = Asphalt();
    const int laneW = road->width() / AsphaltLanes, rowH = road->height() / AsphaltRows;
    int dashTexels = 0, worn = 0;
    for (int lane = 0; lane < AsphaltLanes; ++lane) {
        for (int row = 0; row < AsphaltRows; ++row) {
            SCOPED_TRACE(testing::Message() << "lane " << lane << " row " << row);
            float dash = 0, gap = 0;
            int n = 0;
            for (int dy = 8; dy < rowH / 2; ++dy)
                for (int x : {lane * laneW, lane * laneW + 1, lane * laneW + laneW - 1}) {
                    const float d = road->GetPixel(x, row * rowH + dy).r;
                    dash += d;
                    gap += road->GetPixel(x, row * rowH + rowH / 2 + dy).r;
                    ++n;
                    ++dashTexels;
                    worn += d < 0.9f;
                }
            // The dash is paint, the gap after it bare asphalt.
            EXPECT_GT(dash / n, 0.85f);
            EXPECT_LT(gap / n, 0.8f);
        }
    }
    // Worn in places, but still a line.
    EXPECT_GT(worn, dashTexels / 50);
    EXPECT_LT(worn, dashTexels / 3);
}

TEST(ProceduralTexturesTest, AtlasTilesAreDisjointInsideTheTextureAndPainted) {
    std::shared_ptr<Texture2D> atlas = RoadItemAtlas();
    ASSERT_TRUE(atlas);
    EXPECT_TRUE(atlas->mipmaps());
    for (int i = 0; i < static_cast<int>(Tile::Count); ++i) {
        const UVRect a = TileRect(static_cast<Tile>(i));
        SCOPED_TRACE(i);
        EXPECT_GE(a.min.x, 0.0f);
        EXPECT_GE(a.min.y, 0.0f);
        EXPECT_LE(a.max.x, 1.0f);
        EXPECT_LE(a.max.y, 1.0f);
        EXPECT_LT(a.min.x, a.max.x);
        for (int j = i + 1; j < static_cast<int>(Tile::Count); ++j) {
            const UVRect b = TileRect(static_cast<Tile>(j));
            const bool apart = a.max.x <= b.min.x || b.max.x <= a.min.x || a.max.y <= b.min.y || b.max.y <= a.min.y;
            EXPECT_TRUE(apart) << "tiles " << i << " and " << j << " overlap";
        }
        // Plain is white all over; every other tile has a pattern.
        float lo = 3.0f, hi = 0.0f;
        for (float u = 0.05f; u < 1.0f; u += 0.1f)
            for (float v = 0.05f; v < 1.0f; v += 0.1f) {
                const Vector2 p = a.At(u, v);
                const Color c = atlas->GetPixel(static_cast<int>(p.x * atlas->width()), static_cast<int>(p.y * atlas->height()));
                lo = std::min(lo, c.r + c.g + c.b);
                hi = std::max(hi, c.r + c.g + c.b);
            }
        if (static_cast<Tile>(i) == Tile::Plain) {
            EXPECT_FLOAT_EQ(lo, 3.0f);
        } else {
            EXPECT_GT(hi - lo, 0.05f);
        }
    }
    // Out-of-range tiles fall back to a real tile, never a rectangle off the texture.
    const UVRect bad = TileRect(static_cast<Tile>(99));
    EXPECT_LE(bad.max.x, 1.0f);
    EXPECT_LE(bad.max.y, 1.0f);
}

TEST(ProceduralTexturesTest, TileNoiseIsPeriodicBoundedAndRepeatable) {
    struct Case {
        int cells;
        unsigned seed;
    };
    const Case cases[] = {{1, 0}, {4, 1}, {16, 7}, {64, 123}, {0, 3} /* treated as one cell */};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cells);
        for (float u = -1.3f; u < 2.0f; u += 0.137f)
            for (float v = -0.9f; v < 2.0f; v += 0.161f) {
                const float n = TileNoise(u, v, c.cells, c.seed);
                EXPECT_GE(n, 0.0f);
                EXPECT_LE(n, 1.0f);
                EXPECT_NEAR(n, TileNoise(u + 1.0f, v, c.cells, c.seed), 1e-4f);
                EXPECT_NEAR(n, TileNoise(u, v + 1.0f, c.cells, c.seed), 1e-4f);
                EXPECT_EQ(n, TileNoise(u, v, c.cells, c.seed));
            }
    }
    // Different seeds give different patterns.
    float differ = 0;
    for (float u = 0.0f; u < 1.0f; u += 0.05f) differ += std::fabs(TileNoise(u, 0.3f, 8, 1) - TileNoise(u, 0.3f, 8, 2));
    EXPECT_GT(differ, 0.5f);
}

TEST(ProceduralTexturesTest, TheFarGlowIsBrightInTheMiddleAndClearAtTheRim) {
    std::shared_ptr<Texture2D> glow = FarGlow();
    const int n = glow->width();
    EXPECT_GT(glow->GetPixel(n / 2, n / 2).a, 0.9f);
    for (int x : {0, n - 1})
        for (int y : {0, n / 2, n - 1}) {
            if (y == n / 2 && x != 0 && x != n - 1) continue;
            EXPECT_LT(glow->GetPixel(x, y).a, 0.02f) << x << "," << y;
        }
    EXPECT_LT(glow->GetPixel(n / 2, 0).a, 0.02f);
}

}  // namespace
}  // namespace rl::test
