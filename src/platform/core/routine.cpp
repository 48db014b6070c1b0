#include "platform/core/routine.h"

#include <exception>

#include "platform/core/log.h"
#include "platform/core/time.h"

namespace rl {

#if !defined(__SANITIZE_ADDRESS__)
namespace {
// Routine frames by size class (multiples of 64 bytes up to 4 KiB), each class a list of
// free blocks linked through their first bytes. Routines run on the main thread only.
constexpr std::size_t kFrameGrain = 64;
constexpr std::size_t kFrameClasses = 64;
struct FreeFrame {
    FreeFrame* next;
};
FreeFrame* g_freeFrames[kFrameClasses] = {};

std::size_t FrameClass(std::size_t size) { return (size + kFrameGrain - 1) / kFrameGrain; }
}  // namespace
#endif

void* Routine::promise_type::operator new(std::size_t size) {
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer watches each frame on its own.
    return ::operator new(size);
#else
    const std::size_t k = FrameClass(size);
    if (k >= kFrameClasses) return ::operator new(size);
    if (FreeFrame* f = g_freeFrames[k]) {
        g_freeFrames[k] = f->next;
        return f;
    }
    return ::operator new(k * kFrameGrain);
#endif
}

void Routine::promise_type::operator delete(void* block, std::size_t size) noexcept {
#if defined(__SANITIZE_ADDRESS__)
    ::operator delete(block);
    (void)size;
#else
    const std::size_t k = FrameClass(size);
    if (k >= kFrameClasses) {
        ::operator delete(block);
        return;
    }
    auto* f = static_cast<FreeFrame*>(block);
    f->next = g_freeFrames[k];
    g_freeFrames[k] = f;
#endif
}

void Routine::promise_type::unhandled_exception() {
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) {
        Log::Error(std::string("A routine stopped with an exception: ") + e.what());
    } catch (...) {
        Log::Error("A routine stopped with an unknown exception");
    }
}

std::suspend_always Routine::promise_type::await_transform(NextFrame) {
    wait = Wait::Frame;
    suspendFrame = Time::frameCount();
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitForSeconds w) {
    wait = Wait::Scaled;
    until = Time::time() + w.seconds;
    suspendFrame = Time::frameCount();
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitForSecondsRealtime w) {
    wait = Wait::Unscaled;
    until = Time::unscaledTime() + w.seconds;
    suspendFrame = Time::frameCount();
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitUntil w) {
    wait = Wait::Until;
    condition = std::move(w.condition);
    suspendFrame = Time::frameCount();
    return {};
}

namespace {
bool Ready(const Routine::promise_type& p) {
    using W = Routine::Wait;
    if (p.wait == W::None) return true;
    if (Time::frameCount() <= p.suspendFrame) return false;  // every wait lasts into the next frame
    switch (p.wait) {
        case W::Frame: return true;
        case W::Scaled: return Time::time() >= p.until;
        case W::Unscaled: return Time::unscaledTime() >= p.until;
        case W::Until: return !p.condition || p.condition();
        default: return false;
    }
}
}  // namespace

bool Routine::Advance(bool ignoreWaits) {
    if (!handle_) return false;
    bool force = ignoreWaits;  // stepping by hand skips exactly one wait
    for (;;) {
        Handle leaf = handle_;
        while (leaf.promise().child) leaf = leaf.promise().child;
        if (leaf.done()) {
            Handle parent = leaf.promise().parent;
            if (!parent) return false;  // the whole routine has ended
            // The child ended: its parent continues at once, in the same frame.
            parent.promise().child = {};
            parent.promise().wait = Wait::None;
            continue;
        }
        auto& p = leaf.promise();
        if (!force && !Ready(p)) return true;
        force = false;
        p.wait = Wait::None;
        p.condition = nullptr;
        leaf.resume();
    }
}

void Routine::RunToCompletion(int maxSteps) {
    for (int i = 0; i < maxSteps && Step(); ++i) {
    }
    if (!Done()) Log::Warning("A routine did not finish within its step limit");
}

}  // namespace rl
