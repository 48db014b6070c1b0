/*
 * Declares the key structs and a class that owns its key lists, kept private because Evaluate
 * depends on their order, while mode is public and read afresh on each evaluation.
 */
#pragma once
// Colour over a normalised time: colour keys and alpha keys blended separately.
#include <vector>

#include "platform/core/color.h"

namespace rl {

struct GradientColorKey {
    // Its alpha has no effect on Evaluate.
    Color color;
    float time = 0.0f;
};

struct GradientAlphaKey {
    float alpha = 1.0f;
    float time = 0.0f;
};

enum class GradientMode { Blend, Fixed };

class Gradient {
public:
    Gradient();  // opaque white throughout
    Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
    void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
    // Times before the first key or after the last give that key's value.
    Color Evaluate(float t) const;
    const std::vector<GradientColorKey>& colorKeys() const { return colorKeys_; }
    const std::vector<GradientAlphaKey>& alphaKeys() const { return alphaKeys_; }
    GradientMode mode = GradientMode::Blend;

private:
    std::vector<GradientColorKey> colorKeys_;
    std::vector<GradientAlphaKey> alphaKeys_;
};

}  // namespace rl
