#pragma once
// The address sanitizer's defaults for every program of ours that runs sanitized (the game
// and the test binary): include it in exactly one source file of each.
//
// The software GL driver's libraries reach their thread-local data through
// __tls_get_addr. Tracking that under the sanitizer's interceptor leaves a bogus block in
// the main thread's records now and then, and the leak checker at exit crashes reading it
// ("Tracer caught signal 11"). Static thread-locals, stacks, globals and the heap are still
// scanned; options given in ASAN_OPTIONS come after these and win.
// gcc says it builds with the sanitizer by a macro, clang by a feature test.
#if defined(__SANITIZE_ADDRESS__)
#define ROADLOOM_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ROADLOOM_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(ROADLOOM_ADDRESS_SANITIZER)
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
#endif
