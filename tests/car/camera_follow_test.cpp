/*
 * Drives a follow camera through simulated frames and checks its opening swing, shakes, field of
 * view, pause behaviour and speed rumble. The fixture builds a bare car transform and a camera 60
 * degrees wide, with a world that reports a speed where a test needs one. Tests set inputs, nitro
 * or world speed, advance frames with Step, then read the result back from the camera. Engine,
 * input, clock and random state are global, so tests that loop over cases reset the engine before
 * building the next camera.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "car/camera_follow.h"
#include "engine_fixture.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include "platform/core/random.h"
#include "platform/render/camera.h"
#include "world/world_generator.h"

namespace rl::test {
namespace {

class CameraFollowTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Input::Reset();
    }
    void TearDown() override {
        Input::Reset();
        // One test stops the clock; restoring the scale here keeps a pause from leaking into a
        // later test.
        Time::SetTimeScale(1.0f);
        EngineTest::TearDown();
    }
    CameraFollow* Make(float startDelay = 0.5f) {
        ConstructionScope scope;
        target = GameObject::Create("Car")->transform();
        GameObject* go = GameObject::Create("Main Camera");
        go->AddComponent<Camera>()->fieldOfView = 60.0f;
        // The car stays at its default place, so this position is also the offset the camera is
        // expected to keep: 5 up and 6 behind.
        go->transform()->SetPosition({0.0f, 5.0f, -6.0f});
        auto* f = go->AddComponent<CameraFollow>();
        f->camTarget = target;
        f->startDelay = startDelay;
        return f;
    }
    // A world that only reports its speed: inactive, so it builds no road.
    WorldGenerator* MakeWorld(float cruise, float now) {
        ConstructionScope scope;
        GameObject* go = GameObject::Create("World");
        go->SetActive(false);
        auto* w = go->AddComponent<WorldGenerator>();
        w->baseSpeed = cruise;
        w->globalSpeed = now;
        return w;
    }
    float Fov(CameraFollow* f) { return f->gameObject()->GetComponent<Camera>()->fieldOfView; }
    // Replaced by every Make, so after an engine reset it must not be used until Make has run
    // again.
    Transform* target = nullptr;
};

TEST_F(CameraFollowTest, OpeningSwingEndsAtTheFirstSteerAfterTheDelay) {
    // No touches are scripted: the object is here so that input frames run and the controller axis
    // set below reaches the camera.
    ScriptedInput frames;
    CameraFollow* f = Make(0.5f);
    Step(1);
    EXPECT_FLOAT_EQ(f->RotationDamping(), 0.1f);
    Input::SetControllerAxes(1.0f, 0.0f);  // steering before the delay keeps the swing
    Step(10);
    EXPECT_FALSE(f->CanSwitch());
    EXPECT_FLOAT_EQ(f->RotationDamping(), 0.1f);
    Input::SetControllerAxes(0.0f, 0.0f);
    Step(60);  // the axis eases back to 0 and the delay passes
    ASSERT_TRUE(f->CanSwitch());
    EXPECT_FLOAT_EQ(f->RotationDamping(), 0.1f) << "no input since the delay";
    Input::SetControllerAxes(-1.0f, 0.0f);
    Step(2);
    EXPECT_FLOAT_EQ(f->RotationDamping(), 1.0f);
}

TEST_F(CameraFollowTest, ShakesAndPunchesCombine) {
    CameraFollow* f = Make();
    Step(1);
    f->Shake(2.0f, 1.0f);
    // The step length is given because the strength depends on elapsed time: 15 / 60 = 0.25 s of a
    // 1 s shake.
    Step(15, 1.0f / 60.0f);  // a quarter of the way through
    ASSERT_NEAR(f->ShakeTime(), 0.25f, 1e-4f);
    f->Shake(1.0f, 0.25f);
    // The first shake has 2.0 x (1 - 0.25) = 1.5 left, which beats the new 1.0, so the strength
    // stays at 1.5 while duration and time restart from the new call.
    EXPECT_NEAR(f->ShakeStrength(), 1.5f, 1e-3f) << "what remains of the first shake";
    EXPECT_FLOAT_EQ(f->ShakeDuration(), 0.25f);
    EXPECT_FLOAT_EQ(f->ShakeTime(), 0.0f);
    f->Shake(0.5f, 0.0f);
    EXPECT_GE(f->ShakeStrength(), 1.5f - 1e-3f) << "a weaker shake never weakens a stronger one";
    // A zero duration is raised to 0.01.
    EXPECT_FLOAT_EQ(f->ShakeDuration(), 0.01f);

    f->KickFov(4.0f);
    f->KickFov(6.0f);
    // Kicks do not add up, which would give 10.
    EXPECT_FLOAT_EQ(f->FovKick(), 6.0f);
}

TEST_F(CameraFollowTest, NitroWidensTheViewOnlyWithABoost) {
    struct Case { float boost; float nitro; float kick; float minFov; float maxFov; };
    // Full nitro with a boost of 8 eases towards 60 + 8 = 68. Without a boost the view stays at
    // 60, yet an explicit kick still widens it.
    for (Case c : {Case{8.0f, 1.0f, 0.0f, 67.5f, 68.0f}, {0.0f, 1.0f, 0.0f, 59.99f, 60.01f}, {0.0f, 1.0f, 6.0f, 60.5f, 66.0f}}) {
        Engine::ResetForTests();
        CameraFollow* f = Make();
        f->nitroFovBoost = c.boost;
        Step(1);
        f->SetNitroAmount(c.nitro);
        if (c.kick > 0.0f) f->KickFov(c.kick);
        // A kick fades, so it is measured after 3 frames; the boost gets 120 to ease in.
        Step(c.kick > 0.0f ? 3 : 120);
        float fov = f->gameObject()->GetComponent<Camera>()->fieldOfView;
        EXPECT_GE(fov, c.minFov) << "boost " << c.boost << " kick " << c.kick;
        EXPECT_LE(fov, c.maxFov) << "boost " << c.boost << " kick " << c.kick;
    }
}

TEST_F(CameraFollowTest, FollowsBehindAndHoldsStillWhilePaused) {
    CameraFollow* f = Make();
    Step(300);
    Transform* cam = f->transform();
    EXPECT_NEAR(cam->position().z, -6.0f, 0.05f);
    EXPECT_NEAR(cam->position().y, 5.0f, 0.3f);
    // Turning the car just before the pause gives the camera somewhere to go, so its stillness
    // comes from the stopped clock and not from having settled.
    target->SetRotation(Euler(0.0f, 20.0f, 0.0f));
    Time::SetTimeScale(0.0f);
    Vector3 before = cam->position();
    Step(30);
    EXPECT_LT(glm::length(cam->position() - before), 1e-5f);
    Time::SetTimeScale(1.0f);
    Step(30);
    EXPECT_GT(glm::length(cam->position() - before), 0.01f) << "the slow swing turns it once time runs";
}

// Faster than cruising widens the view, slower narrows it, within bounds; the road's own
// cruising speed leaves it as it was.
TEST_F(CameraFollowTest, TheViewWidensAndNarrowsWithTheWorldsSpeed) {
    // A fast car's world cruises at 1.4 times the road's speed, which the view shows.
    struct Case { float cruise; float reference; float ratio; float fov; };
    // The expected views fit 60 + 10 x (speed / reference - 1), held between 52 and 70. A
    // reference of 0 falls back to the world's own cruising speed. For example, 43.4 / 31 = 1.4
    // gives 64, while a ratio of 3 would give 80 and stops at 70.
    for (Case c : {Case{31.0f, 0.0f, 1.0f, 60.0f}, {31.0f, 0.0f, 1.5f, 65.0f}, {31.0f, 0.0f, 0.3f, 53.0f},
                   {31.0f, 0.0f, 3.0f, 70.0f}, {31.0f, 0.0f, 0.0f, 52.0f}, {43.4f, 31.0f, 1.0f, 64.0f},
                   {31.0f, 31.0f, 1.0f, 60.0f}}) {
        Engine::ResetForTests();
        CameraFollow* f = Make();
        f->world = MakeWorld(c.cruise, c.cruise * c.ratio);
        f->referenceSpeed = c.reference;
        Step(180);
        EXPECT_NEAR(Fov(f), c.fov, 0.05f) << "cruise " << c.cruise << " speed ratio " << c.ratio;
    }
}

TEST_F(CameraFollowTest, EachFreshPressOfNitroKicksTheView) {
    // A press counts as fresh when the amount rises after a fall: 0.1 to 0.5 to 1.0 is one press,
    // but 1.0 to 0.8 to 0.9 kicks again. With no boost the expected kick is 0.
    for (float boost : {8.0f, 0.0f}) {
        Engine::ResetForTests();
        CameraFollow* f = Make();
        f->nitroFovBoost = boost;
        Step(1);
        const float kick = boost != 0.0f ? f->nitroStartKick : 0.0f;
        f->SetNitroAmount(0.1f);
        EXPECT_FLOAT_EQ(f->FovKick(), kick) << "boost " << boost;
        Step(60);
        f->SetNitroAmount(0.5f);  // still climbing: the same press
        f->SetNitroAmount(1.0f);
        EXPECT_LT(f->FovKick(), 0.5f) << "boost " << boost;
        f->SetNitroAmount(0.8f);  // let go, then pressed again before it ran out
        Step(60);
        f->SetNitroAmount(0.9f);
        EXPECT_FLOAT_EQ(f->FovKick(), kick) << "boost " << boost;
    }
}

// The rumble grows with the speed, is there only with a world, and draws nothing from the
// game's generator, so a seeded run lays the same road whatever the camera does.
TEST_F(CameraFollowTest, TheRumbleGrowsWithSpeedAndLeavesTheGamesRandomAlone) {
    struct Case { bool world; float ratio; float atLeast; float atMost; };
    // The ranges for ratios 1.0 and 1.5 do not overlap, so passing both proves growth; without a
    // world the rumble must be exactly 0.
    for (Case c : {Case{false, 1.5f, 0.0f, 0.0f}, {true, 1.0f, 0.02f, 0.061f}, {true, 1.5f, 0.2f, 0.51f}}) {
        Engine::ResetForTests();
        Random::InitState(77);
        // A separate generator with the same seed foretells the first value without advancing the
        // shared one.
        const float expected = Rng(77).value();
        CameraFollow* f = Make();
        if (c.world) f->world = MakeWorld(31.0f, 31.0f * c.ratio);
        float most = 0.0f;
        for (int i = 0; i < 240; ++i) {
            Step(1);
            // The peak over both axes is kept, since a single frame may catch the rumble near
            // zero.
            most = std::max({most, std::fabs(f->Rumble().x), std::fabs(f->Rumble().y)});
        }
        EXPECT_GE(most, c.atLeast) << "world " << c.world << " ratio " << c.ratio;
        EXPECT_LE(most, c.atMost) << "world " << c.world << " ratio " << c.ratio;
        // This must be the first draw since seeding; one draw by the camera would shift the
        // sequence and change the value.
        EXPECT_EQ(Random::value(), expected) << "the camera drew on the game's generator";
    }
}

}  // namespace
}  // namespace rl::test
