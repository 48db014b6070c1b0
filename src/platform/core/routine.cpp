#include "platform/core/routine.h"

#include <exception>

#include "platform/core/log.h"
#include "platform/core/time.h"

namespace rl {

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
