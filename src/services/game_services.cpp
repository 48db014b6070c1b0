// The owner's lifetime: one at a time, reachable while it lives.
#include "services/game_services.h"

#include "platform/core/app.h"
#include "platform/core/assert.h"
#include "platform/core/engine.h"

namespace rl {

GameServices::GameServices() {
    RL_ASSERT(live_ == nullptr, "one owner of the game's services at a time");
    live_ = this;
}

GameServices::~GameServices() {
    if (live_ == this) live_ = nullptr;
}

namespace {
// The saved tier is applied before the first scene is built: the scene's lights and road
// read it as they are made.
void ApplyGraphicsQuality() {
    Services().quality().ApplyAtStartup();
    static const bool reported = [] {
        Application::AddStatsReporter([] { return GameServices::Live() ? Services().quality().StatsLine() : std::string(); });
        return true;
    }();
    (void)reported;
}
}  // namespace

RL_STARTUP_HOOK(BeforeSceneLoad, &ApplyGraphicsQuality);

namespace {
// The audio manager's persistent object is there before the first scene, so the scene's
// music and button sounds start with it.
void BootstrapAudio() {
    Services().audio().Bootstrap();
    static const bool reported = [] {
        Application::AddStatsReporter([] { return GameServices::Live() ? Services().audio().StatsLine() : std::string(); });
        return true;
    }();
    (void)reported;
}
}  // namespace

RL_STARTUP_HOOK(BeforeSceneLoad, &BootstrapAudio);

GameServices& Services() {
    RL_ASSERT(GameServices::live_ != nullptr, "the game's services are reached before main or the test made them");
    return *GameServices::live_;
}

}  // namespace rl
