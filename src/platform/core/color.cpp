/*
 * Converts colours between RGB and hue, saturation and value, and parses HTML hex strings. Both
 * conversions place the hue on a wheel of six sectors, scaled so that one full turn is 1.
 */
#include "platform/core/color.h"

#include <algorithm>
#include <cstring>

namespace rl {

void Color::RGBToHSV(const Color& c, float& h, float& s, float& v) {
    float mx = std::max({c.r, c.g, c.b});
    float mn = std::min({c.r, c.g, c.b});
    float d = mx - mn;
    v = mx;
    // Black has a maximum of 0, so its saturation is set to 0 instead of dividing by zero.
    s = mx > 0.0f ? d / mx : 0.0f;
    if (d <= 0.0f) {
        h = 0.0f;
        return;
    }
    float hh;
    if (mx == c.r) hh = (c.g - c.b) / d;
    else if (mx == c.g) hh = 2.0f + (c.b - c.r) / d;
    else hh = 4.0f + (c.r - c.g) / d;
    hh /= 6.0f;
    // Hues just below red come out negative: (1, 0, 0.5) gives -0.5 / 6 = -0.083, which wraps to
    // 0.917.
    if (hh < 0.0f) hh += 1.0f;
    h = hh;
}

Color Color::HSVToRGB(float h, float s, float v, bool hdr) {
    if (s <= 0.0f) return {v, v, v, 1.0f};
    h = Mathf::Repeat(h, 1.0f) * 6.0f;
    // The remainder folds a product of exactly 6 back to sector 0. A hue of 0.5 gives 3.0, so
    // sector 3 with f = 0, which is cyan at full saturation and value.
    int i = static_cast<int>(std::floor(h)) % 6;
    float f = h - std::floor(h);
    float p = v * (1.0f - s), q = v * (1.0f - s * f), t = v * (1.0f - s * (1.0f - f));
    Color c;
    switch (i) {
        case 0: c = {v, t, p}; break;
        case 1: c = {q, v, p}; break;
        case 2: c = {p, v, t}; break;
        case 3: c = {p, q, v}; break;
        case 4: c = {t, p, v}; break;
        default: c = {v, p, q}; break;
    }
    if (!hdr) {
        c.r = Mathf::Clamp01(c.r);
        c.g = Mathf::Clamp01(c.g);
        c.b = Mathf::Clamp01(c.b);
    }
    return c;
}

bool Color::TryParseHtml(const char* text, Color& out) {
    if (!text || text[0] != '#') return false;
    size_t n = std::strlen(text + 1);
    if (n != 6 && n != 8) return false;
    // Alpha starts at 255, so six digits give an opaque colour: "#FF8000" becomes 255, 128, 0,
    // 255.
    uint8_t bytes[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < n / 2; ++i) {
        int v = 0;
        for (int k = 0; k < 2; ++k) {
            char ch = text[1 + i * 2 + static_cast<size_t>(k)];
            int d = (ch >= '0' && ch <= '9') ? ch - '0'
                    : (ch >= 'a' && ch <= 'f') ? ch - 'a' + 10
                    : (ch >= 'A' && ch <= 'F') ? ch - 'A' + 10
                                               : -1;
            if (d < 0) return false;
            v = v * 16 + d;
        }
        bytes[i] = static_cast<uint8_t>(v);
    }
    out = FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
    return true;
}

}  // namespace rl
