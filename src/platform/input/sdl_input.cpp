/*
 * Turns SDL events into calls on Input and, once a frame, hands over what has gathered. OnEvent
 * runs for each SDL event between frames: it maps keys and pad buttons to KeyCode, converts
 * positions to bottom-left pixels and queues the result, while stick values wait in their Pad.
 * BeginFrame then sets the combined stick axes, lets the script queue its events, and starts the
 * new frame last. CreateInput picks the module at start-up: SdlInput with an optional script, or
 * the script alone when headless.
 */
#include "platform/input/sdl_input.h"

#include <SDL.h>

#include <array>
#include <cmath>

#include "platform/core/app.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/device/backends.h"
#include "platform/device/sdl_events.h"
#include "platform/input/input.h"
#include "platform/input/scripted_input.h"

namespace rl {

namespace {

constexpr float kStickDeadZone = 0.2f;

// The three ranges are mapped by offset, so KeyCode must keep A to Z, Alpha0 to Alpha9 and F1 to
// F12 consecutive and in order. For example SDLK_c is SDLK_a + 2 and becomes KeyCode::A + 2. A key
// with no match gives KeyCode::None.
KeyCode FromSdl(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
    switch (k) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return KeyCode::Return;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return KeyCode::Escape;  // the phone's back button
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        default: return KeyCode::None;
    }
}

// Pad buttons become ordinary keys, so game code that reads the keyboard needs no separate path
// for them. B, Back and Start all give Escape.
KeyCode FromPad(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: return KeyCode::Return;
        case SDL_CONTROLLER_BUTTON_B: return KeyCode::Escape;
        case SDL_CONTROLLER_BUTTON_BACK: return KeyCode::Escape;
        case SDL_CONTROLLER_BUTTON_START: return KeyCode::Escape;
        case SDL_CONTROLLER_BUTTON_X: return KeyCode::Space;
        case SDL_CONTROLLER_BUTTON_Y: return KeyCode::LeftShift;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return KeyCode::LeftArrow;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return KeyCode::RightArrow;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return KeyCode::UpArrow;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return KeyCode::DownArrow;
        default: return KeyCode::None;
    }
}

// Sint16 reaches -32768, which divided by 32767 falls just below -1, hence the clamp. A raw value
// of 16384 is about 0.5 and comes out as (0.5 - 0.2) / 0.8 = 0.375; 32767 comes out as 1.
float DeadZone(Sint16 raw) {
    float v = std::max(-1.0f, float(raw) / 32767.0f);
    if (std::fabs(v) < kStickDeadZone) return 0.0f;
    // Rescale past the dead zone so the stick still reaches full deflection smoothly.
    return (v - std::copysign(kStickDeadZone, v)) / (1.0f - kStickDeadZone);
}

}  // namespace

struct SdlInput::Impl {
    std::unique_ptr<ScriptedInput> script;
    struct Pad {
        SDL_GameController* controller = nullptr;
        SDL_JoystickID id = -1;
        float x = 0.0f, y = 0.0f;
    };
    // A null controller marks a free slot. With all four taken, OpenPad falls out of its loop and
    // a further controller is ignored.
    std::array<Pad, 4> pads{};
    struct Finger {
        SDL_FingerID sdl = 0;
        int id = -1;
    };
    // Links SDL's finger ids, which can be any 64-bit value, to the small ids Input uses. An id of
    // -1 marks a free slot, whatever sdl holds.
    std::array<Finger, Input::kMaxTouches> fingers{};

    // Window points to screen pixels, origin bottom left.
    Vector2 ToPixels(Uint32 windowId, int x, int y) const {
        // Starting from the screen size gives a scale of 1 if the window id is unknown. Otherwise
        // a 400x300 window on an 800x600 screen scales by 2, so (100, 50) from the top left
        // becomes (200, 500) from the bottom left.
        int w = Screen::width(), h = Screen::height();
        if (SDL_Window* win = SDL_GetWindowFromID(windowId)) SDL_GetWindowSize(win, &w, &h);
        float sx = w > 0 ? float(Screen::width()) / float(w) : 1.0f;
        float sy = h > 0 ? float(Screen::height()) / float(h) : 1.0f;
        return Vector2(float(x) * sx, float(Screen::height()) - float(y) * sy);
    }
    // SDL gives finger positions as fractions of the window with y downwards, so y is flipped
    // before scaling: (0.25, 0.25) on 800x600 is pixel (200, 450).
    Vector2 FingerPixels(float nx, float ny) const {
        return Vector2(nx * float(Screen::width()), (1.0f - ny) * float(Screen::height()));
    }

