#pragma once
// Timed routines: C++20 coroutines that resume at frame boundaries.
//
//   Routine Blink(Ref<GameObject> go) {
//       for (int i = 0; i < 3; ++i) { go->SetActive(!go->activeSelf()); co_await WaitForSeconds{0.2f}; }
//   }
//   StartCoroutine(Blink(target));
//
// A routine runs at once up to its first wait. Every wait lasts at least until the
// next frame. Scaled waits stop while the time scale is 0; realtime waits do not.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

namespace rl {

struct NextFrame {};
struct WaitForSeconds { float seconds; };
struct WaitForSecondsRealtime { float seconds; };
struct WaitUntil { std::function<bool()> condition; };

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    enum class Wait : uint8_t { None, Frame, Scaled, Unscaled, Child, Until };

    struct promise_type {
        Wait wait = Wait::None;
        float until = 0.0f;
        int suspendFrame = -1;
        Handle child{};
        Handle parent{};
        std::function<bool()> condition;

        // Frames come from a pool of blocks that are kept once made: starting a routine in a
        // steady-state frame (a score pop-up) then takes nothing from the heap.
        static void* operator new(std::size_t size);
        static void operator delete(void* block, std::size_t size) noexcept;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        std::suspend_always await_transform(NextFrame);
        std::suspend_always await_transform(WaitForSeconds w);
        std::suspend_always await_transform(WaitForSecondsRealtime w);
        std::suspend_always await_transform(WaitUntil w);
        // Awaiting another routine runs it to its end, then continues here.
        auto await_transform(Routine&& r) {
            struct Awaiter {
                Routine child;
                bool await_ready() const noexcept { return !child.handle_ || child.handle_.done(); }
                void await_suspend(Handle parent) noexcept {
                    child.handle_.promise().parent = parent;
                    parent.promise().child = child.handle_;
                    parent.promise().wait = Wait::Child;
                }
                void await_resume() const noexcept {}
            };
            return Awaiter{std::move(r)};
        }
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Destroy(); }

    bool Valid() const { return static_cast<bool>(handle_); }
    bool Done() const { return !handle_ || handle_.done(); }

    // Resumes the routine if what it waits for has come; returns false once it has ended.
    bool Advance() { return Advance(false); }
    // Steps by hand: resumes once, whatever it waits for. Returns false once it has ended.
    bool Step() { return Advance(true); }
    // Runs the routine to its end now, ignoring its waits.
    void RunToCompletion(int maxSteps = 1000000);

private:
    explicit Routine(Handle h) : handle_(h) {}
    bool Advance(bool ignoreWaits);
    void Destroy() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_{};
};

// Identifies a started routine so it can be stopped.
struct RoutineHandle {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
};

}  // namespace rl
