/*
 * Holds four float channels and the arithmetic on them. The operators and the unclamped blend work
 * channel by channel, alpha included, and leave results outside 0..1 as they are.
 */
#pragma once
// Linear RGBA colours in 0..1, with HSV conversion.
#include <cstdint>

#include "platform/core/mathf.h"

namespace rl {

struct Color {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
    // Only divides by 255, with no gamma conversion: 128 becomes about 0.502.
    static Color FromBytes(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    // "#RRGGBB" or "#RRGGBBAA"; false (and the colour untouched) when malformed.
    static bool TryParseHtml(const char* text, Color& out);

    static Color Lerp(const Color& a, const Color& b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
    // A t outside 0..1 extrapolates: from 0 to 1 with t = 1.5 a channel becomes 1.5. Lerp clamps t
    // first.
    static Color LerpUnclamped(const Color& a, const Color& b, float t) {
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    }
    // Hue, saturation and value all in 0..1.
    static void RGBToHSV(const Color& c, float& h, float& s, float& v);
    static Color HSVToRGB(float h, float s, float v, bool hdr = true);

    Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    Vector4 ToVec4() const { return {r, g, b, a}; }
    Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    // Alpha is scaled too; to dim a colour without changing its opacity, follow with WithAlpha.
    Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    // Compares the floats exactly, so colours that went through different arithmetic may differ by
    // rounding.
    bool operator==(const Color& o) const = default;
};

}  // namespace rl
