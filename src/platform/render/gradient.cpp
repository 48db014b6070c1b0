/*
 * Sorts colour and alpha keys into two independent lists and samples both with one template, which
 * reads the first and last key unchecked and so relies on SetKeys and the default constructor
 * never leaving a list empty.
 */
#include "platform/render/gradient.h"

#include <algorithm>

namespace rl {

Gradient::Gradient() : colorKeys_{{Color::white(), 0.0f}, {Color::white(), 1.0f}}, alphaKeys_{{1.0f, 0.0f}, {1.0f, 1.0f}} {}

Gradient::Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
    SetKeys(std::move(colorKeys), std::move(alphaKeys));
}

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
    // An empty list means "no change over time" rather than black or transparent.
    if (colorKeys.empty()) colorKeys.push_back({Color::white(), 0.0f});
    if (alphaKeys.empty()) alphaKeys.push_back({1.0f, 0.0f});
    // Sample needs ascending times. Stability keeps keys of equal time in the caller's order,
    // which makes a hard step: the earlier one applies up to that time, the later one just after
    // it.
    std::stable_sort(colorKeys.begin(), colorKeys.end(), [](auto& a, auto& b) { return a.time < b.time; });
    std::stable_sort(alphaKeys.begin(), alphaKeys.end(), [](auto& a, auto& b) { return a.time < b.time; });
    colorKeys_ = std::move(colorKeys);
    alphaKeys_ = std::move(alphaKeys);
}

namespace {
template <class Key, class Get, class Mix>
auto Sample(const std::vector<Key>& keys, float t, GradientMode mode, Get get, Mix mix) {
    if (t <= keys.front().time) return get(keys.front());
    if (t >= keys.back().time) return get(keys.back());
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t > keys[i].time) continue;
        // Fixed takes the key at the end of the interval: with keys at 0, 0.5 and 1, time 0.3
        // gives the one at 0.5, where Blend would mix with f = 0.6.
        if (mode == GradientMode::Fixed) return get(keys[i]);
        float span = keys[i].time - keys[i - 1].time;
        float f = span > 0.0f ? (t - keys[i - 1].time) / span : 1.0f;
        return mix(get(keys[i - 1]), get(keys[i]), f);
    }
    return get(keys.back());
}
}  // namespace

Color Gradient::Evaluate(float t) const {
    Color c = Sample(
        colorKeys_, t, mode, [](const GradientColorKey& k) { return k.color; },
        [](const Color& a, const Color& b, float f) { return Color::LerpUnclamped(a, b, f); });
    float a = Sample(
        alphaKeys_, t, mode, [](const GradientAlphaKey& k) { return k.alpha; },
        [](float x, float y, float f) { return x + (y - x) * f; });
    // Alpha comes from the alpha keys alone; c.a is dropped.
    return {c.r, c.g, c.b, a};
}

}  // namespace rl
