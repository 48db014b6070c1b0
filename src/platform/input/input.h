#pragma once
// Touches, pointer, keys and axes for the current frame.
//
// Positions are in pixels with the origin at the bottom left of the screen. On desktop the
// left mouse button acts as the touch with finger id 0. A backend (SDL, or ScriptedInput in
// tests and headless runs) queues raw events; NewFrame turns them into this frame's state:
// a press and release inside one frame still shows as a press this frame and a release the next.
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/core/mathf.h"

namespace rl {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position{0.0f};
    Vector2 deltaPosition{0.0f};  // since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

enum class KeyCode {
    None = 0,
    Return, Space, LeftShift, RightShift, Escape, Backspace, Tab,
    LeftArrow, RightArrow, UpArrow, DownArrow,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count
};

enum class PointerEvent { Down, Move, Up, Cancel };

// One raw event as a backend queued it (recordings keep these).
struct InputEvent {
    enum class Kind : uint8_t { Key, MouseButton, MousePos, Pointer } kind = Kind::Key;
    bool down = false;
    int code = 0;  // key, button or finger id
    PointerEvent pointer = PointerEvent::Down;
    Vector2 pos{0.0f};
};

// Recording and replay hook into NewFrame here: a tap sees every event as it is applied and
// the controller axes of the frame, and a replay swaps the live events for its own.
class InputTap {
public:
    virtual ~InputTap() = default;
    // True to throw away the live events of this frame (a replay ignores the real devices).
    virtual bool DropLiveEvents() { return false; }
    // Queue this frame's own events (after the live ones were dropped, before any is applied).
    virtual void Inject() {}
    // The controller axes about to be used this frame; a replay may replace them.
    virtual void Axes(float& /*horizontal*/, float& /*vertical*/) {}
    virtual void Applied(const InputEvent& /*event*/) {}
};

class Input {
public:
    static constexpr int kMaxTouches = 16;

    // Touches of this frame, in the order they began.
    static int touchCount();
    static const Touch& GetTouch(int index);  // an out-of-range index gives an empty, ended touch
    // The primary pointer (mouse button 0 or a new touch) went down this frame.
    static bool GetPointerDown();

    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vector2 mousePosition();

    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool anyKey();
    static bool anyKeyDown();

    // "Horizontal" (left/right arrows, A/D, stick or d-pad) and "Vertical" (up/down, W/S).
    // GetAxis eases towards the raw value; an unknown name reads 0.
    static float GetAxis(std::string_view axisName);
    static float GetAxisRaw(std::string_view axisName);
    // Units per second the smoothed axis moves towards a pressed key / back to 0.
    static float axisSensitivity();
    static float axisGravity();
    static void SetAxisSmoothing(float sensitivity, float gravity);

    // Key names as in input scripts ("Return", "LeftArrow", "A", "F11"); None if unknown.
    static KeyCode KeyFromName(std::string_view name);
    static std::string_view KeyName(KeyCode key);

    // ---- feeding (backends, scripts, tests) ----
    static void QueueKey(KeyCode key, bool down);
    static void QueueMouseButton(int button, bool down);
    static void QueueMousePosition(const Vector2& pixels);
    static void QueuePointer(int fingerId, PointerEvent event, const Vector2& pixels);
    // A game controller's stick or d-pad, already past its dead zone, each in [-1, 1].
    static void SetControllerAxes(float horizontal, float vertical);
    // Whether the left mouse button also drives touch 0 (default true).
    static void SetMouseActsAsTouch(bool on);
    static bool IsPointerDown(int fingerId);
    // Turns the queued events into this frame's state; call once per frame before any reader.
    static void NewFrame(float unscaledDeltaTime);
    // Nothing held, nothing queued.
    static void Reset();
    // At most one tap; null removes it. Kept across Reset.
    static void SetTap(InputTap* tap);
};

}  // namespace rl
