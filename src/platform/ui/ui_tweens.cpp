/*
 * Animates UI components by reading and writing them through their own getters and setters. The
 * plain tweens hand a getter and a setter to Make, which wraps both around a Ref and starts
 * Tweens::To. The punch and shake tweens hold the Ref themselves, because they go through
 * Tweens::Punch and Tweens::Shake and work on a Vector3. A null component gives a default Tween on
 * every path.
 */
#include "platform/ui/ui_tweens.h"

#include "platform/ui/canvas_group.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace rl {

namespace {

// V is deduced from the end value alone, so what the getter returns must convert to it: a Vector2
// for a position, a float for a single axis.
template <class T, class V, class Get, class Set>
Tween Make(T* target, V end, float duration, Get get, Set set) {
    if (!target) return Tween();
    Ref<T> ref(target);
    // The lambdas hold a Ref and not the raw pointer, since the tween can outlive the component.
    // Once that is gone, the getter yields V{} and the setter does nothing.
    return Tweens::To<V>(
        target, target->gameObject(), [ref, get]() -> V { return ref ? get(*ref.get()) : V{}; },
        [ref, set](V v) {
            if (T* t = ref.get()) set(*t, v);
        },
        end, duration);
}

}  // namespace

Tween UiTweens::AnchorPos(RectTransform* rt, Vector2 end, float duration) {
    return Make(rt, end, duration, [](RectTransform& r) { return r.anchoredPosition(); },
                [](RectTransform& r, Vector2 v) { r.SetAnchoredPosition(v); });
}

Tween UiTweens::AnchorPosX(RectTransform* rt, float end, float duration) {
    // The setter reads y afresh at each step, so an AnchorPosY tween can run on the same component
    // at the same time. With y at 40, an x of 12 writes {12, 40}.
    return Make(rt, end, duration, [](RectTransform& r) { return r.anchoredPosition().x; },
                [](RectTransform& r, float x) { r.SetAnchoredPosition({x, r.anchoredPosition().y}); });
}

Tween UiTweens::AnchorPosY(RectTransform* rt, float end, float duration) {
    return Make(rt, end, duration, [](RectTransform& r) { return r.anchoredPosition().y; },
                [](RectTransform& r, float y) { r.SetAnchoredPosition({r.anchoredPosition().x, y}); });
}

Tween UiTweens::SizeDelta(RectTransform* rt, Vector2 end, float duration) {
    return Make(rt, end, duration, [](RectTransform& r) { return r.sizeDelta(); },
                [](RectTransform& r, Vector2 v) { r.SetSizeDelta(v); });
}

// The position is widened with z = 0 on the way in and z is dropped on the way out. Target and
// link are set by hand here; Make passes both to Tweens::To instead.
Tween UiTweens::PunchAnchorPos(RectTransform* rt, Vector2 punch, float duration, int vibrato, float elasticity) {
    if (!rt) return Tween();
    Ref<RectTransform> ref(rt);
    return Tweens::Punch([ref] { return ref ? Vector3(ref->anchoredPosition(), 0.0f) : Vector3(0.0f); },
                         [ref](Vector3 v) {
                             if (RectTransform* r = ref.get()) r->SetAnchoredPosition({v.x, v.y});
                         },
                         Vector3(punch, 0.0f), duration, vibrato, elasticity)
        .SetTarget(rt)
        .SetLink(rt->gameObject());
}

Tween UiTweens::ShakeAnchorPos(RectTransform* rt, Vector2 strength, float duration, int vibrato, float randomness,
                               bool fadeOut) {
    if (!rt) return Tween();
    Ref<RectTransform> ref(rt);
    return Tweens::Shake([ref] { return ref ? Vector3(ref->anchoredPosition(), 0.0f) : Vector3(0.0f); },
                         [ref](Vector3 v) {
                             if (RectTransform* r = ref.get()) r->SetAnchoredPosition({v.x, v.y});
                         },
                         Vector3(strength, 0.0f), duration, vibrato, randomness, fadeOut)
        .SetTarget(rt)
        .SetLink(rt->gameObject());
}

Tween UiTweens::Fade(CanvasGroup* group, float end, float duration) {
    return Make(group, end, duration, [](CanvasGroup& g) { return g.alpha(); },
                [](CanvasGroup& g, float a) { g.SetAlpha(a); });
}

Tween UiTweens::ColorTo(Graphic* graphic, Color end, float duration) {
    return Make(graphic, end, duration, [](Graphic& g) { return g.color(); },
                [](Graphic& g, Color c) { g.SetColor(c); });
}

Tween UiTweens::Fade(Graphic* graphic, float end, float duration) {
    // Alpha goes into the colour the graphic has at that moment, so red, green and blue set
    // elsewhere during the fade are kept. ColorTo writes alpha too, so the two would compete if
    // run together.
    return Make(graphic, end, duration, [](Graphic& g) { return g.color().a; },
                [](Graphic& g, float a) { g.SetColor(g.color().WithAlpha(a)); });
}

}  // namespace rl
