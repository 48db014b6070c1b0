// Hold buttons: which touches they own, the touch margin, time scale 0, the mouse, and the
// two-thumb play of the Game scene (one thumb on nitro, the other steering).
#include "ability_game_fixture.h"
#include "engine_fixture.h"
#include "platform/core/time.h"
#include "platform/input/scripted_input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

namespace rl::test {
namespace {

class NitroButtonTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Input::Reset();
        Screen::SetSize(540, 960);
        GameObject* canvas = CreateUiObject("Canvas");
        canvas->AddComponent<Canvas>();
        GameObject* go = CreateUiObject("Button", canvas->transform());
        RectTransform* rt = EnsureRectTransform(go);
        rt->SetSizeDelta({100.0f, 100.0f});  // centred: x 220 .. 320, y 430 .. 530
        glow = CreateUiObject("Glow", go->transform())->AddComponent<Image>();
        button = go->AddComponent<NitroButton>();
        button->glow = glow;
        Canvas::ForceUpdateCanvases();
        Step(1);
    }
    void TearDown() override {
        Input::Reset();
        EngineTest::TearDown();
    }
    ScriptedInput script;
    NitroButton* button = nullptr;
    Image* glow = nullptr;
    int Now() const { return Time::frameCount(); }
};

TEST_F(NitroButtonTest, TouchMarginDecidesOwnership) {
    struct Case {
        float x;
        bool held;
    };
    // 18 canvas units of margin round the right edge at x = 320.
    for (Case c : {Case{270.0f, true}, {330.0f, true}, {337.0f, true}, {340.0f, false}}) {
        SCOPED_TRACE(c.x);
        const int f = Now() + 1;
        script.Touch(f, f + 3, {c.x, 480.0f}, 3);
        Step(3);
        EXPECT_EQ(button->IsHeld(), c.held);
        EXPECT_EQ(EventSystem::FingerClaimed(3), c.held);
        Step(4);
        EXPECT_FALSE(button->IsHeld());
        Step(20);  // back to full size: a pressed button is smaller on screen
    }
}

TEST_F(NitroButtonTest, TwoFingersLiftedOneByOneAndACancelledTouch) {
    const int f = Now() + 1;
    script.Touch(f, f + 10, {260.0f, 470.0f}, 1);
    script.Touch(f, f + 20, {280.0f, 490.0f}, 2);
    Step(5);
    EXPECT_EQ(button->OwnedFingerCount(), 2);
    Step(8);  // finger 1 lifted
    EXPECT_TRUE(button->IsHeld());
    EXPECT_EQ(button->OwnedFingerCount(), 1);
    Step(10);
    EXPECT_FALSE(button->IsHeld());
    // A cancelled touch is released as well.
    Input::QueuePointer(4, PointerEvent::Down, {270.0f, 480.0f});
    Step(2);
    EXPECT_TRUE(button->IsHeld());
    Input::QueuePointer(4, PointerEvent::Cancel, {270.0f, 480.0f});
    Step(2);
    EXPECT_FALSE(button->IsHeld());
    // A disabled button forgets its touches and leaves the registry.
    Input::QueuePointer(5, PointerEvent::Down, {270.0f, 480.0f});
    Step(2);
    button->gameObject()->SetActive(false);
    EXPECT_FALSE(EventSystem::FingerClaimed(5));
    button->gameObject()->SetActive(true);
    Step(1);
    EXPECT_FALSE(button->IsHeld());
    Input::QueuePointer(5, PointerEvent::Up, {270.0f, 480.0f});
    Step(1);
}

TEST_F(NitroButtonTest, NotHeldWhileTimeStandsStill) {
    const int f = Now() + 1;
    script.Touch(f, f + 30, {270.0f, 480.0f}, 1);
    Step(3);
    EXPECT_TRUE(button->IsHeld());
    Time::SetTimeScale(0.0f);
    Step(5);
    EXPECT_FALSE(button->IsHeld());
    EXPECT_NEAR(button->transform()->localScale().x, 0.9f + 0.1f * (1.0f - button->PressVisual()), 1e-5f);
    Time::SetTimeScale(1.0f);
    Step(1);
    EXPECT_TRUE(button->IsHeld());  // the same finger, no new touch
}

