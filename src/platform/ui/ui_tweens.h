#pragma once
// Tween shortcuts for UI objects. Each tween is targeted at the component it animates
// (Tweens::Kill(component) stops it) and linked to its object (it dies with it); a
// component destroyed on its own simply leaves its tweens with nothing to move.
#include "platform/core/color.h"
#include "platform/tween/tween.h"

namespace rl {

class RectTransform;
class CanvasGroup;
class Graphic;

class UiTweens {
public:
    static Tween AnchorPos(RectTransform* rt, Vector2 end, float duration);
    static Tween AnchorPosX(RectTransform* rt, float end, float duration);
    static Tween AnchorPosY(RectTransform* rt, float end, float duration);
    static Tween SizeDelta(RectTransform* rt, Vector2 end, float duration);
    static Tween PunchAnchorPos(RectTransform* rt, Vector2 punch, float duration, int vibrato = 10,
                                float elasticity = 1.0f);
    static Tween ShakeAnchorPos(RectTransform* rt, Vector2 strength, float duration, int vibrato = 10,
                                float randomness = 90.0f, bool fadeOut = true);
    // Canvas group alpha.
    static Tween Fade(CanvasGroup* group, float end, float duration);
    // A graphic's colour (alpha included), or only its alpha.
    static Tween ColorTo(Graphic* graphic, Color end, float duration);
    static Tween Fade(Graphic* graphic, float end, float duration);
};

}  // namespace rl
