// The UI tween shortcuts: time modes, killing and punching.
#include <gtest/gtest.h>

#include "platform/core/time.h"
#include "platform/tween/tween_module.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_tweens.h"
#include "ui_fixture.h"

namespace rl::test {
namespace {

// Each test starts tweens on one panel carrying a CanvasGroup and an Image, advances time in fixed
// steps of 1/60 s and reads the animated values back. The base SetUp has to run first, since the
// canvas and panel are built on its engine and screen. The tween module, the running tweens and
// the time scale are shared state outside the fixture, so tests clear or restore what they change.
class UiTweensTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        Engine::AddModule(TweenModule::Instance());
        canvas = MakeCanvas();
        panel = Place(canvas->transform(), "Panel", 0, 0, 100, 100);
        group = panel->gameObject()->AddComponent<CanvasGroup>();
        image = panel->gameObject()->AddComponent<Image>();
    }
    void TearDown() override {
        // The base teardown runs while the tween module is still registered, and the module goes
        // last, just as UiTest does with its own module.
        UiTest::TearDown();
        Engine::RemoveModule(TweenModule::Instance());
    }
    Canvas* canvas = nullptr;
    RectTransform* panel = nullptr;
    CanvasGroup* group = nullptr;
    Image* image = nullptr;
};

TEST_F(UiTweensTest, PausedGameStopsScaledTweensButNotUnscaledOnes) {
    struct Case {
        const char* name;
        bool unscaled;
        bool moves;
    };
    for (const Case& c : {Case{"scaled", false, false}, Case{"unscaled", true, true}}) {
        SCOPED_TRACE(c.name);
        // The scaled case leaves its tweens unfinished at time scale 0. Without this they would
        // still be alive in the next case and compete for the same properties.
        Tweens::KillAll();
        panel->SetAnchoredPosition({0, 0});
        group->SetAlpha(0.0f);
        image->SetColor(Color::white());
        Time::SetTimeScale(0.0f);
        UiTweens::AnchorPos(panel, {100, 50}, 1.0f).SetUpdate(c.unscaled).SetEase(Ease::Linear);
        UiTweens::Fade(group, 1.0f, 1.0f).SetUpdate(c.unscaled).SetEase(Ease::Linear);
        UiTweens::ColorTo(image, Color(0, 0, 0, 0), 1.0f).SetUpdate(c.unscaled).SetEase(Ease::Linear);
        // 30 steps of 1/60 s are half of the one-second tweens, and linear easing makes that half
        // the value: x 50 of 100, alpha 0.5.
        Step(30, 1.0f / 60.0f);
        if (c.moves) {
            EXPECT_NEAR(panel->anchoredPosition().x, 50, 1.0f);
            EXPECT_NEAR(group->alpha(), 0.5f, 0.02f);
            EXPECT_NEAR(image->color().a, 0.5f, 0.02f);
            // The rectangle really moved on screen, not just its number.
            EXPECT_NEAR(panel->screenRect().x, panel->anchoredPosition().x, 1e-3f);
        } else {
            EXPECT_EQ(panel->anchoredPosition(), Vector2(0, 0));
            EXPECT_EQ(group->alpha(), 0.0f);
            EXPECT_EQ(image->color(), Color::white());
        }
        // The time scale is global; left at 0 it would also freeze scaled tweens in later tests.
        Time::SetTimeScale(1.0f);
    }
}

TEST_F(UiTweensTest, KillWithoutCompletingLeavesTheValueWhereItWas) {
    UiTweens::SizeDelta(panel, {300, 300}, 1.0f);
    UiTweens::Fade(image, 0.0f, 1.0f);
    Step(15, 1.0f / 60.0f);
    const Vector2 mid = panel->sizeDelta();
    const float midAlpha = image->color().a;
    EXPECT_GT(mid.x, 100.0f);
    EXPECT_LT(mid.x, 300.0f);
    // Kill() returns how many tweens it stopped. The panel and its image share an object but count
    // as separate targets, so each call finds one.
    EXPECT_EQ(Tweens::Kill(panel), 1);
    EXPECT_EQ(Tweens::Kill(image, /*complete=*/true), 1);
    // A further full second would have finished both tweens, so an unchanged size shows that the
    // killed one no longer runs.
    Step(60, 1.0f / 60.0f);
    EXPECT_EQ(panel->sizeDelta(), mid);
    EXPECT_EQ(image->color().a, 0.0f) << "the completed one jumped to its end";
    // Shows that the fade was still under way before the kill, so the 0 above came from completing
    // it.
    EXPECT_GT(midAlpha, 0.0f);
}

TEST_F(UiTweensTest, PunchReturnsToTheStartAndDiesWithTheObject) {
    panel->SetAnchoredPosition({40, 60});
    UiTweens::PunchAnchorPos(panel, {30, 0}, 0.4f, 6, 1.0f);
    bool moved = false;
    // 30 steps last 0.5 s, longer than the 0.4 s punch. They are taken one at a time because a
    // punch ends where it began, and only the frames between can show movement.
    for (int i = 0; i < 30; ++i) {
        Step(1, 1.0f / 60.0f);
        moved = moved || panel->anchoredPosition().x != 40.0f;
    }
    EXPECT_TRUE(moved);
    EXPECT_NEAR(panel->anchoredPosition().x, 40.0f, 1e-4f);
    EXPECT_NEAR(panel->anchoredPosition().y, 60.0f, 1e-4f);

    UiTweens::AnchorPosX(panel, 500, 1.0f);
    EXPECT_TRUE(Tweens::IsTweening(panel));
    // The one-second tween has barely begun here, so it can only have stopped because its object
    // went away.
    Object::Destroy(panel->gameObject());
    Step(2);
    EXPECT_FALSE(Tweens::IsTweening(panel));
}

}  // namespace
}  // namespace rl::test
