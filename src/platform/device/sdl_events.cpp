/*
 * Drains SDL's event queue and turns the app-level events into engine calls before passing each
 * event on. A module registered as a backend drives Pump from its BeginFrame, and it exists only
 * when the run is not headless. Listeners sit in one list keyed by an owner pointer, which the
 * owner passes again to take them out.
 */
#include "platform/device/sdl_events.h"

#include <SDL.h>

#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/device/backends.h"
#include "platform/storage/player_prefs.h"

namespace rl {

namespace {
struct Entry {
    const void* owner;
    SdlEvents::Listener listener;
};
// Built on first use, so a listener may register from another file's static initialiser whatever
// the initialisation order.
std::vector<Entry>& Listeners() {
    static std::vector<Entry> l;
    return l;
}

class EventPumpModule final : public EngineModule {
public:
    // SDL counts subsystem starts, so this pair does not shut events down while another user still
    // holds them.
    EventPumpModule() { SDL_InitSubSystem(SDL_INIT_EVENTS); }
    ~EventPumpModule() override { SDL_QuitSubSystem(SDL_INIT_EVENTS); }
    const char* ModuleName() const override { return "events"; }
    void BeginFrame() override { SdlEvents::Pump(); }
};

std::unique_ptr<EngineModule> CreateEventPump(const AppOptions& o, std::string&) {
    if (o.headless) return nullptr;
    return std::make_unique<EventPumpModule>();
}
}  // namespace

RL_REGISTER_BACKEND(0, "events", CreateEventPump);

void SdlEvents::AddListener(const void* owner, Listener listener) { Listeners().push_back({owner, std::move(listener)}); }

void SdlEvents::RemoveListener(const void* owner) {
    // Takes out every listener of that owner at once, and does nothing when it has none.
    std::erase_if(Listeners(), [owner](const Entry& e) { return e.owner == owner; });
}

void SdlEvents::Pump() {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
            case SDL_QUIT: Engine::Quit(); break;
            case SDL_APP_WILLENTERBACKGROUND: Engine::SetApplicationPaused(true); break;
            case SDL_APP_DIDENTERFOREGROUND: Engine::SetApplicationPaused(false); break;
            case SDL_APP_TERMINATING:
                // The phone ends the app now: the pause path saves what must survive.
                Engine::SetApplicationPaused(true);
                Engine::Quit();
                break;
            case SDL_APP_LOWMEMORY:
                // A phone short of memory may end a background app without warning next.
                Log::Warning("Low memory: saving the preferences now");
                PlayerPrefs::Save();
                break;
            case SDL_WINDOWEVENT:
                if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED) Engine::SetApplicationPaused(true);
                else if (ev.window.event == SDL_WINDOWEVENT_RESTORED) Engine::SetApplicationPaused(false);
                break;
            default: break;
        }
        // Listeners run after the engine has reacted, and they also get the events handled above,
        // quit included.
        auto& l = Listeners();
        for (size_t i = 0; i < l.size(); ++i) l[i].listener(ev);
    }
}

}  // namespace rl
