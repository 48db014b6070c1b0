/*
 * Evaluates curves by finding the two keys around a time and blending them with the cubic Hermite
 * polynomials. The lookups are binary searches, so the keys must stay sorted by time; SetKeys
 * sorts and AddKey inserts in place to keep that true. SetKeys takes tangents as given, while
 * AddKey works them out.
 */
#include "platform/render/animation_curve.h"

#include <algorithm>

namespace rl {

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) { SetKeys(std::vector<Keyframe>(keys)); }

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
    // Stable, so keys at the same time keep the order they were given in.
    std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    keys_ = std::move(keys);
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return AnimationCurve{{t0, v0, slope, slope}, {t1, v1, slope, slope}};
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve{{t0, v0, 0.0f, 0.0f}, {t1, v1, 0.0f, 0.0f}};
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float v) {
    return AnimationCurve{{t0, v, 0.0f, 0.0f}, {t1, v, 0.0f, 0.0f}};
}

void AnimationCurve::SmoothTangent(size_t i) {
    const size_t n = keys_.size();
    if (n < 2) {
        keys_[i].inTangent = keys_[i].outTangent = 0.0f;
        return;
    }
    // At either end the missing neighbour is the key itself. For keys (0, 0), (1, 2), (3, 3) the
    // middle slope is 3 / 3 = 1.
    size_t a = i > 0 ? i - 1 : i, b = i + 1 < n ? i + 1 : i;
    float dt = keys_[b].time - keys_[a].time;
    float slope = dt > 0.0f ? (keys_[b].value - keys_[a].value) / dt : 0.0f;
    keys_[i].inTangent = keys_[i].outTangent = slope;
}

int AnimationCurve::AddKey(float time, float value) {
    auto it = std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    size_t i = static_cast<size_t>(it - keys_.begin());
    keys_.insert(it, Keyframe{time, value, 0.0f, 0.0f});
    SmoothTangent(i);
    if (i > 0) SmoothTangent(i - 1);
    if (i + 1 < keys_.size()) SmoothTangent(i + 1);
    return static_cast<int>(i);
}

float AnimationCurve::Evaluate(float t) const {
    if (keys_.empty()) return 0.0f;
    if (t <= keys_.front().time) return keys_.front().value;
    if (t >= keys_.back().time) return keys_.back().value;
    // The end checks above ensure that a later key exists and that one precedes it.
    auto it = std::upper_bound(keys_.begin(), keys_.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
    const Keyframe& k1 = *it;
    const Keyframe& k0 = *(it - 1);
    float dt = k1.time - k0.time;
    if (dt <= 0.0f) return k1.value;
    float s = (t - k0.time) / dt, s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    // Tangents are per unit of time, so dt scales them to the segment's 0..1 range.
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

}  // namespace rl
