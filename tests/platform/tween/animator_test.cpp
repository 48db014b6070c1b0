// The animator: states with clips, triggers that wait while it is off, and guarded transitions.
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "platform/tween/animator.h"
#include "platform/tween/tween_module.h"

namespace rl::test {
namespace {

// The panel has two ways to move between states: Game over goes to Shown but only from Hidden, and
// Start goes to Leaving from any state.
class AnimatorTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Engine::AddModule(TweenModule::Instance());
        go = GameObject::Create("Panel");
        anim = go->AddComponent<Animator>();
        anim->AddState("Hidden", [](GameObject& g) { return Tweens::Scale(g.transform(), 0.0f, 0.1f); });
        anim->AddState("Shown", [](GameObject& g) { return Tweens::Scale(g.transform(), 2.0f, 0.5f); });
        // No clip here, so entering this state plays nothing and leaves the scale where it was.
        anim->AddState("Leaving");
        anim->AddTransition("Game over", "Shown", "Hidden");
        anim->AddTransition("Start", "Leaving");
        anim->defaultState = "Hidden";
        // The default state is assigned after the component is added, so switching the object off
        // and on makes the animator enter Hidden before a test begins.
        go->SetActive(false);
        go->SetActive(true);
    }
    void TearDown() override {
        Engine::RemoveModule(TweenModule::Instance());
        EngineTest::TearDown();
    }
    GameObject* go = nullptr;
    Animator* anim = nullptr;
};

TEST_F(AnimatorTest, TriggerPlaysTheClipOfItsState) {
    EXPECT_TRUE(anim->IsInState("Hidden"));
    // Enough frames for Hidden's 0.1 s clip to run out, which leaves the scale at 0.
    Step(10);
    EXPECT_FLOAT_EQ(go->transform()->localScale().x, 0.0f);
    anim->SetTrigger("Game over");
    EXPECT_TRUE(anim->IsInState("Shown"));
    EXPECT_TRUE(anim->IsPlaying());
    Step(40);
    EXPECT_FLOAT_EQ(go->transform()->localScale().x, 2.0f);
    EXPECT_FALSE(anim->IsPlaying());
    // Its guard is the Hidden state: once shown, the trigger waits.
    anim->SetTrigger("Game over");
    EXPECT_TRUE(anim->IsInState("Shown"));
    EXPECT_TRUE(anim->IsTriggerSet("Game over"));
    anim->ResetTrigger("Game over");
    EXPECT_FALSE(anim->IsTriggerSet("Game over"));
}

// Entering the default state meets the guard of the waiting trigger, so the transition is taken
// inside SetActive with no frame run, and taking it clears the trigger.
TEST_F(AnimatorTest, TriggerSetWhileOffIsTakenWhenEnabled) {
    go->SetActive(false);
    anim->SetTrigger("Game over");
    EXPECT_TRUE(anim->IsTriggerSet("Game over"));
    go->SetActive(true);  // enters Hidden, then takes the trigger
    EXPECT_TRUE(anim->IsInState("Shown"));
    EXPECT_FALSE(anim->IsTriggerSet("Game over"));
}

TEST_F(AnimatorTest, LeavingAStateKillsItsClip) {
    anim->SetTrigger("Game over");
    // Stops inside Shown's 0.5 s clip, so the scale has not reached its target yet.
    Step(5);
    const float mid = go->transform()->localScale().x;
    anim->SetTrigger("Start");  // from any state
    EXPECT_TRUE(anim->IsInState("Leaving"));
    EXPECT_FALSE(anim->IsPlaying());
    // If the old clip were still alive, these frames would carry the scale on to 2, as in the
    // first test.
    Step(40);
    EXPECT_FLOAT_EQ(go->transform()->localScale().x, mid);
}

}  // namespace
}  // namespace rl::test
