/*
 * Pushes real SDL life-cycle events through the queue and pumps them, then checks what reaches a
 * component and the engine's quit flag. The order matters, because the pause and resume counts
 * build up from one event to the next.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "platform/device/sdl_events.h"

namespace rl::test {
namespace {

class PausedProbe final : public Component {
public:
    void OnApplicationPause(bool paused) override { (paused ? pauses : resumes)++; }
    int pauses = 0, resumes = 0;
};

// The life-cycle events a phone sends reach the game's pause and save paths.
TEST(SdlEventsTest, PhoneLifeCycleEventsPauseResumeAndEnd) {
    // SDL returns 0 on success here. Stopping at a failure leaves nothing to undo.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    Engine::ResetForTests();
    PausedProbe* probe = GameObject::Create("probe")->AddComponent<PausedProbe>();
    auto send = [](Uint32 type) {
        SDL_Event ev{};
        ev.type = type;
        // SDL copies the event into its queue, so the local may go out of scope after the pump.
        SDL_PushEvent(&ev);
        SdlEvents::Pump();
    };
    send(SDL_APP_WILLENTERBACKGROUND);
    EXPECT_EQ(probe->pauses, 1);
    send(SDL_APP_DIDENTERFOREGROUND);
    EXPECT_EQ(probe->resumes, 1);
    send(SDL_APP_LOWMEMORY);
    // Low memory alone must not end the game; termination both pauses again, for a second count,
    // and requests the quit.
    EXPECT_FALSE(Engine::quitRequested());
    send(SDL_APP_TERMINATING);
    EXPECT_EQ(probe->pauses, 2);
    EXPECT_TRUE(Engine::quitRequested());
    // The quit flag is static and now set, so it is reset before another test can see it.
    Engine::ResetForTests();
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

}  // namespace
}  // namespace rl::test
