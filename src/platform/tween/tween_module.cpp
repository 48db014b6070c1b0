// The tween pool and the per-frame step.
#include "platform/tween/tween_module.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/device/backends.h"
#include "platform/tween/tween_core.h"

namespace rl {
namespace tween_detail {
namespace {

constexpr float kPi = 3.14159265358979f;

// Owns every core through `all`, which never shrinks; the other two lists only borrow. Separate
// allocations keep addresses fixed while the vector grows, which handles and accessor lambdas
// depend on. A sequence's children are in neither borrowed list and are reached through their
// parent.
struct Pool {
    std::vector<std::unique_ptr<TweenCore>> all;
    std::vector<TweenCore*> free;
    std::vector<TweenCore*> running;
    int lastFrame = -1;
};

Pool& P() {
    // Never deleted, so handles used during static destruction still find their cores in memory.
    static Pool* p = new Pool();
    return *p;
}

void Recycle(TweenCore* c) {
    // Children go first, as nothing else refers to them once the parent's list is cleared.
    for (SeqChild& ch : c->children) Recycle(ch.core);
    // Has to outlive the reset below, which would put the serial back to 1 and let old handles
    // match again.
    const uint32_t serial = c->serial + 1;
    std::vector<Vector3> points = std::move(c->points);
    std::vector<SeqChild> children = std::move(c->children);
    points.clear();
    children.clear();
    // Drop the callbacks now: they may hold handles to objects of a scene that is going.
    *c = TweenCore{};
    c->serial = serial;
    c->points = std::move(points);  // keep the storage for the next user
    c->children = std::move(children);
    P().free.push_back(c);
}

// Compacts the list in place and keeps its order. It shifts entries, so it must not run while
// another loop is walking the list by index.
void Sweep() {
    auto& running = P().running;
    size_t keep = 0;
    for (size_t i = 0; i < running.size(); ++i) {
        if (running[i]->killed) Recycle(running[i]);
        else running[keep++] = running[i];
    }
    running.resize(keep);
}

// A sine of half-waves under a falling line. With vibrato 10 and a duration of 0.5 there are 5
// half-waves: t = 0.1 gives 0.9, and t = 0.3 gives -0.7, or -0.35 at elasticity 0.5. The factor 1
// - t brings the end back to the start value.
float PunchCurve(const TweenCore* c, float t) {
    const float swings = std::max(1.0f, std::round(static_cast<float>(c->vibrato) * c->duration));
    float s = std::sin(kPi * swings * t) * (1.0f - t);
    if (s < 0.0f) s *= c->elasticity;
    return s;
}

Vector3 ShakeOffset(const TweenCore* c, float t) {
    const size_t n = c->points.size();
    if (n == 0) return Vector3(0.0f);
    // Straight lines from the start through every shake point and back to the start.
    const float segs = static_cast<float>(n + 1);
    const float pos = t * segs;
    // With 3 points there are 4 segments: t = 0.625 gives position 2.5, halfway between the second
    // and third point. At t = 1 the position is 4, and the cap keeps it in the last segment, whose
    // far end is zero.
    const int seg = std::min(static_cast<int>(pos), static_cast<int>(n));
    const float f = pos - static_cast<float>(seg);
    const Vector3 a = seg == 0 ? Vector3(0.0f) : c->points[seg - 1];
    const Vector3 b = seg >= static_cast<int>(n) ? Vector3(0.0f) : c->points[seg];
    return a + (b - a) * f;
}

// Lets children finish again in the next round, nested ones too. `started` stays set, so start
// values and shake points from the first round are reused.
void ResetForLoop(TweenCore* c) {
    for (SeqChild& ch : c->children) {
        ch.core->completed = false;
        ch.core->loopIndex = 0;
        ResetForLoop(ch.core);
    }
}

void FinishChild(TweenCore* ch, float total) {
    // Marked first so that later frames, which still see the child past its end, don't fire its
    // callbacks again.
    ch->completed = true;
    Render(ch, total);
    if (ch->kind == Kind::Callback && ch->callback) ch->callback();
    if (ch->onUpdate) ch->onUpdate();
    if (ch->onComplete) ch->onComplete();
}

void RenderSequence(TweenCore* c, float time) {
    const float d = c->duration;
    const float total = TotalDuration(c);
    int loop = 0;
    float local = time;
    // At the very end the last round is shown in full. With a duration of 2 and 3 loops, time 4.5
    // is round 2 at 0.5, while time 6 is round 2 at 2, not round 3 at 0.
    if (time >= total) {
        loop = c->loops < 0 ? c->loopIndex : std::max(1, c->loops) - 1;
        local = d;
    } else if (d > 0.0f) {
        loop = static_cast<int>(std::floor(time / d));
        local = time - static_cast<float>(loop) * d;
    }
    // A long frame can jump over whole rounds. Each one is played out in turn, so that every
    // callback in it still fires once per round.
    while (c->loopIndex < loop) {
        // Finish what is left of this round before starting the next from the top.
        for (SeqChild& ch : c->children) {
            TweenCore* k = ch.core;
            if (k->killed || k->completed) continue;
            if (LinkDead(k)) {
                k->killed = true;
                continue;
            }
            if (!k->started) StartCore(k);
            FinishChild(k, TotalDuration(k));
        }
        ResetForLoop(c);
        ++c->loopIndex;
    }
    for (SeqChild& ch : c->children) {
        TweenCore* k = ch.core;
        if (k->killed) continue;
        if (LinkDead(k)) {
            k->killed = true;
            continue;
        }
        const float lt = local - ch.start;
        // Not reached yet, so the child is left untouched and its start value unread.
        if (lt < 0.0f) continue;
        // Starting a child only now lets it begin from the value an earlier child has just left.
        // It must also come before TotalDuration, since a nested sequence gets its duration when
        // it starts.
        if (!k->started) StartCore(k);
        const float kt = TotalDuration(k);
        if (lt >= kt) {
            if (!k->completed) FinishChild(k, kt);
        } else {
            k->completed = false;
            Render(k, lt);
            if (k->onUpdate) k->onUpdate();
        }
    }
}

}  // namespace

std::vector<TweenCore*>& Running() { return P().running; }

TweenCore* Allocate(Kind kind) {
    Pool& p = P();
    TweenCore* c;
    if (!p.free.empty()) {
        c = p.free.back();
        p.free.pop_back();
    } else {
        p.all.push_back(std::make_unique<TweenCore>());
        c = p.all.back().get();
    }
    // The core is in the running list from here on, so a new tween plays by itself unless a
    // sequence detaches it.
    c->inUse = true;
    c->kind = kind;
    c->ease = kind == Kind::Value ? Ease::OutQuad : Ease::Linear;
    p.running.push_back(c);
    return c;
}

void Detach(TweenCore* c) { std::erase(P().running, c); }

bool LinkDead(const TweenCore* c) { return c->hasLink && !c->link; }

bool Matches(const TweenCore* c, const void* target) {
    // Tweens without a target hold null, so a null search would otherwise match all of them.
    if (!target) return false;
    if (c->target == target) return true;
    for (const SeqChild& ch : c->children)
        if (Matches(ch.core, target)) return true;
    return false;
}

float TotalDuration(const TweenCore* c) {
    // Infinity keeps the `elapsed >= total` test from ever ending an endless tween.
    if (c->loops < 0) return std::numeric_limits<float>::infinity();
    return c->duration * static_cast<float>(std::max(1, c->loops));
}

void StartCore(TweenCore* c) {
    c->started = true;
    switch (c->kind) {
        case Kind::Value:
            if (c->get) c->from = c->get();
            break;
        case Kind::Punch:
            if (c->get) c->from = c->get();
            break;
        case Kind::Shake: {
            if (c->get) c->from = c->get();
            // One point per shake: vibrato 10 over 0.3 seconds gives 3, and a very short shake
            // still gets 1.
            const int n = std::max(1, static_cast<int>(std::lround(static_cast<float>(c->vibrato) * c->duration)));
            const float mix = std::clamp(c->randomness, 0.0f, 180.0f) / 180.0f;
            c->points.clear();
            for (int k = 0; k < n; ++k) {
                const float sign = (k % 2 == 0) ? 1.0f : -1.0f;
                Vector3 dir(sign);
                if (mix > 0.0f)
                    for (int i = 0; i < 3; ++i) dir[i] = sign + (Random::Range(-1.0f, 1.0f) - sign) * mix;
                // With 3 points the strengths are 1, 2/3 and 1/3.
                const float fade = c->fadeOut ? 1.0f - static_cast<float>(k) / static_cast<float>(n) : 1.0f;
                c->points.push_back(c->amount * dir * fade);
            }
            break;
        }
        case Kind::Sequence: {
            // Stable insertion sort (no scratch allocation): later starts draw over earlier ones.
            auto& ch = c->children;
            // The strict comparison leaves equal starts in the order they were added, so callbacks
            // placed at the same time fire in that order.
            for (size_t i = 1; i < ch.size(); ++i)
                for (size_t j = i; j > 0 && ch[j - 1].start > ch[j].start; --j) std::swap(ch[j - 1], ch[j]);
            c->duration = c->seqEnd;
            break;
        }
        case Kind::Callback:
            break;
    }
}

void Render(TweenCore* c, float time) {
    if (c->kind == Kind::Sequence) {
        RenderSequence(c, time);
        return;
    }
    if (c->kind == Kind::Callback || !c->set) return;
    const float d = c->duration;
    const float total = TotalDuration(c);
    float frac = 1.0f;
    int loop = 0;
    // A finished tween, or one of zero length, shows the full fraction of its last round, and no
    // division by the duration takes place.
    if (time >= total) {
        loop = c->loops < 0 ? static_cast<int>(std::floor(time / std::max(d, 1e-6f))) - 1 : std::max(1, c->loops) - 1;
    } else if (d > 0.0f) {
        loop = static_cast<int>(std::floor(time / d));
        frac = time / d - static_cast<float>(loop);
    }
    // Odd rounds run backwards: in round 1 a fraction of 0.25 becomes 0.75. A two-loop yoyo
    // therefore ends on its start value.
    if (c->loopType == LoopType::Yoyo && (loop % 2) == 1) frac = 1.0f - frac;
    const float e = EvaluateEase(c->ease, frac);
    switch (c->kind) {
        case Kind::Value: c->set(c->from + (c->to - c->from) * e); break;
        case Kind::Punch: c->set(c->from + Vector4(c->amount * PunchCurve(c, e), 0.0f)); break;
        case Kind::Shake: c->set(c->from + Vector4(ShakeOffset(c, e), 0.0f)); break;
        default: break;
    }
}

void CompleteCore(TweenCore* c) {
    if (c->killed) return;
    // The setter would write to a destroyed object, so the tween ends without a last render or
    // callbacks.
    if (LinkDead(c)) {
        c->killed = true;
        return;
    }
    // A tween completed during its delay has not read its start value yet, and a sequence has no
    // duration until it starts.
    if (!c->started) StartCore(c);
    float total = TotalDuration(c);
    if (!std::isfinite(total))  // endless: stop at the end of the current round
        total = c->duration > 0.0f ? (std::floor(c->elapsed / c->duration) + 1.0f) * c->duration : 0.0f;
    c->completed = true;
    c->elapsed = total;
    Render(c, total);
    c->killed = true;  // before the callback: it may start new tweens on the same target
    if (c->onUpdate) c->onUpdate();
    if (c->onComplete) c->onComplete();
}

}  // namespace tween_detail

using namespace tween_detail;

TweenModule* TweenModule::Instance() {
    static TweenModule* m = new TweenModule();
    return m;
}

void TweenModule::AfterRoutines() {
    Pool& p = P();
    // More than one module instance may be registered (the app's and a test's): step once.
    if (p.lastFrame == Time::frameCount()) return;
    p.lastFrame = Time::frameCount();
    Advance(Time::deltaTime(), Time::unscaledDeltaTime());
}

// Steps top-level cores only; sequences pass the time on to their children through Render. Killed
// entries are skipped and then removed in one go after the loop.
void TweenModule::Advance(float scaledDt, float unscaledDt) {
    auto& running = P().running;
    // Tweens created by callbacks during this step start moving next frame.
    const size_t count = running.size();
    for (size_t i = 0; i < count; ++i) {
        TweenCore* c = running[i];
        if (c->killed || c->paused) continue;
        if (LinkDead(c)) {
            c->killed = true;
            continue;
        }
        float dt = c->unscaled ? unscaledDt : scaledDt;
        // Written as a negation so that NaN, which fails every comparison, also becomes 0.
        if (!(dt >= 0.0f)) dt = 0.0f;
        if (c->delayLeft > 0.0f) {
            c->delayLeft -= dt;
            if (c->delayLeft > 0.0f) continue;
            // Time left over after the delay counts towards the tween: with 0.1 to wait and a step
            // of 0.25, it begins 0.15 in.
            dt = -c->delayLeft;
            c->delayLeft = 0.0f;
        }
        if (!c->started) StartCore(c);
        c->elapsed += dt;
        if (c->elapsed >= TotalDuration(c)) {
            CompleteCore(c);
        } else {
            tween_detail::Render(c, c->elapsed);
            if (c->onUpdate) c->onUpdate();
        }
    }
    Sweep();
}

void TweenModule::SceneUnloaded() {
    Pool& p = P();
    for (TweenCore* c : p.running)
        if (!c->hasLink || LinkDead(c)) c->killed = true;
    Sweep();
    // Lets AfterRoutines step again even if the frame count has not changed since the last step.
    p.lastFrame = -1;
}

void TweenModule::Shutdown() {
    // Recycling drops the callbacks and whatever they captured, without running them. The cores
    // themselves stay in the pool, so old handles can still be asked and simply report inactive.
    for (TweenCore* c : P().running) c->killed = true;
    Sweep();
}

namespace {
std::unique_ptr<EngineModule> CreateTweenModule(const AppOptions&, std::string&) {
    return std::make_unique<TweenModule>();
}
}  // namespace

RL_REGISTER_BACKEND(30, "tweens", CreateTweenModule);

}  // namespace rl
