#pragma once
// One SDL event pump for the whole app; backends listen to the events they care about.
#include <functional>

union SDL_Event;

namespace rl {

class SdlEvents {
public:
    using Listener = std::function<void(const SDL_Event&)>;
    static void AddListener(const void* owner, Listener listener);
    static void RemoveListener(const void* owner);
    // Polls every pending event and hands each to every listener. Quit requests end the
    // frame loop; going to the background pauses the app.
    static void Pump();
};

}  // namespace rl
