// Physics steps of fixed length from the frame's scaled time. A slow frame runs a bounded
// number of steps and drops the whole steps beyond them, keeping only the part of a step; a
// frame within the bound keeps all of its time. Carrying the dropped time instead would make
// every later frame run extra steps and the game race to catch up after each hitch.
#include <cmath>
#include <limits>
#include <vector>

#include "engine_fixture.h"
#include "platform/core/time.h"

namespace rl::test {
namespace {

int g_steps = 0;

class StepCounter : public Component {
public:
    void FixedUpdate() override { ++g_steps; }
};

struct Frame {
    float dt;   // unscaled seconds
    int steps;  // physics steps it must run
};

struct StepCase {
    const char* what;
    float timeScale;
    std::vector<Frame> frames;
};

using FixedStepTest = EngineTest;

TEST_F(FixedStepTest, ASlowFrameDropsTheStepsBeyondTheBoundAndKeepsThePartStep) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Steps of 0.02 s; at most 8 a frame; a frame counts for at most a third of a second.
    const StepCase cases[] = {
        {"steady frames of two steps", 1.0f, {{0.04f, 2}, {0.04f, 2}, {0.04f, 2}}},
        {"a part step is carried to the next frame", 1.0f, {{0.03f, 1}, {0.01f, 1}, {0.01f, 0}, {0.01f, 1}}},
        {"a frame within the bound keeps all its time", 1.0f, {{0.15f, 7}, {0.01f, 1}, {0.02f, 1}}},
        {"a frame of exactly the bound", 1.0f, {{0.16f, 8}, {0.02f, 1}, {0.02f, 1}}},
        {"over the bound by less than a step: the part step is kept", 1.0f, {{0.17f, 8}, {0.01f, 1}, {0.02f, 1}}},
        // 1/3 s is 16.7 steps: 8 run, 8 are dropped, the 0.013 s left over is kept.
        {"a hitch: the steps beyond the bound are dropped", 1.0f,
         {{0.5f, 8}, {0.02f, 1}, {0.02f, 1}, {0.007f, 1}, {0.02f, 1}}},
        {"two hitches in a row catch up nothing", 1.0f, {{1.0f, 8}, {1.0f, 8}, {0.02f, 1}, {0.02f, 1}}},
        // Half speed: a third of a second counts as a sixth, 8.3 steps.
        {"a hitch in slow motion", 0.5f, {{0.5f, 8}, {0.04f, 1}, {0.04f, 1}}},
        {"a paused game steps nothing, however slow the frame", 0.0f, {{0.5f, 0}, {0.04f, 0}}},
        {"a broken frame time counts as no time", 1.0f, {{nan, 0}, {-1.0f, 0}, {inf, 0}, {0.02f, 1}}},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::ResetForTests();
        Time::SetFixedDeltaTime(0.02f);
        Time::SetTimeScale(c.timeScale);
        GameObject::Create("Counter")->AddComponent<StepCounter>();
        Engine::Tick(0.0f);  // starts the counter, no time passes
        int total = 0;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            g_steps = 0;
            Engine::Tick(c.frames[i].dt);
            EXPECT_EQ(g_steps, c.frames[i].steps) << "frame " << i << " of " << c.frames[i].dt << " s";
            total += g_steps;
        }
        // The physics clock holds exactly the steps run: dropped time is gone from it too.
        EXPECT_NEAR(Time::fixedTime(), 0.02f * static_cast<float>(total), 1e-4f);
    }
}

}  // namespace
}  // namespace rl::test
