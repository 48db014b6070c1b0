#pragma once
// Easing curves for tweens: t in 0..1 -> progress, 0 at the start and 1 at the end
// (Back and Elastic overshoot on the way).
#include <string_view>

namespace rl {

enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};
constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

float EvaluateEase(Ease ease, float t);
// "OutBack", "outback", "InOutQuad"...; an unknown name logs a warning and gives Linear.
Ease EaseFromName(std::string_view name);
const char* EaseName(Ease ease);

}  // namespace rl