    // Returns the id already linked to this finger. With create set, an unknown finger gets a new
    // link; without it, or with no id left, the result is -1 and the caller drops the event.
    int FingerFor(SDL_FingerID f, bool create) {
        for (auto& e : fingers)
            if (e.id >= 0 && e.sdl == f) return e.id;
        if (!create) return -1;
        // The lowest id not in use, as phones number their fingers.
        for (int id = 0; id < Input::kMaxTouches; ++id) {
            // Ids that Input reports as down are passed over even if no slot here holds them,
            // since a script can press pointers too and two sources must not share one.
            bool used = Input::IsPointerDown(id);
            for (auto& e : fingers) used |= e.id == id;
            if (used) continue;
            for (auto& e : fingers)
                if (e.id < 0) {
                    e.sdl = f;
                    e.id = id;
                    return id;
                }
            return -1;
        }
        return -1;
    }
    void ReleaseFinger(SDL_FingerID f) {
        for (auto& e : fingers)
            if (e.id >= 0 && e.sdl == f) e.id = -1;
    }

    void OpenPad(int deviceIndex) {
        if (!SDL_IsGameController(deviceIndex)) return;
        for (auto& p : pads) {
            if (p.controller) {
                if (SDL_JoystickGetDeviceInstanceID(deviceIndex) == p.id) return;
                continue;
            }
            p.controller = SDL_GameControllerOpen(deviceIndex);
            if (!p.controller) {
                Log::Warning(std::string("Input: cannot open game controller: ") + SDL_GetError());
                return;
            }
            p.id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(p.controller));
            Log::Info(std::string("Input: game controller connected: ") + (SDL_GameControllerName(p.controller) ? SDL_GameControllerName(p.controller) : "?"));
            return;
        }
    }
    // The slot is reset whole, which also zeroes x and y. Otherwise a stick held over at the
    // moment of unplugging would keep steering in BeginFrame.
    void ClosePad(SDL_JoystickID id) {
        for (auto& p : pads)
            if (p.controller && p.id == id) {
                SDL_GameControllerClose(p.controller);
                p = Pad{};
            }
    }
    Pad* FindPad(SDL_JoystickID id) {
        for (auto& p : pads)
            if (p.controller && p.id == id) return &p;
        return nullptr;
    }

    void OnEvent(const SDL_Event& e) {
        switch (e.type) {
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // SDL sends further key-down events while a key is held; just the real press and
                // release are passed on.
                if (e.key.repeat) break;
                Input::QueueKey(FromSdl(e.key.keysym.sym), e.type == SDL_KEYDOWN);
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // already seen as a finger
                Input::QueueMousePosition(ToPixels(e.motion.windowID, e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
                      : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
                if (b < 0) break;
                // The position goes first so that the click is queued after the place where it
                // happened, even if no motion event came before it.
                Input::QueueMousePosition(ToPixels(e.button.windowID, e.button.x, e.button.y));
                Input::QueueMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
                break;
            }
            case SDL_FINGERDOWN: {
                if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // already seen as the mouse
                // If no id is free the whole touch is ignored, as its later motion and up events
                // find no link either.
                int id = FingerFor(e.tfinger.fingerId, true);
                if (id >= 0) Input::QueuePointer(id, PointerEvent::Down, FingerPixels(e.tfinger.x, e.tfinger.y));
                break;
            }
            case SDL_FINGERMOTION: {
                if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // already seen as the mouse
                int id = FingerFor(e.tfinger.fingerId, false);
                if (id >= 0) Input::QueuePointer(id, PointerEvent::Move, FingerPixels(e.tfinger.x, e.tfinger.y));
                break;
            }
            case SDL_FINGERUP: {
                if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // already seen as the mouse
                int id = FingerFor(e.tfinger.fingerId, false);
                if (id >= 0) Input::QueuePointer(id, PointerEvent::Up, FingerPixels(e.tfinger.x, e.tfinger.y));
                // The link is dropped after the lookup above. The other way round FingerFor would
                // return -1 and the pointer's Up would not be queued.
                ReleaseFinger(e.tfinger.fingerId);
                break;
            }
            // In SDL's added event, which is a device index; in the removed event below it is an
            // instance id. That is why OpenPad translates the index and ClosePad compares ids
            // directly.
            case SDL_CONTROLLERDEVICEADDED: OpenPad(e.cdevice.which); break;
            case SDL_CONTROLLERDEVICEREMOVED: ClosePad(e.cdevice.which); break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                Input::QueueKey(FromPad(e.cbutton.button), e.type == SDL_CONTROLLERBUTTONDOWN);
                break;
            case SDL_CONTROLLERAXISMOTION:
                if (Pad* p = FindPad(e.caxis.which)) {
                    if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) p->x = DeadZone(e.caxis.value);
                    else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) p->y = -DeadZone(e.caxis.value);  // up is positive
                }
                break;
            default: break;
        }
    }
};