TEST_F(NitroButtonTest, KeysAndAMouseDraggedOntoTheButton) {
    Input::SetMouseActsAsTouch(false);
    Input::QueueMousePosition({100.0f, 100.0f});
    Input::QueueMouseButton(0, true);
    Step(2);
    Input::QueueMousePosition({270.0f, 480.0f});
    Step(2);
    EXPECT_FALSE(button->IsHeld());
    Input::QueueMouseButton(0, false);
    Step(1);
    Input::QueueMouseButton(0, true);
    Step(1);
    EXPECT_TRUE(button->IsHeld());
    Input::QueueMouseButton(0, false);
    Step(1);
    EXPECT_FALSE(button->IsHeld());
    Input::SetMouseActsAsTouch(true);
    const int f = Now() + 1;
    script.Key(KeyCode::Space, f, f + 2);
    Step(2);
    EXPECT_TRUE(button->IsHeld());
    Step(3);
    EXPECT_FALSE(button->IsHeld());
}

TEST_F(NitroButtonTest, AnUnusableButtonStillReportsHeldButNeitherShrinksNorGlows) {
    button->Usable = false;
    const int f = Now() + 1;
    script.Touch(f, f + 30, {270.0f, 480.0f}, 1);
    Step(20);
    EXPECT_TRUE(button->IsHeld());
    EXPECT_FLOAT_EQ(button->transform()->localScale().x, 1.0f);
    EXPECT_FLOAT_EQ(glow->color().a, 0.1f);
    button->Usable = true;
    Step(10);
    EXPECT_NEAR(button->transform()->localScale().x, 0.9f, 1e-4f);
    EXPECT_NEAR(glow->color().a, 1.0f, 1e-4f);
}

// One thumb holds nitro and slides off it towards the right half; the other steers left.
// The car follows the steering thumb, the button stays held, and the steering thumb never
// presses the button.
TEST_F(AbilityGameTest, OneThumbHoldsNitroWhileTheOtherSteers) {
    Load("city_hatch");
    ScriptedInput script;
    NitroButton* b = hud->nitroButton.get();
    ASSERT_NE(b, nullptr);
    Canvas::ForceUpdateCanvases();
    const Rect r = b->GetComponent<RectTransform>()->screenRect();
    const Vector2 centre(r.x + r.width / 2, r.y + r.height / 2);
    ASSERT_GT(centre.x, 270.0f);  // on the right half, where a touch would steer right
    const int f = Time::frameCount() + 1;
    script.Drag(f, f + 90, centre, {400.0f, 700.0f}, 1);
    script.Touch(f + 20, f + 70, {100.0f, 500.0f}, 2);
    Step(15);
    EXPECT_TRUE(b->IsHeld());
    EXPECT_EQ(car->targetRotation, 0);  // the nitro thumb does not steer
    Step(30);
    EXPECT_TRUE(b->IsHeld());
    EXPECT_TRUE(EventSystem::FingerClaimed(1));
    EXPECT_FALSE(EventSystem::FingerClaimed(2));
    EXPECT_EQ(car->targetRotation, -car->rotationAngle);
    EXPECT_FLOAT_EQ(abilities->nitroAmount, 1.0f);
    EXPECT_GT(SpeedScale(), 1.4f);
    Step(30);  // the steering thumb is lifted; the nitro thumb, now on the right half, still holds
    EXPECT_TRUE(b->IsHeld());
    EXPECT_EQ(car->targetRotation, 0);
    Step(20);  // both lifted
    EXPECT_FALSE(b->IsHeld());
    EXPECT_FALSE(EventSystem::FingerClaimed(1));
}

}  // namespace
}  // namespace rl::test
