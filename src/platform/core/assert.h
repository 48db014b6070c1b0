#pragma once
// Programmer errors: a null where the wiring guarantees an object, an index past the end.
// RL_ASSERT(condition, why) stops the program with the condition, the reason and where it
// failed, in debug and sanitizer builds; in release builds it compiles to nothing and its
// condition is not evaluated. A reference a scene may leave empty on purpose is not a
// programmer error: that stays a quiet `if (T* x = ref.get())` skip, so the code says which
// is which. Define RL_ASSERTS to 0 or 1 to choose by hand.
#include <cstdio>
#include <cstdlib>

#ifndef RL_ASSERTS
#if !defined(NDEBUG) || defined(ROADLOOM_SANITIZED) || defined(__SANITIZE_ADDRESS__)
#define RL_ASSERTS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define RL_ASSERTS 1
#endif
#endif
#endif
#ifndef RL_ASSERTS
#define RL_ASSERTS 0
#endif

namespace rl {

[[noreturn]] inline void AssertFailed(const char* condition, const char* why, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", file, line, condition, why);
    std::fflush(stderr);
    std::abort();
}

}  // namespace rl

#if RL_ASSERTS
#define RL_ASSERT(condition, why) \
    ((condition) ? static_cast<void>(0) : ::rl::AssertFailed(#condition, why, __FILE__, __LINE__))
#else
// Type-checked, never evaluated.
#define RL_ASSERT(condition, why) static_cast<void>(sizeof(static_cast<bool>(condition)) + sizeof(why))
#endif