SdlInput::SdlInput(std::unique_ptr<ScriptedInput> script) : impl_(std::make_unique<Impl>()) {
    impl_->script = std::move(script);
    // Failure here costs just the controllers, so it is logged and the other devices carry on.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log::Warning(std::string("Input: game controllers unavailable: ") + SDL_GetError());
    Input::Reset();
    SdlEvents::AddListener(this, [this](const SDL_Event& e) { impl_->OnEvent(e); });
}

// The listener captures this and uses impl_, so it must go before either is torn down. Controllers
// are closed before their SDL subsystem is shut down.
SdlInput::~SdlInput() {
    SdlEvents::RemoveListener(this);
    for (auto& p : impl_->pads)
        if (p.controller) SDL_GameControllerClose(p.controller);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    Input::Reset();
}

void SdlInput::BeginFrame() {
    // Each axis takes the strongest deflection among the pads, so x and y may come from different
    // ones. With x at 0.3 on one pad and -0.7 on another, -0.7 wins; on a tie the earlier slot is
    // kept.
    float x = 0.0f, y = 0.0f;
    for (auto& p : impl_->pads) {
        if (std::fabs(p.x) > std::fabs(x)) x = p.x;
        if (std::fabs(p.y) > std::fabs(y)) y = p.y;
    }
    Input::SetControllerAxes(x, y);
    // Feed must come before NewFrame, so that scripted events are queued together with the device
    // events when the frame starts. Feed is used rather than the script's own BeginFrame, which
    // would start the frame as well.
    if (impl_->script) impl_->script->Feed(Time::frameCount());
    Input::NewFrame(Time::unscaledDeltaTime());
}

namespace {
std::unique_ptr<EngineModule> CreateInput(const AppOptions& o, std::string& error) {
    // A script left by the app wins over the path in the options; the file is read here if none
    // was left.
    std::unique_ptr<ScriptedInput> script = ScriptedInput::TakeStartupScript();
    if (!script && !o.inputScript.empty()) {
        // Passing false keeps the script out of the engine's module list. It is either returned as
        // the module itself or driven by SdlInput, and listing it as well would run its BeginFrame
        // a second time.
        script = std::make_unique<ScriptedInput>(false);
        if (!script->LoadFile(o.inputScript, error)) return nullptr;
    }
    if (o.headless) {
        // A headless run needs a module even without a script, so an empty one stands in. Input is
        // reset here because the SdlInput constructor, which otherwise does it, is not run.
        if (!script) script = std::make_unique<ScriptedInput>(false);
        Input::Reset();
        return script;
    }
    return std::make_unique<SdlInput>(std::move(script));
}
}  // namespace

RL_REGISTER_BACKEND(10, "input", CreateInput);

}  // namespace rl
