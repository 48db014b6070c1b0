/*
 * Builds, configures and kills tweens. A builder takes a core from the shared pool, fills in its
 * timing and accessors and returns a light handle; the core is already in the running list, so the
 * module's next step plays it without a start call. Handle methods first check that the core still
 * belongs to them. A sequence takes fresh tweens out of the running list and plays them itself as
 * children, so it has to be filled before its first step. A kill marks the core, after a jump to
 * the end if asked, and the module's sweep recycles it later.
 */
#include "platform/tween/tween.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/tween/tween_core.h"

namespace rl {

using namespace tween_detail;

namespace {

// Negative, infinite and NaN lengths all become 0 (NaN fails the d > 0 test). A zero-length tween
// then shows its end value on its first step.
float SafeDuration(float d) { return (d > 0.0f && std::isfinite(d)) ? d : 0.0f; }

// Every value type travels as a Vector4 with its unused lanes at zero, so a single interpolation
// in Render serves floats, vectors and colours alike.
template <class T> Vector4 Pack(const T& v);
template <> Vector4 Pack(const float& v) { return {v, 0, 0, 0}; }
template <> Vector4 Pack(const Vector2& v) { return {v.x, v.y, 0, 0}; }
template <> Vector4 Pack(const Vector3& v) { return {v.x, v.y, v.z, 0}; }
template <> Vector4 Pack(const Color& v) { return {v.r, v.g, v.b, v.a}; }

template <class T> T Unpack(const Vector4& v);
template <> float Unpack(const Vector4& v) { return v.x; }
template <> Vector2 Unpack(const Vector4& v) { return {v.x, v.y}; }
template <> Vector3 Unpack(const Vector4& v) { return {v.x, v.y, v.z}; }
template <> Color Unpack(const Vector4& v) { return {v.x, v.y, v.z, v.w}; }

// A tween on a transform is aimed at it and dies with its object.
Tween OnTransform(Tween t, Transform* tr) { return t.SetTarget(tr).SetLink(tr->gameObject()); }

// Has to run before OnTransform, which dereferences the transform to find its object. On false the
// builders return an empty handle, whose methods do nothing, so call chains on it still work.
bool CheckTransform(Transform* t, const char* what) {
    if (t) return true;
    Log::Warning(std::string(what) + " tween on a missing transform ignored");
    return false;
}

}  // namespace

// ---- Tween handle ----

Tween::Tween(TweenCore* core) : core_(core), serial_(core ? core->serial : 0) {}

// Cores are pooled and reused, so the pointer alone proves nothing. Recycling clears inUse and
// raises the serial: a handle made at serial 4 stops matching once its core moves on to 5. A
// killed core that has not been swept yet still counts as live here, which is why callers test
// killed themselves.
TweenCore* Tween::Live() const { return (core_ && core_->inUse && core_->serial == serial_) ? core_ : nullptr; }

Tween& Tween::SetEase(Ease ease) {
    if (TweenCore* c = Live()) c->ease = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    // The delay is fixed once playing begins. It is also closed to a sequence's children, because
    // Place has already turned their delay into a gap on the timeline.
    if (TweenCore* c = Live(); c && !c->started && !c->parent) {
        c->delay = SafeDuration(seconds);
        c->delayLeft = c->delay;
    }
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (TweenCore* c = Live(); c && !c->parent) {
        // Any negative count is stored as -1 for endless and 0 is raised to 1, so -5 gives -1 and
        // 0 plays once. Children are refused above because the sequence's end was computed from
        // their loop count when they were placed.
        c->loops = loops < 0 ? -1 : std::max(1, loops);
        c->loopType = type;
    }
    return *this;
}

Tween& Tween::SetUpdate(bool unscaledTime) {
    if (TweenCore* c = Live()) c->unscaled = unscaledTime;
    return *this;
}

Tween& Tween::SetTarget(const void* target) {
    if (TweenCore* c = Live()) c->target = target;
    return *this;
}

Tween& Tween::SetLink(GameObject* object) {
    if (TweenCore* c = Live()) {
        // Remembered apart from the reference, so that LinkDead can tell an object that was
        // destroyed from a link that was never set. Passing null removes the link.
        c->hasLink = object != nullptr;
        c->link = object;
    }
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (TweenCore* c = Live()) c->onComplete = std::move(callback);
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> callback) {
    if (TweenCore* c = Live()) c->onUpdate = std::move(callback);
    return *this;
}

void Tween::Kill(bool complete) {
    TweenCore* c = Live();
    // Without complete only the flag is set. The core stays in the running list until the next
    // sweep, so a callback may kill tweens while the step is walking that list by index.
    if (!c || c->killed) return;
    if (complete) CompleteCore(c);
    else c->killed = true;
}

void Tween::Pause() {
    if (TweenCore* c = Live()) c->paused = true;
}

void Tween::Play() {
    if (TweenCore* c = Live()) c->paused = false;
}

bool Tween::IsActive() const {
    // A child is active only while every sequence around it is, so the walk goes up through the
    // parents. A stale handle skips the loop and is caught by the last line.
    for (const TweenCore* c = Live(); c; c = c->parent)
        if (c->killed || LinkDead(c)) return false;
    return Live() != nullptr;
}

bool Tween::IsPlaying() const {
    if (!IsActive()) return false;
    // Pausing a sequence sets the flag on the sequence alone, so its children find out by looking
    // upwards.
    for (const TweenCore* c = Live(); c; c = c->parent)
        if (c->paused) return false;
    return true;
}

float Tween::Duration() const {
    const TweenCore* c = Live();
    if (!c) return 0.0f;
    // A sequence's duration is copied from seqEnd when it starts; until then the length built so
    // far is read from seqEnd directly.
    return c->kind == Kind::Sequence && !c->started ? c->seqEnd : c->duration;
}

const void* Tween::target() const {
    const TweenCore* c = Live();
    return c ? c->target : nullptr;
}

// ---- Sequence ----

Sequence& Sequence::Place(float at, Tween& tween, bool moveEnd) {
    TweenCore* s = Live();
    TweenCore* c = tween.Live();
    if (!s || !c) {
        Log::Warning("Sequence: a missing or finished tween was not added");
        return *this;
    }
    // A tween has at most one parent and must not have played yet, since its elapsed time would
    // not fit the timeline. The sequence itself is closed once started, because its children are
    // sorted and its duration is fixed at that moment.
    if (s->started || c == s || c->parent || c->started || c->killed) {
        Log::Warning("Sequence: only a fresh tween can be added, and only before the sequence starts");
        return *this;
    }
    // An endless child has infinite length, which would push seqEnd to infinity and leave no place
    // for the next Append.
    if (c->loops < 0) {
        Log::Warning("Sequence: an endless tween plays once inside a sequence");
        c->loops = 1;
    }
    // Without this the module would go on stepping the tween by itself while the sequence renders
    // it too.
    Detach(c);
    c->parent = s;
    at = std::max(0.0f, std::isfinite(at) ? at : 0.0f);
    // Placed at 1 with a delay of 0.5 and a length of 2, a tween starts at 1.5 and moves the end
    // to at least 3.5. The delay is then cleared so that it isn't counted twice.
    const float start = at + c->delay;  // its own delay becomes a gap on the timeline
    c->delay = c->delayLeft = 0.0f;
    s->children.push_back({c, start});
    // Holds the requested time without the delay, so a Join after the example above lands at 1,
    // not at 1.5.
    s->lastPlaced = at;
    (void)moveEnd;
    // The end never moves back: a short tween inserted early leaves it where it was.
    s->seqEnd = std::max(s->seqEnd, start + TotalDuration(c));
    return *this;
}

Sequence& Sequence::Append(Tween tween) {
    TweenCore* s = Live();
    return s ? Place(s->seqEnd, tween, true) : *this;
}

Sequence& Sequence::Join(Tween tween) {
    TweenCore* s = Live();
    return s ? Place(s->lastPlaced, tween, true) : *this;
}

Sequence& Sequence::Insert(float atTime, Tween tween) { return Place(atTime, tween, true); }

Sequence& Sequence::AppendInterval(float seconds) {
    // Moves only the end. A Join after the interval still goes to where the last tween was placed.
    if (TweenCore* s = Live(); s && !s->started) s->seqEnd += SafeDuration(seconds);
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
    TweenCore* s = Live();
    if (!s || s->started) return *this;
    const float d = SafeDuration(seconds);
    // Children, end and last placed time shift together, so spacing stays the same and later
    // Append and Join calls still line up.
    for (SeqChild& ch : s->children) ch.start += d;
    s->seqEnd += d;
    s->lastPlaced += d;
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    TweenCore* s = Live();
    return s ? InsertCallback(s->seqEnd, std::move(callback)) : *this;
}

Sequence& Sequence::InsertCallback(float atTime, std::function<void()> callback) {
    if (!Live()) return *this;
    // A callback is a zero-length child. Placed like any tween, it is finished, and so fired, as
    // soon as the timeline reaches its time.
    TweenCore* c = Allocate(Kind::Callback);
    c->callback = std::move(callback);
    Tween t(c);
    return Place(atTime, t, true);
}

// ---- Builders ----

Tween Tweens::Value(float from, float to, float duration, std::function<void(float)> setter) {
    if (!setter) return Tween();
    TweenCore* c = Allocate(Kind::Value);
    c->duration = SafeDuration(duration);
    c->from = Pack(from);
    c->to = Pack(to);
    c->setFloat = std::move(setter);
    // No getter is bound, so StartCore leaves the fixed start value alone. Capturing the core's
    // address works because pooled cores never move.
    c->set = [c](const Vector4& v) { c->setFloat(v.x); };
    return Tween(c);
}

namespace {
// Map a value type to the matching accessor field of the core, so that Bind can be written once
// for all four types.
template <class T> std::function<T()>& TypedGet(TweenCore* c);
template <class T> std::function<void(T)>& TypedSet(TweenCore* c);
template <> std::function<float()>& TypedGet<float>(TweenCore* c) { return c->getFloat; }
template <> std::function<void(float)>& TypedSet<float>(TweenCore* c) { return c->setFloat; }
template <> std::function<Vector2()>& TypedGet<Vector2>(TweenCore* c) { return c->getVector2; }
template <> std::function<void(Vector2)>& TypedSet<Vector2>(TweenCore* c) { return c->setVector2; }
template <> std::function<Vector3()>& TypedGet<Vector3>(TweenCore* c) { return c->getVector3; }
template <> std::function<void(Vector3)>& TypedSet<Vector3>(TweenCore* c) { return c->setVector3; }
template <> std::function<Color()>& TypedGet<Color>(TweenCore* c) { return c->getColor; }
template <> std::function<void(Color)>& TypedSet<Color>(TweenCore* c) { return c->setColor; }

// Keeps the typed accessors in the core and points the packed ones at them.
template <class T>
void Bind(TweenCore* c, std::function<T()> getter, std::function<void(T)> setter) {
    TypedGet<T>(c) = std::move(getter);
    TypedSet<T>(c) = std::move(setter);
    // These lambdas capture just the core pointer and look the typed accessor up at call time, so
    // the typed fields must stay filled for as long as the tween runs.
    c->get = [c] { return Pack<T>(TypedGet<T>(c)()); };
    c->set = [c](const Vector4& v) { TypedSet<T>(c)(Unpack<T>(v)); };
}
}  // namespace

template <class T>
Tween Tweens::To(std::function<T()> getter, std::function<void(T)> setter, T end, float duration) {
    if (!getter || !setter) {
        Log::Warning("Tween without a getter or setter ignored");
        return Tween();
    }
    TweenCore* c = Allocate(Kind::Value);
    c->duration = SafeDuration(duration);
    // The start value isn't read here but in StartCore, after the delay or when a sequence reaches
    // the tween.
    c->to = Pack(end);
    Bind<T>(c, std::move(getter), std::move(setter));
    return Tween(c);
}

template Tween Tweens::To<float>(std::function<float()>, std::function<void(float)>, float, float);
template Tween Tweens::To<Vector2>(std::function<Vector2()>, std::function<void(Vector2)>, Vector2, float);
template Tween Tweens::To<Vector3>(std::function<Vector3()>, std::function<void(Vector3)>, Vector3, float);
template Tween Tweens::To<Color>(std::function<Color()>, std::function<void(Color)>, Color, float);

Tween Tweens::Scale(Transform* t, Vector3 end, float duration) {
    if (!CheckTransform(t, "Scale")) return Tween();
    // The lambdas hold a raw transform pointer. The link set by OnTransform protects it: the step,
    // the sequence and the completion path each check the link before they start or render a
    // tween.
    return OnTransform(To<Vector3>([t] { return t->localScale(); }, [t](Vector3 v) { t->SetLocalScale(v); }, end,
                                   duration),
                       t);
}

Tween Tweens::ScaleX(Transform* t, float end, float duration) {
    if (!CheckTransform(t, "ScaleX")) return Tween();
    return OnTransform(To<float>([t] { return t->localScale().x; },
                                 [t](float x) {
                                     // The scale is read again on each step, so changes made to y
                                     // and z by other code, or by another tween, are kept.
                                     Vector3 s = t->localScale();
                                     s.x = x;
                                     t->SetLocalScale(s);
                                 },
                                 end, duration),
                       t);
}

Tween Tweens::Move(Transform* t, Vector3 end, float duration) {
    if (!CheckTransform(t, "Move")) return Tween();
    return OnTransform(To<Vector3>([t] { return t->position(); }, [t](Vector3 v) { t->SetPosition(v); }, end, duration),
                       t);
}

Tween Tweens::LocalMove(Transform* t, Vector3 end, float duration) {
    if (!CheckTransform(t, "LocalMove")) return Tween();
    return OnTransform(
        To<Vector3>([t] { return t->localPosition(); }, [t](Vector3 v) { t->SetLocalPosition(v); }, end, duration), t);
}

Tween Tweens::Rotate(Transform* t, Vector3 endEuler, float duration) {
    if (!CheckTransform(t, "Rotate")) return Tween();
    // The angles are plain numbers here, so going from 350 to 10 turns back through 340 degrees
    // instead of forward through 20.
    return OnTransform(
        To<Vector3>([t] { return t->eulerAngles(); }, [t](Vector3 v) { t->SetEulerAngles(v); }, endEuler, duration), t);
}

Tween Tweens::LocalRotate(Transform* t, Vector3 endEuler, float duration) {
    if (!CheckTransform(t, "LocalRotate")) return Tween();
    return OnTransform(To<Vector3>([t] { return t->localEulerAngles(); },
                                   [t](Vector3 v) { t->SetLocalEulerAngles(v); }, endEuler, duration),
                       t);
}

Tween Tweens::Punch(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 punch,
                    float duration, int vibrato, float elasticity) {
    if (!getter || !setter) return Tween();
    TweenCore* c = Allocate(Kind::Punch);
    c->duration = SafeDuration(duration);
    c->amount = punch;
    // At least 1, so that the swing count is never zero or negative. Elasticity is held to 0..1:
    // at 0 the backward swings vanish, at 1 they are as strong as the forward ones.
    c->vibrato = std::max(1, vibrato);
    c->elasticity = std::clamp(elasticity, 0.0f, 1.0f);
    Bind<Vector3>(c, std::move(getter), std::move(setter));
    return Tween(c);
}

Tween Tweens::PunchScale(Transform* t, Vector3 punch, float duration, int vibrato, float elasticity) {
    if (!CheckTransform(t, "PunchScale")) return Tween();
    return OnTransform(Punch([t] { return t->localScale(); }, [t](Vector3 v) { t->SetLocalScale(v); }, punch,
                             duration, vibrato, elasticity),
                       t);
}

Tween Tweens::PunchPosition(Transform* t, Vector3 punch, float duration, int vibrato, float elasticity) {
    if (!CheckTransform(t, "PunchPosition")) return Tween();
    return OnTransform(Punch([t] { return t->localPosition(); }, [t](Vector3 v) { t->SetLocalPosition(v); }, punch,
                             duration, vibrato, elasticity),
                       t);
}

Tween Tweens::Shake(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 strength,
                    float duration, int vibrato, float randomness, bool fadeOut) {
    if (!getter || !setter) return Tween();
    TweenCore* c = Allocate(Kind::Shake);
    c->duration = SafeDuration(duration);
    c->amount = strength;
    c->vibrato = std::max(1, vibrato);
    // 0 gives a strict back-and-forth and 180 fully random offsets; StartCore turns this into a
    // mixing weight of 0 to 1.
    c->randomness = std::clamp(randomness, 0.0f, 180.0f);
    c->fadeOut = fadeOut;
    Bind<Vector3>(c, std::move(getter), std::move(setter));
    return Tween(c);
}

Tween Tweens::ShakePosition(Transform* t, Vector3 strength, float duration, int vibrato, float randomness,
                            bool fadeOut) {
    if (!CheckTransform(t, "ShakePosition")) return Tween();
    return OnTransform(Shake([t] { return t->localPosition(); }, [t](Vector3 v) { t->SetLocalPosition(v); }, strength,
                             duration, vibrato, randomness, fadeOut),
                       t);
}

Tween Tweens::ShakeScale(Transform* t, Vector3 strength, float duration, int vibrato, float randomness,
                         bool fadeOut) {
    if (!CheckTransform(t, "ShakeScale")) return Tween();
    return OnTransform(Shake([t] { return t->localScale(); }, [t](Vector3 v) { t->SetLocalScale(v); }, strength,
                             duration, vibrato, randomness, fadeOut),
                       t);
}

Sequence Tweens::CreateSequence() { return Sequence(Allocate(Kind::Sequence)); }

int Tweens::Kill(const void* target, bool complete) {
    if (!target) return 0;
    int n = 0;
    auto& running = Running();
    // Indexed: completion callbacks may start new tweens (which this call leaves alone).
    const size_t count = running.size();
    // Children aren't in this list. A sequence that holds a match is killed as a whole and counted
    // once. Killed entries stay in place, so the index remains right.
    for (size_t i = 0; i < count; ++i) {
        TweenCore* c = running[i];
        if (c->killed || !Matches(c, target)) continue;
        ++n;
        if (complete) CompleteCore(c);
        else c->killed = true;
    }
    return n;
}

int Tweens::KillAll(bool complete) {
    int n = 0;
    auto& running = Running();
    const size_t count = running.size();
    for (size_t i = 0; i < count; ++i) {
        TweenCore* c = running[i];
        if (c->killed) continue;
        ++n;
        if (complete) CompleteCore(c);
        else c->killed = true;
    }
    return n;
}

bool Tweens::IsTweening(const void* target) {
    // Tweens that are killed or whose object is gone may still sit in the list until the next
    // sweep, so they are filtered out here.
    for (TweenCore* c : Running())
        if (!c->killed && !LinkDead(c) && Matches(c, target)) return true;
    return false;
}

int Tweens::ActiveCount() {
    int n = 0;
    for (TweenCore* c : Running())
        if (!c->killed && !LinkDead(c)) ++n;
    return n;
}

}  // namespace rl
