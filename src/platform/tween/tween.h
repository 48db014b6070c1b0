#pragma once
// Value tweens: a value (a float, a vector, a colour, a transform's scale or position)
// moves from where it is to an end value over time, eased, on scaled game time or on
// unscaled real time. Tweens advance once per frame after the timed routines, before
// LateUpdate (TweenModule). Handles are light values; once a tween has finished or been
// killed its handles do nothing.
#include <cstdint>
#include <functional>

#include "platform/core/color.h"
#include "platform/core/mathf.h"
#include "platform/tween/ease.h"

namespace rl {

class GameObject;
class Transform;
namespace tween_detail {
struct TweenCore;
}

enum class LoopType { Restart, Yoyo };

class Tween {
public:
    Tween() = default;

    Tween& SetEase(Ease ease);
    Tween& SetEase(std::string_view easeName) { return SetEase(EaseFromName(easeName)); }
    // Seconds before the tween starts; the start value is read when it starts.
    Tween& SetDelay(float seconds);
    // loops < 0 repeats until killed.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // True: real time, unaffected by the time scale (panels that work while paused).
    Tween& SetUpdate(bool unscaledTime);
    // What Tweens::Kill(target) matches.
    Tween& SetTarget(const void* target);
    // The tween dies (without completing) when this object is destroyed.
    Tween& SetLink(GameObject* object);
    Tween& OnComplete(std::function<void()> callback);
    Tween& OnUpdate(std::function<void()> callback);

    // Stops the tween; with complete, it first jumps to its end and runs OnComplete.
    void Kill(bool complete = false);
    void Complete() { Kill(true); }
    void Pause();
    void Play();

    bool IsActive() const;
    bool IsPlaying() const;
    // One loop, without the delay.
    float Duration() const;
    const void* target() const;
    explicit operator bool() const { return IsActive(); }

protected:
    friend class Sequence;
    friend class Tweens;
    explicit Tween(tween_detail::TweenCore* core);
    tween_detail::TweenCore* Live() const;
    tween_detail::TweenCore* core_ = nullptr;
    uint32_t serial_ = 0;
};

// Tweens placed on one timeline. The sequence owns the timing of what is put into it
// (their own delays become gaps; their time mode is the sequence's).
class Sequence : public Tween {
public:
    Sequence() = default;

    // After everything so far.
    Sequence& Append(Tween tween);
    // Together with the last appended, joined or inserted tween.
    Sequence& Join(Tween tween);
    // At an absolute time in the sequence.
    Sequence& Insert(float atTime, Tween tween);
    Sequence& AppendInterval(float seconds);
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float atTime, std::function<void()> callback);

    // The Tween settings again, returning the sequence so building can go on.
    Sequence& SetDelay(float s) { Tween::SetDelay(s); return *this; }
    Sequence& SetLoops(int loops, LoopType type = LoopType::Restart) { Tween::SetLoops(loops, type); return *this; }
    Sequence& SetUpdate(bool unscaledTime) { Tween::SetUpdate(unscaledTime); return *this; }
    Sequence& SetTarget(const void* t) { Tween::SetTarget(t); return *this; }
    Sequence& SetLink(GameObject* o) { Tween::SetLink(o); return *this; }
    Sequence& OnComplete(std::function<void()> f) { Tween::OnComplete(std::move(f)); return *this; }
    Sequence& OnUpdate(std::function<void()> f) { Tween::OnUpdate(std::move(f)); return *this; }

private:
    friend class Tweens;
    explicit Sequence(tween_detail::TweenCore* core) : Tween(core) {}
    Sequence& Place(float at, Tween& tween, bool moveEnd);
};

class Tweens {
public:
    // Generic tweens. The start value is read from the getter when the tween starts.
    static Tween Value(float from, float to, float duration, std::function<void(float)> setter);
    template <class T>
    static Tween To(std::function<T()> getter, std::function<void(T)> setter, T end, float duration);
    // The same with a target (for Kill) and a link (the tween dies with the object) set.
    template <class T>
    static Tween To(const void* target, GameObject* link, std::function<T()> getter, std::function<void(T)> setter,
                    T end, float duration) {
        return To<T>(std::move(getter), std::move(setter), end, duration).SetTarget(target).SetLink(link);
    }

    // Transform shortcuts: targeted at the transform and linked to its object.
    static Tween Scale(Transform* t, Vector3 end, float duration);
    static Tween Scale(Transform* t, float end, float duration) { return Scale(t, Vector3(end), duration); }
    static Tween ScaleX(Transform* t, float end, float duration);
    static Tween Move(Transform* t, Vector3 end, float duration);
    static Tween LocalMove(Transform* t, Vector3 end, float duration);
    // Euler angles, interpolated component by component from the current ones.
    static Tween Rotate(Transform* t, Vector3 endEuler, float duration);
    static Tween LocalRotate(Transform* t, Vector3 endEuler, float duration);

    // Punch: swings away by `punch` and back, settling on the start value.
    // vibrato: swings per second; elasticity 0..1: how far it swings past the start.
    static Tween Punch(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 punch,
                       float duration, int vibrato = 10, float elasticity = 1.0f);
    static Tween PunchScale(Transform* t, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1.0f);
    static Tween PunchPosition(Transform* t, Vector3 punch, float duration, int vibrato = 10,
                               float elasticity = 1.0f);
    // Shake: jumps between offsets up to `strength` per axis, ending on the start value.
    // vibrato: shakes per second; randomness 0..180 degrees away from a plain back-and-forth.
    static Tween Shake(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 strength,
                       float duration, int vibrato = 10, float randomness = 90.0f, bool fadeOut = true);
    static Tween ShakePosition(Transform* t, Vector3 strength, float duration, int vibrato = 10,
                               float randomness = 90.0f, bool fadeOut = true);
    static Tween ShakeScale(Transform* t, Vector3 strength, float duration, int vibrato = 10,
                            float randomness = 90.0f, bool fadeOut = true);

    static Sequence CreateSequence();

    // Kills every tween with this target (and every sequence holding one); with complete,
    // each first jumps to its end and runs its completion callbacks. Returns how many.
    static int Kill(const void* target, bool complete = false);
    static int KillAll(bool complete = false);
    static bool IsTweening(const void* target);
    // Running top-level tweens and sequences.
    static int ActiveCount();
};

}  // namespace rl
