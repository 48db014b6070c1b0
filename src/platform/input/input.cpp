/*
 * Collects raw device events in a fixed queue and turns them into one consistent picture of the
 * frame. The Queue functions only append; NewFrame retires the previous frame's edges, lets the
 * tap act, applies the queue in order, then rebuilds the touch list and eases the axes. The
 * readers just look at the result, so they give the same answer all frame long, except the raw
 * axes, which read the stick directly. Everything but the tap pointer lives in one State object
 * without locking, so feeding and reading belong on one thread.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <bitset>

namespace rl {

namespace {

constexpr int kKeyCount = static_cast<int>(KeyCode::Count);
constexpr int kMouseButtons = 3;
constexpr int kQueueSize = 256;

using QueuedEvent = InputEvent;
InputTap* g_tap = nullptr;

// The life of one finger. Down and up both arriving in frame 10 set began and endNextFrame; frame
// 11 shows it as ended, and NewFrame drops the record at the start of frame 12. Without the delay
// the touch would never be seen as begun.
struct PointerRecord {
    int id = 0;
    Vector2 pos{0.0f}, lastPos{0.0f};
    bool began = false, moved = false, ended = false, canceled = false;
    bool endNextFrame = false;  // went up in the frame it went down
    bool cancelNextFrame = false;
    // The same finger went down again in the frame it ended: a new touch next frame.
    bool downNextFrame = false, nextEnds = false;
    Vector2 nextPos{0.0f};
};

struct State {
    std::array<QueuedEvent, kQueueSize> queue;
    int queued = 0;

    // held is the level; down and up are edges that last one frame. releaseNext marks keys
    // released in the frame they were pressed, whose release is put off to the next NewFrame.
    std::bitset<kKeyCount> held, down, up, releaseNext;
    std::array<bool, kMouseButtons> mouseHeld{}, mouseDown{}, mouseUp{}, mouseReleaseNext{};
    Vector2 mousePos{0.0f};
    bool mouseActsAsTouch = true;

    std::array<PointerRecord, Input::kMaxTouches> pointers;
    int pointerCount = 0;
    std::array<Touch, Input::kMaxTouches> touches;
    int touchCount = 0;
    bool pointerDown = false;

    float stickX = 0.0f, stickY = 0.0f;
    float axisH = 0.0f, axisV = 0.0f;
    float sensitivity = 10.0f, gravity = 10.0f;
};

State& S() {
    static State s;
    return s;
}

// Indexed by the KeyCode value, so the order must match the enum exactly. A key added to the enum
// but not here would shift the later names or leave an empty one at the end.
constexpr std::string_view kKeyNames[kKeyCount] = {
    "None", "Return", "Space", "LeftShift", "RightShift", "Escape", "Backspace", "Tab",
    "LeftArrow", "RightArrow", "UpArrow", "DownArrow",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V",
    "W", "X", "Y", "Z",
    "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
};

// None is refused as well as Count and beyond, so a valid key is always a usable index into the
// bitsets.
bool ValidKey(KeyCode k) { return static_cast<int>(k) > 0 && static_cast<int>(k) < kKeyCount; }
size_t KeyIndex(KeyCode k) { return static_cast<size_t>(k); }

void Push(const QueuedEvent& e) {
    State& s = S();
    if (s.queued < kQueueSize) s.queue[static_cast<size_t>(s.queued++)] = e;
    // A full queue drops the rest of the frame's events rather than growing.
}

// The result points into the array that NewFrame compacts, so it must not be kept across frames.
PointerRecord* FindPointer(int id) {
    State& s = S();
    for (int i = 0; i < s.pointerCount; ++i)
        if (s.pointers[static_cast<size_t>(i)].id == id) return &s.pointers[static_cast<size_t>(i)];
    return nullptr;
}

// Moves one finger through its states. A finger that has already ended or been canceled this frame
// is left as it is, and a new press of it is parked in the next* fields until NewFrame starts it.
void ApplyPointer(int id, PointerEvent ev, const Vector2& pos) {
    State& s = S();
    PointerRecord* p = FindPointer(id);
    switch (ev) {
        case PointerEvent::Down:
            if (p && !p->ended && !p->canceled) {  // a repeated down: treat as a move
                p->pos = pos;
                p->moved = true;
                return;
            }
            if (p) {  // same id ended this frame; the new touch starts next frame
                p->downNextFrame = true;
                // Down, up and down again while waiting must leave the new touch held, so an
                // earlier parked release is forgotten.
                p->nextEnds = false;
                p->nextPos = pos;
                return;
            }
            // Touches that ended this frame still hold their slots. A finger refused here has no
            // record, so its later moves and its release are ignored too.
            if (s.pointerCount >= Input::kMaxTouches) return;
            p = &s.pointers[static_cast<size_t>(s.pointerCount++)];
            *p = PointerRecord{};
            p->id = id;
            p->pos = p->lastPos = pos;
            p->began = true;
            s.pointerDown = true;
            return;
        case PointerEvent::Move:
            // The restart has not begun yet, so moving only shifts where it will begin; the ended
            // touch keeps its final position.
            if (p && p->downNextFrame) p->nextPos = pos;
            if (!p || p->ended || p->canceled) return;
            p->pos = pos;
            p->moved = true;
            return;
        case PointerEvent::Up:
        case PointerEvent::Cancel:
            if (p && p->downNextFrame) {
                p->nextEnds = true;  // a whole tap within the frame: it still shows, for one frame
                p->nextPos = pos;
                return;
            }
            if (!p || p->ended || p->canceled) return;
            p->pos = pos;
            // A touch must show Began for a frame before it can show its end, so an end in the
            // first frame is deferred.
            if (p->began) {
                (ev == PointerEvent::Up ? p->endNextFrame : p->cancelNextFrame) = true;
            } else {
                (ev == PointerEvent::Up ? p->ended : p->canceled) = true;
            }
            return;
    }
}

// Moves the axis by a rate times dt. At the default rate of 10 and dt = 1/60 the step is about
// 0.167, so a held key takes six frames from 0 to 1. Reversing from -0.5 towards 1 restarts at 0
// and gives 0.167 on that same frame.
float SmoothTowards(float value, float target, float dt) {
    State& s = S();
    if (target != 0.0f && value != 0.0f && (value > 0.0f) != (target > 0.0f)) value = 0.0f;  // snap on reversal
    value = Mathf::MoveTowards(value, target, (target != 0.0f ? s.sensitivity : s.gravity) * dt);
    // Land exactly: steering code tests the axis against 0, and float steps leave crumbs.
    constexpr float kCrumb = 1e-4f;
    if (std::fabs(value - target) < kCrumb) value = target;
    return value;
}

// Opposite keys held together cancel to 0, and two keys for the same direction still count as 1.
float KeysAxis(KeyCode negA, KeyCode negB, KeyCode posA, KeyCode posB) {
    State& s = S();
    float v = 0.0f;
    if (s.held[KeyIndex(posA)] || s.held[KeyIndex(posB)]) v += 1.0f;
    if (s.held[KeyIndex(negA)] || s.held[KeyIndex(negB)]) v -= 1.0f;
    return v;
}

// Keys win over the stick. When opposite keys cancel out, the result is 0 and the stick value
// comes through.
float RawH() {
    float k = KeysAxis(KeyCode::LeftArrow, KeyCode::A, KeyCode::RightArrow, KeyCode::D);
    return k != 0.0f ? k : Mathf::Clamp(S().stickX, -1.0f, 1.0f);
}
float RawV() {
    float k = KeysAxis(KeyCode::DownArrow, KeyCode::S, KeyCode::UpArrow, KeyCode::W);
    return k != 0.0f ? k : Mathf::Clamp(S().stickY, -1.0f, 1.0f);
}

}  // namespace

int Input::touchCount() { return S().touchCount; }

// The reference is to a slot that the next NewFrame rewrites, so copy the touch to keep it. The
// fallback has finger id -1.
const Touch& Input::GetTouch(int index) {
    static const Touch none{-1, Vector2(0.0f), Vector2(0.0f), TouchPhase::Ended};
    State& s = S();
    if (index < 0 || index >= s.touchCount) return none;
    return s.touches[static_cast<size_t>(index)];
}

// The mouse button is tested separately, so a click counts even when the mouse does not act as a
// touch.
bool Input::GetPointerDown() { return S().pointerDown || GetMouseButtonDown(0); }

bool Input::GetMouseButton(int b) { return b >= 0 && b < kMouseButtons && S().mouseHeld[static_cast<size_t>(b)]; }
bool Input::GetMouseButtonDown(int b) { return b >= 0 && b < kMouseButtons && S().mouseDown[static_cast<size_t>(b)]; }
bool Input::GetMouseButtonUp(int b) { return b >= 0 && b < kMouseButtons && S().mouseUp[static_cast<size_t>(b)]; }
Vector2 Input::mousePosition() { return S().mousePos; }

bool Input::GetKey(KeyCode k) { return ValidKey(k) && S().held[KeyIndex(k)]; }
bool Input::GetKeyDown(KeyCode k) { return ValidKey(k) && S().down[KeyIndex(k)]; }
bool Input::GetKeyUp(KeyCode k) { return ValidKey(k) && S().up[KeyIndex(k)]; }
bool Input::anyKey() {
    State& s = S();
    return s.held.any() || s.mouseHeld[0] || s.mouseHeld[1] || s.mouseHeld[2];
}
bool Input::anyKeyDown() {
    State& s = S();
    return s.down.any() || s.mouseDown[0] || s.mouseDown[1] || s.mouseDown[2];
}

float Input::GetAxis(std::string_view name) {
    if (name == "Horizontal") return S().axisH;
    if (name == "Vertical") return S().axisV;
    return 0.0f;
}

float Input::GetAxisRaw(std::string_view name) {
    if (name == "Horizontal") return RawH();
    if (name == "Vertical") return RawV();
    return 0.0f;
}

float Input::axisSensitivity() { return S().sensitivity; }
float Input::axisGravity() { return S().gravity; }
void Input::SetAxisSmoothing(float sensitivity, float gravity) {
    State& s = S();
    // A zero or negative rate would leave the axis stuck or drive it away from its target, so such
    // values, NaN and infinity fall back to 10.
    s.sensitivity = sensitivity > 0.0f && std::isfinite(sensitivity) ? sensitivity : 10.0f;
    s.gravity = gravity > 0.0f && std::isfinite(gravity) ? gravity : 10.0f;
}

KeyCode Input::KeyFromName(std::string_view name) {
    for (int i = 1; i < kKeyCount; ++i)
        if (kKeyNames[i] == name) return static_cast<KeyCode>(i);
    return KeyCode::None;
}

std::string_view Input::KeyName(KeyCode key) { return ValidKey(key) ? kKeyNames[static_cast<int>(key)] : "None"; }

void Input::QueueKey(KeyCode key, bool down) {
    // NewFrame uses the code as an index without checking it, so bad keys must be stopped here.
    if (!ValidKey(key)) return;
    QueuedEvent e{QueuedEvent::Kind::Key};
    e.code = static_cast<int>(key);
    e.down = down;
    Push(e);
}

void Input::QueueMouseButton(int button, bool down) {
    // Checked here for the same reason as keys: the code later indexes the button arrays directly.
    if (button < 0 || button >= kMouseButtons) return;
    QueuedEvent e{QueuedEvent::Kind::MouseButton};
    e.code = button;
    e.down = down;
    Push(e);
}

void Input::QueueMousePosition(const Vector2& pixels) {
    QueuedEvent e{QueuedEvent::Kind::MousePos};
    e.pos = pixels;
    Push(e);
}

void Input::QueuePointer(int fingerId, PointerEvent event, const Vector2& pixels) {
    QueuedEvent e{QueuedEvent::Kind::Pointer};
    e.code = fingerId;
    e.pointer = event;
    e.pos = pixels;
    Push(e);
}

// The stick is a level, not a queued event: the value stays in force until it is set again or
// Reset clears it.
void Input::SetControllerAxes(float horizontal, float vertical) {
    S().stickX = std::isfinite(horizontal) ? horizontal : 0.0f;
    S().stickY = std::isfinite(vertical) ? vertical : 0.0f;
}

void Input::SetMouseActsAsTouch(bool on) { S().mouseActsAsTouch = on; }

// Turns false as soon as the release has been applied, even while the touch still shows Began and
// its end waits for the next frame. A restart that is still parked also reads false.
bool Input::IsPointerDown(int fingerId) {
    PointerRecord* p = FindPointer(fingerId);
    return p && !p->ended && !p->canceled && !p->endNextFrame && !p->cancelNextFrame;
}

void Input::NewFrame(float dt) {
    State& s = S();
    // Last frame's edges end; presses released within their own frame release now.
    s.down.reset();
    // The deferred releases must become up edges and leave held before releaseNext is cleared, or
    // the key would stay down for good.
    s.up = s.releaseNext;
    s.held &= ~s.releaseNext;
    s.releaseNext.reset();
    for (int b = 0; b < kMouseButtons; ++b) {
        size_t i = static_cast<size_t>(b);
        s.mouseDown[i] = false;
        s.mouseUp[i] = s.mouseReleaseNext[i];
        if (s.mouseReleaseNext[i]) s.mouseHeld[i] = false;
        s.mouseReleaseNext[i] = false;
    }
    s.pointerDown = false;
    // Touches that ended last frame leave; the rest carry on.
    int w = 0;
    // Compacts the array in place. The write index never passes the read index, so no unread
    // record is overwritten and the remaining touches keep their order.
    for (int i = 0; i < s.pointerCount; ++i) {
        PointerRecord p = s.pointers[static_cast<size_t>(i)];
        if (p.ended || p.canceled) {
            if (!p.downNextFrame) continue;
            // A parked press becomes a fresh touch in the same slot. If its release also came last
            // frame, endNextFrame lets it show Began now and Ended on the next frame.
            PointerRecord next{};
            next.id = p.id;
            next.pos = next.lastPos = p.nextPos;
            next.began = true;
            next.endNextFrame = p.nextEnds;
            s.pointers[static_cast<size_t>(w++)] = next;
            s.pointerDown = true;
            continue;
        }
        // Taken before this frame's events apply, so the delta built below covers just this
        // frame's movement.
        p.lastPos = p.pos;
        p.began = p.moved = false;
        if (p.endNextFrame) p.ended = true;
        if (p.cancelNextFrame) p.canceled = true;
        p.endNextFrame = p.cancelNextFrame = false;
        s.pointers[static_cast<size_t>(w++)] = p;
    }
    s.pointerCount = w;

    // Live events must go before Inject queues its own, or those would be thrown away too. Axes
    // gets the stored stick values by reference, so what it writes stays in force and feeds the
    // axis code below.
    if (g_tap) {
        if (g_tap->DropLiveEvents()) s.queued = 0;
        g_tap->Inject();
        g_tap->Axes(s.stickX, s.stickY);
    }
    for (int q = 0; q < s.queued; ++q) {
        const QueuedEvent& e = s.queue[static_cast<size_t>(q)];
        if (g_tap) g_tap->Applied(e);
        switch (e.kind) {
            case QueuedEvent::Kind::Key: {
                size_t k = static_cast<size_t>(e.code);
                if (e.down) {
                    // Key repeat sends further downs for a held key; they must not raise a new
                    // down edge. Clearing releaseNext means down, up, down within one frame leaves
                    // the key held.
                    if (!s.held[k]) s.down[k] = true;
                    s.held[k] = true;
                    s.releaseNext[k] = false;
                } else if (s.held[k]) {
                    // Pressed in this frame, so held stays true until the next NewFrame and the
                    // press is visible to readers.
                    if (s.down[k]) s.releaseNext[k] = true;
                    else {
                        s.held[k] = false;
                        s.up[k] = true;
                    }
                }
                break;
            }
            case QueuedEvent::Kind::MouseButton: {
                size_t b = static_cast<size_t>(e.code);
                if (e.down) {
                    if (!s.mouseHeld[b]) s.mouseDown[b] = true;
                    s.mouseHeld[b] = true;
                } else if (s.mouseHeld[b]) {
                    if (s.mouseDown[b]) s.mouseReleaseNext[b] = true;
                    else {
                        s.mouseHeld[b] = false;
                        s.mouseUp[b] = true;
                    }
                }
                // The touch takes the last known mouse position, so a backend should queue the
                // position before the button.
                if (b == 0 && s.mouseActsAsTouch)
                    ApplyPointer(0, e.down ? PointerEvent::Down : PointerEvent::Up, s.mousePos);
                break;
            }
            case QueuedEvent::Kind::MousePos:
                s.mousePos = e.pos;
                if (s.mouseActsAsTouch && s.mouseHeld[0]) ApplyPointer(0, PointerEvent::Move, e.pos);
                break;
            case QueuedEvent::Kind::Pointer: ApplyPointer(e.code, e.pointer, e.pos); break;
        }
    }
    s.queued = 0;

    s.touchCount = 0;
    for (int i = 0; i < s.pointerCount; ++i) {
        const PointerRecord& p = s.pointers[static_cast<size_t>(i)];
        Touch& t = s.touches[static_cast<size_t>(s.touchCount++)];
        t.fingerId = p.id;
        t.position = p.pos;
        // A new touch has no earlier position to compare with. Began is tested first, so it also
        // hides a deferred end, and a finger that moved away and back within the frame counts as
        // Stationary.
        t.deltaPosition = p.began ? Vector2(0.0f) : p.pos - p.lastPos;
        if (p.began) t.phase = TouchPhase::Began;
        else if (p.canceled) t.phase = TouchPhase::Canceled;
        else if (p.ended) t.phase = TouchPhase::Ended;
        else if (p.moved && t.deltaPosition != Vector2(0.0f)) t.phase = TouchPhase::Moved;
        else t.phase = TouchPhase::Stationary;
    }

    // Written as a negated test so that NaN fails it as well; a bad dt freezes the easing instead
    // of spoiling the axis.
    if (!(dt >= 0.0f) || !std::isfinite(dt)) dt = 0.0f;
    float rawH = RawH(), rawV = RawV();
    // The raw value does not tell its source, so the keys are asked again. A stick at 0.4 reads
    // 0.4 at once, but after it is let go the raw value is 0 and the axis eases back at the
    // gravity rate.
    bool keysH = KeysAxis(KeyCode::LeftArrow, KeyCode::A, KeyCode::RightArrow, KeyCode::D) != 0.0f;
    bool keysV = KeysAxis(KeyCode::DownArrow, KeyCode::S, KeyCode::UpArrow, KeyCode::W) != 0.0f;
    // Keys ease in and out; an analogue stick is already smooth and reads as is.
    s.axisH = (!keysH && rawH != 0.0f) ? rawH : SmoothTowards(s.axisH, rawH, dt);
    s.axisV = (!keysV && rawV != 0.0f) ? rawV : SmoothTowards(s.axisV, rawV, dt);
}

void Input::SetTap(InputTap* tap) { g_tap = tap; }

// The smoothing rates survive as settings; the rest returns to its defaults, including the mouse
// acting as a touch and the stick at 0.
void Input::Reset() {
    State& s = S();
    float sens = s.sensitivity, grav = s.gravity;
    s = State{};
    s.sensitivity = sens;
    s.gravity = grav;
}

}  // namespace rl
