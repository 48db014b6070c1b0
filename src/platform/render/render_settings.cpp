/*
 * Holds the scene-wide lighting defaults and the arithmetic for fog and colour grading. The values
 * are shared statics, so a scene that changes them affects later ones until Reset runs.
 */
#include "platform/render/render_settings.h"

#include <algorithm>
#include <cmath>

#include "platform/render/light.h"

namespace rl {

// These values repeat the initialisers in the header, so a changed default has to be changed in
// both places.
void RenderSettings::Reset() {
    ambientLight = {0.21f, 0.23f, 0.26f, 1.0f};
    fog = false;
    fogColor = {0.5f, 0.5f, 0.5f, 1.0f};
    fogMode = FogMode::ExponentialSquared;
    fogDensity = 0.01f;
    fogStartDistance = 0.0f;
    fogEndDistance = 300.0f;
    sun = nullptr;
    shadowDistance = 60.0f;
    shadowResolution = 2048;
    grade = ColorGrade{};
}

ColorGrade ColorGrade::Lerp(const ColorGrade& a, const ColorGrade& b, float t) {
    // A NaN or infinite t gives a unchanged.
    t = std::isfinite(t) ? std::clamp(t, 0.0f, 1.0f) : 0.0f;
    auto mix = [t](const Color& x, const Color& y) { return x * (1.0f - t) + y * t; };
    return {mix(a.light, b.light), mix(a.shade, b.shade), mix(a.fog, b.fog)};
}

float RenderSettings::FogFactor(float depth) {
    if (!fog) return 1.0f;
    switch (fogMode) {
        case FogMode::Linear: {
            float span = fogEndDistance - fogStartDistance;
            // A zero span is a hard wall at the start distance, not a division by zero.
            if (span <= 0.0f) return depth < fogStartDistance ? 1.0f : 0.0f;
            // With start 0 and end 300, depth 75 keeps 225 / 300 = 0.75.
            return Mathf::Clamp01((fogEndDistance - depth) / span);
        }
        case FogMode::Exponential: return Mathf::Clamp01(std::exp(-fogDensity * depth));
        case FogMode::ExponentialSquared: {
            float d = fogDensity * depth;
            return Mathf::Clamp01(std::exp(-d * d));
        }
    }
    return 1.0f;
}

}  // namespace rl
