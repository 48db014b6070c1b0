#pragma once
// Keyframed float curves (Hermite segments), used for particle size and other
// values over a normalised time. Outside its keys a curve holds the end values.
#include <cstddef>
#include <initializer_list>
#include <vector>

namespace rl {

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    AnimationCurve(std::initializer_list<Keyframe> keys);

    // A straight line between two points.
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    // Flat at both ends, smooth in between.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float t0, float t1, float v);

    // Inserts a key in time order with smooth tangents (straight towards single
    // neighbours), and re-smooths its neighbours. Returns its index.
    int AddKey(float time, float value);
    float Evaluate(float t) const;
    int length() const { return static_cast<int>(keys_.size()); }
    const std::vector<Keyframe>& keys() const { return keys_; }
    void SetKeys(std::vector<Keyframe> keys);

private:
    void SmoothTangent(size_t i);
    std::vector<Keyframe> keys_;
};

}  // namespace rl
