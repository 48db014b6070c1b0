/*
 * Draws the icons as layered vector shapes and hands them out as sprites. Get turns a design size
 * into pixels, looks in a static cache and, on a miss, has Drawing pick the icon's function,
 * rasterises the result and stores it. The drawings work in a box of 100 x 100 units with y
 * pointing down and the middle at (50, 50). Later shapes cover earlier ones, so dark outlines come
 * first, then fills, then details, and reordering the calls changes the picture.
 */
#include "art/icon_art.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "platform/core/app.h"
#include "platform/render/texture.h"
#include "platform/ui/icons.h"

namespace rl {

namespace {

constexpr float kPi = 3.14159265f;

using P = IconPaint;

// The colours one drawing is made of. The tintable set keeps the shapes apart by shade
// alone, so a tint colours the whole icon and its details still read.
struct Ink {
    // Filled by position, so the order of these members fixes the order of the colours in the
    // lists below. A drawing need not use them all.
    Color outline, base, baseDark, face, faceDark, detail, shine;
};

Ink Tintable() {
    return {Color(0.28f, 0.28f, 0.28f, 1.0f), Color(0.86f, 0.86f, 0.86f, 1.0f), Color(0.72f, 0.72f, 0.72f, 1.0f),
            Color::white(),                  Color(0.9f, 0.9f, 0.9f, 1.0f),    Color(0.55f, 0.55f, 0.56f, 1.0f),
            Color(1.0f, 1.0f, 1.0f, 0.9f)};
}

// Light falls from the top left, as on every other control of the game.
const Vector2 kLit(20.0f, 12.0f), kShade(80.0f, 90.0f);

// The gradient's ends are fixed points of the box, not of the shape, so layers painted this way
// share one light. A small shape in the middle shows just the middle of the range.
P Lit(const Color& light, const Color& dark) { return P::Linear(light, kLit, dark, kShade); }

std::vector<Vector2> RegularPolygon(Vector2 c, float radius, int corners, float firstDegrees) {
    std::vector<Vector2> v;
    for (int i = 0; i < corners; ++i) {
        // Angles start straight up and go clockwise: sine gives x, and the cosine is subtracted
        // because y points down. With firstDegrees 90 the first corner is directly right of the
        // centre, at (98, 50) for radius 48 round (50, 50).
        const float a = (firstDegrees + 360.0f * float(i) / float(corners)) * kPi / 180.0f;
        v.emplace_back(c.x + radius * std::sin(a), c.y - radius * std::cos(a));
    }
    return v;
}

std::vector<Vector2> Star(Vector2 c, float outer, float inner, int points) {
    std::vector<Vector2> v;
    // Tips and notches alternate, starting with a tip straight up; five points give ten corners 36
    // degrees apart.
    for (int i = 0; i < points * 2; ++i) {
        const float a = float(i) * kPi / float(points);
        const float r = i % 2 == 0 ? outer : inner;
        v.emplace_back(c.x + r * std::sin(a), c.y - r * std::cos(a));
    }
    return v;
}

// A heart `scale` box units across per unit of the classic curve (about 32 units wide).
std::vector<Vector2> Heart(Vector2 c, float scale) {
    std::vector<Vector2> v;
    const int n = 72;
    for (int i = 0; i < n; ++i) {
        const float t = 2.0f * kPi * float(i) / float(n);
        const float s = std::sin(t);
        const float x = 16.0f * s * s * s;
        const float y = 13.0f * std::cos(t) - 5.0f * std::cos(2 * t) - 2.0f * std::cos(3 * t) - std::cos(4 * t);
        // The curve's y runs from -17 at the lower tip to about 12 at the lobes. Adding 2.5 makes
        // that roughly -14.5 to 14.5, so c is the middle of the heart's height.
        v.emplace_back(c.x + x * scale, c.y - (y + 2.5f) * scale);
    }
    return v;
}

// A flame: a teardrop whose tip points up, `h` tall with its widest part low down.
std::vector<Vector2> Flame(Vector2 bottom, float h, float w) {
    std::vector<Vector2> v;
    const int n = 64;
    for (int i = 0; i < n; ++i) {
        const float t = 2.0f * kPi * float(i) / float(n);
        // The power factor narrows the upper part, where sin(t / 2) is small. w is a scale, not
        // the width: the half-width peaks near 0.69 * w, about 72% of the way down, so w = 42
        // gives a flame some 58 units wide.
        const float x = std::sin(t) * std::pow(std::fabs(std::sin(t * 0.5f)), 1.6f);
        const float y = (1.0f - std::cos(t)) * 0.5f;  // 0 at the tip, 1 at the bottom
        v.emplace_back(bottom.x + x * w, bottom.y - h + y * h);
    }
    return v;
}

// Quadratic curve points from a to b bent towards c (b itself left out).
void Curve(std::vector<Vector2>& v, Vector2 a, Vector2 c, Vector2 b, int steps) {
    // Leaving out b lets curves be chained without a doubled corner, as the next call starts with
    // it. With one step, just a is added.
    for (int i = 0; i < steps; ++i) {
        const float t = float(i) / float(steps);
        v.push_back(a * (1 - t) * (1 - t) + c * 2.0f * t * (1 - t) + b * t * t);
    }
}

std::vector<Vector2> ShieldOutline(float inset) {
    const float l = 18 + inset, r = 82 - inset, top = 12 + inset * 0.9f, low = 92 - inset * 1.4f;
    std::vector<Vector2> v;
    // One step makes a straight edge from the left shoulder to the top. The last curve ends where
    // this one began, so the 1 + 8 + 14 + 14 = 37 corners close without a repeated point.
    Curve(v, {l, top + 8}, {50, top + 1}, {50, top}, 1);
    Curve(v, {50, top}, {50, top + 1}, {r, top + 8}, 8);
    Curve(v, {r, top + 8}, {r + 1, top + 50}, {50, low}, 14);
    Curve(v, {50, low}, {l - 1, top + 50}, {l, top + 8}, 14);
    return v;
}

VectorIcon CoinDrawing(bool tint) {
    const Ink k = tint ? Tintable()
                       : Ink{Color(0.5f, 0.29f, 0.04f, 1), Color(1.0f, 0.76f, 0.2f, 1), Color(0.86f, 0.5f, 0.08f, 1),
                             Color(1.0f, 0.9f, 0.45f, 1), Color(0.97f, 0.7f, 0.16f, 1), Color(0.9f, 0.58f, 0.1f, 1),
                             Color(1.0f, 1.0f, 0.9f, 0.85f)};
    VectorIcon v;
    const Vector2 c(50, 50);
    v.Circle(c, 47, P::Flat(k.outline));
    v.Circle(c, 44, Lit(k.base, k.baseDark));
    v.Circle(c, 34, Lit(k.face, k.faceDark));
    v.Ring(c, 34.5f, 3, P::Flat(k.detail.WithAlpha(0.8f)));
    v.Polygon(Star(c, 19, 8.5f, 5), Lit(k.detail, k.baseDark), 1.0f);
    // Arc angles also run clockwise from the top, so 285 to 345 degrees is the upper left, on the
    // lit side.
    v.Arc(c, 39, 4, 285, 345, P::Flat(k.shine));
    return v;
}

VectorIcon NutDrawing(bool tint) {
    const Ink k = tint ? Tintable()
                       : Ink{Color(0.04f, 0.22f, 0.32f, 1), Color(0.5f, 0.88f, 1.0f, 1), Color(0.12f, 0.5f, 0.7f, 1),
                             Color(0.4f, 0.84f, 0.98f, 1), Color(0.2f, 0.62f, 0.84f, 1), Color(0.06f, 0.32f, 0.46f, 1),
                             Color(0.9f, 1.0f, 1.0f, 0.85f)};
    VectorIcon v;
    const Vector2 c(50, 50);
    v.Polygon(RegularPolygon(c, 48, 6, 90), P::Flat(k.outline), 1.0f);
    v.Polygon(RegularPolygon(c, 45, 6, 90), Lit(k.base, k.baseDark), 1.0f);
    v.Polygon(RegularPolygon(c, 35, 6, 90), Lit(k.face, k.faceDark), 1.0f);
    v.Circle(c, 19, P::Flat(k.detail));
    // Cuts the hole through the layers drawn so far, so it has to follow them. Radius 19 less 13.5
    // leaves a ring 5.5 wide.
    v.Circle(c, 13.5f, P::Erase());
    // Radius 41 lies on the rim, between 45 and 35. Corners 4 and 5 are at 330 and 30 degrees, so
    // the line runs along the flat top from about (29.5, 14.5) to (70.5, 14.5).
    const std::vector<Vector2> hex = RegularPolygon(c, 41, 6, 90);
    v.Line(hex[4], hex[5], 3.5f, P::Flat(k.shine));  // the lit upper-left side
    return v;
}

// A speaker: its box and its cone, pointing right.
void Speaker(VectorIcon& v, const Ink& k) {
    const std::vector<Vector2> body = {{16, 37}, {33, 37}, {53, 18}, {53, 82}, {33, 63}, {16, 63}};
    // The same corners are drawn twice; the larger last argument lets the dark copy reach past the
    // light one as a border.
    v.Polygon(body, P::Flat(k.outline), 5.0f);
    v.Polygon(body, Lit(k.face, k.faceDark), 1.5f);
}

VectorIcon SoundDrawing(bool on, bool tint) {
    const Ink k = tint ? Tintable()
                       : Ink{Color(0.1f, 0.11f, 0.18f, 0.9f), Color::white(), Color::white(), Color::white(),
                             Color(0.82f, 0.86f, 0.95f, 1), Color(1.0f, 0.32f, 0.32f, 1), Color::white()};
    VectorIcon v;
    Speaker(v, k);
    if (on) {
        for (float r : {16.0f, 29.0f}) {
            // 48 to 132 degrees is centred on 90, straight right. The radii are 13 apart and the
            // outlines 11 wide, which keeps a gap of 2 between the waves.
            v.Arc({54, 50}, r, 11, 48, 132, P::Flat(k.outline));
            v.Arc({54, 50}, r, 6.5f, 48, 132, Lit(k.face, k.faceDark));
        }
    } else {
        const Vector2 a(64, 36), b(88, 64), c(64, 64), d(88, 36);
        // Both dark strokes come before both coloured ones; otherwise the second outline would cut
        // across the first stroke where they cross.
        v.Line(a, b, 14, P::Flat(k.outline));
        v.Line(c, d, 14, P::Flat(k.outline));
        v.Line(a, b, 8.5f, P::Flat(k.detail));
        v.Line(c, d, 8.5f, P::Flat(k.detail));
    }
    return v;
}

VectorIcon NitroDrawing(bool tint) {
    const Ink k = tint ? Tintable()
                       : Ink{Color(0.42f, 0.07f, 0.02f, 1), Color(1.0f, 0.55f, 0.12f, 1), Color(0.92f, 0.2f, 0.08f, 1),
                             Color(1.0f, 0.96f, 0.6f, 1), Color(1.0f, 0.78f, 0.2f, 1), Color(1, 1, 1, 1),
                             Color(1, 1, 1, 0.9f)};
    VectorIcon v;
    const std::vector<Vector2> outer = Flame({50, 93}, 86, 42);
    v.Polygon(outer, P::Flat(k.outline), 3.5f);
    v.Polygon(outer, P::Linear(k.base, {50, 10}, k.baseDark, {50, 92}));
    v.Polygon(Flame({50, 88}, 52, 25), P::Linear(k.face, {50, 40}, k.faceDark, {50, 88}));
    // A speed bolt through the heart of the flame.
    const std::vector<Vector2> bolt = {{56, 44}, {40, 68}, {50, 68}, {44, 86}, {62, 60}, {52, 60}};
    v.Polygon(bolt, P::Flat(tint ? k.detail : Color(0.95f, 0.35f, 0.08f, 1)), 0.8f);
    return v;
}

VectorIcon ShieldDrawing(bool tint) {
    const Ink k = tint ? Tintable()
                       : Ink{Color(0.05f, 0.16f, 0.38f, 1), Color(0.55f, 0.78f, 1.0f, 1), Color(0.2f, 0.42f, 0.85f, 1),
                             Color(0.38f, 0.66f, 1.0f, 1), Color(0.14f, 0.34f, 0.8f, 1), Color(0.86f, 0.94f, 1.0f, 1),
                             Color(1, 1, 1, 0.75f)};
    VectorIcon v;
    v.Polygon(ShieldOutline(0), P::Flat(k.outline), 3.5f);
    v.Polygon(ShieldOutline(0), Lit(k.base, k.baseDark));
    v.Polygon(ShieldOutline(9), Lit(k.face, k.faceDark));
    // The left half catches the light: a raised ridge down the middle.
    const float l = 27, top = 12 + 9 * 0.9f, low = 92 - 9 * 1.4f;
    // l, top and low repeat what ShieldOutline(9) computes, 27, 20.1 and 79.4, and must change
    // with it or the ridge leaves the edge of the face. Curve omits its end point, so the shoulder
    // is added by hand.
    std::vector<Vector2> left = {{50, top}};
    Curve(left, {50, low}, {l - 1, top + 50}, {l, top + 8}, 14);
    left.push_back({l, top + 8});
    v.Polygon(left, P::Flat(k.shine.WithAlpha(0.22f)));
    v.Polygon(Star({50, 47}, 15, 6.5f, 5), P::Flat(k.detail), 0.8f);
    return v;
}

VectorIcon FlyDrawing(bool tint) {
    const Ink k = tint ? Tintable()
                       : Ink{Color(0.2f, 0.12f, 0.36f, 1), Color(0.86f, 0.78f, 1.0f, 1), Color(0.58f, 0.42f, 0.92f, 1),
                             Color::white(), Color(0.84f, 0.82f, 0.96f, 1), Color(0.5f, 0.36f, 0.86f, 1),
                             Color(1, 1, 1, 0.9f)};
    VectorIcon v;
    // A wing a side: a shoulder and three feathers spreading up and out from it.
    struct Feather {
        Vector2 root, tip;
        float width;
    };
    const Feather feathers[] = {{{40, 40}, {14, 21}, 14}, {{40, 49}, {12, 43}, 13}, {{41, 58}, {18, 63}, 12}};
    const std::vector<Vector2> shoulder = {{47, 34}, {27, 31}, {21, 56}, {31, 66}, {47, 64}};
    auto mirror = [](Vector2 p, int side) { return side ? Vector2(100 - p.x, p.y) : p; };
    // Both wings are outlined before either is filled, so no wing outline falls on a finished
    // fill. The feathers' extra 7 of width is 3.5 a side, the same figure as the shoulder's
    // outline.
    for (int pass = 0; pass < 2; ++pass)
        for (int side = 0; side < 2; ++side) {
            std::vector<Vector2> sh;
            for (const Vector2& p : shoulder) sh.push_back(mirror(p, side));
            // Mirroring reverses the direction in which the corners run; turning the list round
            // restores it.
            if (side) std::reverse(sh.begin(), sh.end());
            if (pass == 0) v.Polygon(sh, P::Flat(k.outline), 3.5f);
            for (const Feather& f : feathers) {
                const Vector2 root = mirror(f.root, side), tip = mirror(f.tip, side);
                if (pass == 0)
                    v.Line(root, tip, f.width + 7, P::Flat(k.outline));
                else
                    v.Line(root, tip, f.width, P::Linear(k.face, root, k.faceDark, tip));
            }
            if (pass == 1) v.Polygon(sh, Lit(k.face, k.faceDark));
        }
    // The body between the wings.
    v.Box({50, 50}, {7, 17}, 7, P::Flat(k.outline), 3.5f);
    v.Box({50, 50}, {7, 17}, 7, Lit(k.base, k.baseDark));
    return v;
}

VectorIcon ReviveDrawing(bool tint) {
    const Ink k = tint ? Tintable()
                       : Ink{Color(0.36f, 0.04f, 0.08f, 1), Color(1.0f, 0.4f, 0.45f, 1), Color(0.85f, 0.1f, 0.2f, 1),
                             Color(0.5f, 1.0f, 0.62f, 1), Color(0.16f, 0.72f, 0.38f, 1), Color::white(),
                             Color(1, 1, 1, 0.8f)};
    VectorIcon v;
    // A heart inside an arrow coming round again: another go.
    const Vector2 c(50, 52);
    const float from = 40.0f, to = 330.0f;
    // The arc runs clockwise from 40 to 330 degrees, leaving a 70 degree gap at the top. tangent
    // is the direction of travel at its end and normal points outwards, so the arrowhead is based
    // near (31, 19) and its tip lies 13 units on, to the right and up.
    const Vector2 tangent(std::cos(to * kPi / 180), std::sin(to * kPi / 180));
    const Vector2 normal(std::sin(to * kPi / 180), -std::cos(to * kPi / 180));
    const Vector2 end = c + normal * 38.0f;
    const std::vector<Vector2> head = {end + tangent * 13.0f, end + normal * 12.0f - tangent * 2.0f,
                                       end - normal * 12.0f - tangent * 2.0f};
    v.Arc(c, 38, 16, from, to, P::Flat(k.outline));
    v.Polygon(head, P::Flat(k.outline), 4.0f);
    v.Arc(c, 38, 8, from, to, Lit(k.face, k.faceDark));
    v.Polygon(head, Lit(k.face, k.faceDark), 0.5f);
    const std::vector<Vector2> heart = Heart(c, 1.5f);
    v.Polygon(heart, P::Flat(k.outline), 3.5f);
    v.Polygon(heart, Lit(k.base, k.baseDark));
    v.Arc({41, 43}, 6, 3, 280, 350, P::Flat(k.shine));
    return v;
}

}  // namespace

const char* IconArt::Name(Icon icon) {
    switch (icon) {
        case Icon::Coin: return "Coin Icon";
        case Icon::Nut: return "Nut Icon";
        case Icon::SoundOn: return "Sound On Icon";
        case Icon::SoundOff: return "Sound Off Icon";
        case Icon::Nitro: return "Nitro Icon";
        case Icon::Shield: return "Shield Icon";
        case Icon::Fly: return "Fly Icon";
        case Icon::Revive: return "Revive Icon";
    }
    return "Icon";
}

VectorIcon IconArt::Drawing(Icon icon, IconStyle style) {
    const bool tint = style == IconStyle::Tintable;
    switch (icon) {
        case Icon::Coin: return CoinDrawing(tint);
        case Icon::Nut: return NutDrawing(tint);
        case Icon::SoundOn: return SoundDrawing(true, tint);
        case Icon::SoundOff: return SoundDrawing(false, tint);
        case Icon::Nitro: return NitroDrawing(tint);
        case Icon::Shield: return ShieldDrawing(tint);
        case Icon::Fly: return FlyDrawing(tint);
        case Icon::Revive: return ReviveDrawing(tint);
    }
    return {};
}

int IconArt::PixelsFor(float designSize) {
    // The menus and the HUD scale 1080 x 1920 to the screen, blending width and height
    // evenly in log space: the geometric mean of the two ratios.
    const float w = float(std::max(1, Screen::width())), h = float(std::max(1, Screen::height()));
    // A 1080 x 2400 screen has ratios 1 and 1.25, so the scale is about 1.118 and a design size of
    // 160 becomes 179 pixels.
    const float scale = std::sqrt((w / 1080.0f) * (h / 1920.0f));
    // NaN and infinity become 0 and end at the minimum of 8; a NaN would otherwise pass through
    // clamp to the cast.
    const float px = std::isfinite(designSize) ? designSize * scale : 0.0f;
    return int(std::clamp(std::ceil(px), 8.0f, 1024.0f));  // clamped before the cast: no overflow
}

std::shared_ptr<Sprite> IconArt::Get(Icon icon, float designSize, IconStyle style) {
    // Keyed by pixels rather than design size, so sizes that round up to the same count share a
    // sprite. Entries stay for the life of the program: a new screen size adds sprites beside the
    // old.
    static std::map<std::tuple<Icon, IconStyle, int>, std::shared_ptr<Sprite>> made;
    const int px = PixelsFor(designSize);
    // A new key gets a null pointer here, and the reference lets the assignment below fill that
    // entry in place.
    std::shared_ptr<Sprite>& sprite = made[{icon, style, px}];
    if (!sprite) {
        auto tex = Drawing(icon, style).Rasterise(px, Name(icon));
        sprite = Sprite::Create(tex, 0, 0, float(px), float(px));
    }
    return sprite;
}

}  // namespace rl
