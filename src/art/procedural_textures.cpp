#include "art/procedural_textures.h"

#include <algorithm>
#include <cmath>

#include "platform/core/color.h"
#include "platform/render/texture.h"

namespace rl::ProceduralTextures {

namespace {

unsigned Hash(unsigned x, unsigned y, unsigned seed) {
    unsigned h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

float Hash01(unsigned x, unsigned y, unsigned seed) { return static_cast<float>(Hash(x, y, seed) & 0xFFFFu) / 65535.0f; }

float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

float SmoothStep(float a, float b, float x) { return Smooth(Clamp01((x - a) / (b - a))); }

Color Mix(const Color& a, const Color& b, float t) {
    return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}

Color Scale(const Color& c, float f) { return Color(Clamp01(c.r * f), Clamp01(c.g * f), Clamp01(c.b * f), c.a); }

// Fractional part that also wraps negative values into 0..1.
float Wrap01(float v) { return v - std::floor(v); }

// Stripes of width `period` along the diagonal: 0 or 1, with a pixel of softening so the
// edges do not stair-step under the bilinear filter.
float Band(float s, float period, float duty, float soft) {
    const float f = Wrap01(s / period);
    return SmoothStep(0.0f, soft, f) * (1.0f - SmoothStep(duty, duty + soft, f));
}

constexpr int kTileSize = 64;
constexpr int kAtlasTiles = 4;  // per side
constexpr int kAtlasSize = kTileSize * kAtlasTiles;

// ---- atlas tiles: each paints one pixel from its tile coordinates u, v in 0..1 ----

Color PaintConcrete(float u, float v, int px, int py) {
    const float n = 0.55f * TileNoise(u, v, 8, 11) + 0.45f * TileNoise(u, v, 16, 12);
    const float speck = Hash01(static_cast<unsigned>(px), static_cast<unsigned>(py), 13);
    float g = 0.84f + 0.14f * n - (speck > 0.97f ? 0.16f : 0.0f);
    return Color(g, g, g * 0.98f, 1.0f);
}

Color PaintWood(float u, float v, int px, int py) {
    // Three planks across (along u), a dark gap between them.
    const float plank = v * 3.0f;
    const int index = static_cast<int>(std::floor(plank));
    const float inPlank = plank - static_cast<float>(index);
    const float gap = 1.0f - SmoothStep(0.0f, 0.06f, inPlank) * (1.0f - SmoothStep(0.94f, 1.0f, inPlank));
    // Grain: stretched rings warped by noise, a different knot for each plank.
    const float warp = TileNoise(u, v, 4, 21 + static_cast<unsigned>(index)) * 2.5f;
    const float grain = 0.5f + 0.5f * std::sin((inPlank * 9.0f + warp + u * 1.2f) * 6.2831f);
    const float tone = 0.86f + 0.14f * Hash01(static_cast<unsigned>(index), 0, 22);
    const Color light(0.78f, 0.56f, 0.31f, 1.0f), dark(0.55f, 0.36f, 0.17f, 1.0f);
    Color c = Scale(Mix(light, dark, grain * 0.7f), tone);
    c = Scale(c, 0.95f + 0.05f * Hash01(static_cast<unsigned>(px), static_cast<unsigned>(py), 23));
    // Two nail heads at each plank's ends.
    const float nx = std::min(std::fabs(u - 0.08f), std::fabs(u - 0.92f)), ny = std::fabs(inPlank - 0.5f);
    if (nx < 0.025f && ny < 0.08f) c = Color(0.25f, 0.23f, 0.22f, 1.0f);
    return Mix(c, Color(0.22f, 0.13f, 0.06f, 1.0f), gap);
}

Color PaintChevrons(float u, float v, int, int) {
    // Arrows pointing along +u: the band coordinate bends at the tile's middle row.
    const float s = u * 2.0f + std::fabs(v - 0.5f) * 2.0f;
    const float red = Band(s, 0.5f, 0.5f, 0.04f);
    Color c = Mix(Color(0.97f, 0.96f, 0.93f, 1.0f), Color(0.86f, 0.08f, 0.06f, 1.0f), red);
    // Road grime gathers towards the foot.
    const float grime = (1.0f - SmoothStep(0.0f, 0.35f, v)) * (0.5f + 0.5f * TileNoise(u, v, 8, 31));
    return Scale(c, 1.0f - 0.28f * grime);
}

Color PaintHazard(float u, float v, int, int) {
    const float black = Band(u + v, 0.25f, 0.5f, 0.04f);
    Color c = Mix(Color(1.0f, 0.78f, 0.06f, 1.0f), Color(0.07f, 0.07f, 0.08f, 1.0f), black);
    return Scale(c, 0.9f + 0.1f * TileNoise(u, v, 8, 41));
}

Color PaintGateStripes(float u, float v, int, int) {
    const float green = Band(u + v * 2.0f, 0.5f, 0.5f, 0.05f);
    return Mix(Color(0.97f, 0.98f, 0.96f, 1.0f), Color(0.08f, 0.78f, 0.32f, 1.0f), green);
}

Color PaintMetal(float u, float v, int px, int py) {
    // Brushed along u: noise stretched thin across v.
    const float streak = TileNoise(u * 0.125f, v, 32, 51);
    const float g = 0.7f + 0.2f * streak + 0.05f * Hash01(static_cast<unsigned>(px), static_cast<unsigned>(py), 52);
    return Color(g, g * 1.01f, g * 1.04f, 1.0f);
}

Color PaintConeBands(float, float v, int px, int py) {
    const float white = SmoothStep(0.40f, 0.43f, v) * (1.0f - SmoothStep(0.62f, 0.65f, v));
    Color c = Mix(Color(1.0f, 0.4f, 0.04f, 1.0f), Color(0.98f, 0.98f, 0.96f, 1.0f), white);
    return Scale(c, 0.94f + 0.06f * Hash01(static_cast<unsigned>(px), static_cast<unsigned>(py), 61));
}

Color PaintRubber(float u, float v, int, int) {
    // Tread blocks along u with a groove down the middle.
    const float block = Band(u, 0.125f, 0.7f, 0.05f);
    const float groove = 1.0f - SmoothStep(0.03f, 0.06f, std::fabs(v - 0.5f));
    const float g = 0.1f + 0.06f * block * (1.0f - groove);
    return Color(g, g, g * 1.05f, 1.0f);
}

Color PaintGrille(float, float v, int, int) {
    const float slat = Band(v, 0.2f, 0.55f, 0.06f);
    const float g = 0.06f + 0.22f * slat;
    return Color(g, g, g * 1.08f, 1.0f);
}

using Painter = Color (*)(float, float, int, int);

Color PaintPlain(float, float, int, int) { return Color(1, 1, 1, 1); }

const Painter kPainters[static_cast<int>(Tile::Count)] = {
    PaintPlain,  PaintConcrete, PaintWood,       PaintChevrons, PaintHazard, PaintGateStripes,
    PaintMetal,  PaintConeBands, PaintRubber, PaintGrille,
};

// ---- asphalt ----

// Worn paint: how much of a lane line is left at this texel (0..1).
float PaintLeft(float u, float v, int px, int py) {
    const float wear = TileNoise(u, v, 32, 71) * 0.6f + TileNoise(u, v, 64, 72) * 0.4f;
    const float chip = Hash01(static_cast<unsigned>(px), static_cast<unsigned>(py), 73);
    return Clamp01(SmoothStep(0.12f, 0.32f, wear) - (chip > 0.95f ? 0.6f : 0.0f));
}

}  // namespace

float TileNoise(float u, float v, int cells, unsigned seed) {
    const int n = std::max(1, cells);
    const float x = Wrap01(u) * static_cast<float>(n), y = Wrap01(v) * static_cast<float>(n);
    const int x0 = static_cast<int>(std::floor(x)) % n, y0 = static_cast<int>(std::floor(y)) % n;
    const int x1 = (x0 + 1) % n, y1 = (y0 + 1) % n;
    const float fx = Smooth(x - std::floor(x)), fy = Smooth(y - std::floor(y));
    auto h = [&](int a, int b) { return Hash01(static_cast<unsigned>(a), static_cast<unsigned>(b), seed); };
    const float a = h(x0, y0) + (h(x1, y0) - h(x0, y0)) * fx;
    const float b = h(x0, y1) + (h(x1, y1) - h(x0, y1)) * fx;
    return a + (b - a) * fy;
}

UVRect TileRect(Tile tile) {
    const int i = std::clamp(static_cast<int>(tile), 0, static_cast<int>(Tile::Count) - 1);
    const float size = 1.0f / static_cast<float>(kAtlasTiles);
    const float inset = 2.0f / static_cast<float>(kAtlasSize);
    const Vector2 corner(static_cast<float>(i % kAtlasTiles) * size, static_cast<float>(i / kAtlasTiles) * size);
    return {corner + Vector2(inset), corner + Vector2(size - inset)};
}

std::shared_ptr<Texture2D> RoadItemAtlas() {
    static std::shared_ptr<Texture2D> atlas = [] {
        auto tex = std::make_shared<Texture2D>(kAtlasSize, kAtlasSize, TextureFormat::RGBA8, true);
        tex->name = "Road item atlas";
        tex->wrapMode = WrapMode::Clamp;
        tex->Fill(Color(1, 1, 1, 1));
        for (int t = 0; t < static_cast<int>(Tile::Count); ++t) {
            const int ox = (t % kAtlasTiles) * kTileSize, oy = (t / kAtlasTiles) * kTileSize;
            for (int y = 0; y < kTileSize; ++y)
                for (int x = 0; x < kTileSize; ++x) {
                    const float u = (static_cast<float>(x) + 0.5f) / kTileSize, v = (static_cast<float>(y) + 0.5f) / kTileSize;
                    tex->SetPixel(ox + x, oy + y, kPainters[t](u, v, x, y));
                }
        }
        tex->Apply();
        return tex;
    }();
    return atlas;
}

std::shared_ptr<Texture2D> Asphalt() {
    static std::shared_ptr<Texture2D> asphalt = [] {
        constexpr int laneW = 64, rowH = 64;
        constexpr int w = laneW * AsphaltLanes, h = rowH * AsphaltRows;
        auto tex = std::make_shared<Texture2D>(w, h, TextureFormat::RGBA8, true);
        tex->name = "Road";
        tex->wrapMode = WrapMode::Repeat;
        const Color paint(1.0f, 0.97f, 0.86f, 1.0f);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const float u = (static_cast<float>(x) + 0.5f) / w, v = (static_cast<float>(y) + 0.5f) / h;
                const unsigned ux = static_cast<unsigned>(x), uy = static_cast<unsigned>(y);
                // Grain in three sizes: big patches read at speed, the fine grain up close.
                const float patches = TileNoise(u, v, 4, 1), medium = TileNoise(u, v, 16, 2);
                const float fine = Hash01(ux, uy, 3);
                float g = 0.56f + 0.14f * patches + 0.08f * medium + 0.06f * fine;
                if (fine > 0.985f) g += 0.18f;  // a pale stone of the aggregate
                // Tyres polish two tracks in each lane, a little darker.
                const float inLane = Wrap01(u * AsphaltLanes);
                const float track = std::min(std::fabs(inLane - 0.32f), std::fabs(inLane - 0.68f));
                g -= 0.06f * (1.0f - SmoothStep(0.03f, 0.08f, track));
                // Cracks: thin dark lines where a warped noise crosses its middle.
                const float crack = std::fabs(TileNoise(u, v * 0.5f, 6, 4) + 0.35f * TileNoise(u, v, 24, 5) - 0.68f);
                if (crack < 0.008f && TileNoise(u, v, 3, 6) > 0.55f) g *= 0.62f;
                Color c(g, g, g * 1.02f, 1.0f);
                // A steel expansion joint right across the road at the start of the tile:
                // a dark seam, a bright plate, a dark seam.
                const int joint = y;
                const bool inJoint = joint < 6;
                if (inJoint) {
                    const float plate = (joint == 0 || joint == 5) ? 0.22f : 0.78f + 0.06f * Hash01(ux, 0, 7);
                    c = Color(plate, plate * 1.01f, plate * 1.05f, 1.0f);
                }
                // Lane lines on each lane's edge, dashed over the first half of every row,
                // worn away in flakes.
                const int xl = x % laneW;
                const bool edge = xl < 3 || xl >= laneW - 3;
                const int yr = y % rowH;
                const bool dash = yr >= 2 && yr < rowH / 2;
                if (edge && dash && !inJoint) {
                    const float left = PaintLeft(u, v, x, y) * (0.85f + 0.15f * Hash01(static_cast<unsigned>(y / rowH), ux / laneW, 8));
                    c = Mix(c, paint, left);
                }
                tex->SetPixel(x, y, c);
            }
        }
        tex->Apply();
        return tex;
    }();
    return asphalt;
}

std::shared_ptr<Texture2D> FarGlow() {
    static std::shared_ptr<Texture2D> glow = [] {
        constexpr int n = 64;
        auto tex = std::make_shared<Texture2D>(n, n, TextureFormat::RGBA8, true);
        tex->name = "Far glow";
        tex->wrapMode = WrapMode::Clamp;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const float dx = (static_cast<float>(x) + 0.5f) / n * 2.0f - 1.0f;
                const float dy = (static_cast<float>(y) + 0.5f) / n * 2.0f - 1.0f;
                const float r = std::sqrt(dx * dx + dy * dy);
                // A hot core and a wide soft halo, clear by the rim.
                const float core = 1.0f - SmoothStep(0.0f, 0.35f, r);
                const float halo = 1.0f - SmoothStep(0.1f, 1.0f, r);
                const float a = Clamp01(0.75f * halo * halo + 0.25f * core);
                const float warm = Clamp01(core * 0.6f + halo * 0.4f);
                tex->SetPixel(x, y, Color(1.0f, 0.86f + 0.14f * warm, 0.62f + 0.38f * core, a));
            }
        tex->Apply();
        return tex;
    }();
    return glow;
}

}  // namespace rl::ProceduralTextures
