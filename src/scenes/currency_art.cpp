#include "scenes/currency_art.h"

#include <algorithm>
#include <cmath>

#include "platform/core/color.h"
#include "platform/render/texture.h"

namespace rl {
namespace {

constexpr int kSize = 128;

// Coverage of a shape from its signed distance (pixels, negative inside): one pixel of
// soft edge.
float Cover(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }

Color Mix(const Color& a, const Color& b, float t) {
    return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}

template <class Shade>
std::shared_ptr<Sprite> Draw(const char* name, Shade shade) {
    auto tex = std::make_shared<Texture2D>(kSize, kSize);
    tex->name = name;
    const float h = kSize * 0.5f;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) tex->SetPixel(x, y, shade(float(x) + 0.5f - h, float(y) + 0.5f - h, h));
    tex->Apply();
    return Sprite::Create(tex, 0, 0, float(kSize), float(kSize));
}

}  // namespace

const std::shared_ptr<Sprite>& CurrencyArt::Coin() {
    static const std::shared_ptr<Sprite> sprite = Draw("Coin", [](float x, float y, float h) {
        const float r = std::hypot(x, y);
        const float outer = h - 2.0f, inner = outer * 0.74f;
        const Color rim(0.86f, 0.6f, 0.12f, 1.0f), face(1.0f, 0.83f, 0.28f, 1.0f), shine(1.0f, 0.94f, 0.62f, 1.0f);
        // Lit from the top left: the face brightens that way, the rim groove is a dark line.
        const float light = std::clamp((-x + y) / (2.0f * outer) + 0.5f, 0.0f, 1.0f);
        Color c = Mix(face, shine, light * 0.7f);
        if (r > inner) c = Mix(rim, face, light * 0.5f);
        c = Mix(c, rim * 0.8f, Cover(std::fabs(r - inner) - 1.5f) * 0.9f);
        c.a = Cover(r - outer);
        return c;
    });
    return sprite;
}

const std::shared_ptr<Sprite>& CurrencyArt::Nut() {
    static const std::shared_ptr<Sprite> sprite = Draw("Nut", [](float x, float y, float h) {
        // A hexagon with flat top and bottom: distance to its nearest side.
        const float ax = std::fabs(x), ay = std::fabs(y);
        const float apothem = (h - 3.0f) * 0.866f;
        const float hex = std::max(ax * 0.866f + ay * 0.5f, ay) - apothem;
        const float hole = apothem * 0.42f - std::hypot(x, y);  // positive inside the hole
        const Color edge(0.14f, 0.52f, 0.66f, 1.0f), face(0.27f, 0.78f, 0.92f, 1.0f), shine(0.72f, 0.94f, 1.0f, 1.0f);
        const float light = std::clamp((-x + y) / (4.0f * apothem) + 0.5f, 0.0f, 1.0f);
        Color c = Mix(face, shine, light * 0.6f);
        // A bevel along the sides and a dark ring round the hole.
        c = Mix(c, edge, Cover(-hex - 6.0f));
        c = Mix(c, edge, Cover(-hole - 5.0f) * 0.9f);
        c.a = Cover(hex) * (1.0f - Cover(-hole));
        return c;
    });
    return sprite;
}

}  // namespace rl
