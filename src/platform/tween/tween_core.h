#pragma once
// Internal to the tween library: the pooled state behind Tween handles.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/object.h"
#include "platform/tween/tween.h"

namespace rl::tween_detail {

enum class Kind { Value, Punch, Shake, Sequence, Callback };

struct TweenCore;

struct SeqChild {
    TweenCore* core;
    float start;
};

struct TweenCore {
    uint32_t serial = 1;  // bumped on reuse, so old handles go inert
    bool inUse = false;
    bool killed = false;
    bool started = false;
    bool completed = false;
    bool paused = false;
    bool unscaled = false;
    bool hasLink = false;
    TweenCore* parent = nullptr;  // the sequence that owns it

    Kind kind = Kind::Value;
    float duration = 0.0f;
    float delay = 0.0f;
    float delayLeft = 0.0f;
    float elapsed = 0.0f;  // past the delay, over all loops
    Ease ease = Ease::OutQuad;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    int loopIndex = 0;
    const void* target = nullptr;
    Ref<GameObject> link;
    std::function<void()> onComplete, onUpdate;

    // Value, Punch, Shake: the value as up to four floats.
    std::function<Vector4()> get;  // empty: `from` is fixed
    std::function<void(const Vector4&)> set;
    // The typed accessors the tween was made with. `get` and `set` reach them through the
    // core, so they hold one pointer and making a tween puts no function object on the heap.
    std::function<float()> getFloat;
    std::function<void(float)> setFloat;
    std::function<Vector2()> getVector2;
    std::function<void(Vector2)> setVector2;
    std::function<Vector3()> getVector3;
    std::function<void(Vector3)> setVector3;
    std::function<Color()> getColor;
    std::function<void(Color)> setColor;
    Vector4 from{0.0f}, to{0.0f};

    // Punch and Shake.
    Vector3 amount{0.0f};
    int vibrato = 10;
    float elasticity = 1.0f;
    float randomness = 90.0f;
    bool fadeOut = true;
    std::vector<Vector3> points;  // shake offsets, chosen at the start

    // Sequence.
    std::vector<SeqChild> children;
    float seqEnd = 0.0f;        // where Append places the next tween
    float lastPlaced = 0.0f;    // where Join places it
    std::function<void()> callback;  // Kind::Callback
};

TweenCore* Allocate(Kind kind);
// Takes a tween out of the running list (it now belongs to a sequence).
void Detach(TweenCore* core);
// Running top-level tweens (cores may be killed but not yet swept).
std::vector<TweenCore*>& Running();

// Reads start values and prepares shakes.
void StartCore(TweenCore* c);
// Length of all loops; infinity when it repeats forever.
float TotalDuration(const TweenCore* c);
// Shows the tween at `time` into it (past its delay); fires children's callbacks.
void Render(TweenCore* c, float time);
// Jumps to the end and runs the completion callbacks; then the tween is killed.
void CompleteCore(TweenCore* c);
bool LinkDead(const TweenCore* c);
bool Matches(const TweenCore* c, const void* target);

}  // namespace rl::tween_detail
