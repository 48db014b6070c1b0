// The UI kit: where placed rectangles land, what a text button is made of and who a press on
// it reaches, how a display bar fills, and the leaving fade.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/engine.h"
#include "platform/render/texture.h"
#include "platform/tween/animator.h"
#include "platform/tween/tween_module.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rtl_label.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_kit.h"
#include "ui_fixture.h"

namespace rl::test {
namespace {

// Adds what the kit needs on top of the UI fixture: a tween module, since the leaving fade is
// driven by an animator, a root canvas and one rounded sprite shared by plates, buttons and bars.
class UiKitTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        Engine::AddModule(TweenModule::Instance());
        // No reference resolution is passed, so the scaler stays at constant pixel size and a
        // rectangle's units equal screen pixels. The expected numbers in these tests rest on that.
        canvas = MakeCanvas();  // 1080 x 1920 screen pixels, scale 1
        rounded = Sprite::RoundedRect(36, "Rounded");
    }
    // The base teardown runs first and the tween module is taken off afterwards, the same order
    // UiTest keeps for its own module.
    void TearDown() override {
        UiTest::TearDown();
        Engine::RemoveModule(TweenModule::Instance());
    }
    Canvas* canvas = nullptr;
    std::shared_ptr<Sprite> rounded;
};

// Compares to a hundredth of a pixel. The checks are not fatal, so a wrong rectangle reports each
// side that is off, tagged with the case's name.
void ExpectRect(const Rect& r, float x, float y, float w, float h, const std::string& what) {
    EXPECT_NEAR(r.x, x, 0.01f) << what;
    EXPECT_NEAR(r.y, y, 0.01f) << what;
    EXPECT_NEAR(r.width, w, 0.01f) << what;
    EXPECT_NEAR(r.height, h, 0.01f) << what;
}

TEST_F(UiKitTest, PlaceLandsTheRectangleWhereItsAnchorsPivotAndOffsetsSay) {
    struct Case {
        const char* what;
        Vector2 anchorMin, anchorMax, pos, size, pivot;
        Rect expected;  // on the 1080 x 1920 screen, from the bottom left
    };
    // Position is the anchor point plus the offset, minus pivot times size. For the top-right case
    // x = 1080 - 90 - 60 = 930 and y = 1920 - 250 - 60 = 1610. Where the anchors differ, the size
    // is added to the stretched span instead: 1080 - 60 = 1020 wide, which leaves 30 on both
    // sides.
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {0.5f, 0.5f}, {440, 910, 200, 100}},
        {"top-right corner, moved in", {1, 1}, {1, 1}, {-90, -250}, {120, 120}, {0.5f, 0.5f}, {930, 1610, 120, 120}},
        {"pivot at its top", {0.5f, 1}, {0.5f, 1}, {0, -20}, {300, 80}, {0.5f, 1}, {390, 1820, 300, 80}},
        {"stretched across, inset", {0, 1}, {1, 1}, {0, -100}, {-60, 50}, {0.5f, 0.5f}, {30, 1795, 1020, 50}},
        {"stretched over all", {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0, 1080, 1920}},
    };
    for (const Case& c : cases) {
        GameObject* go = GameObject::Create(c.what);  // a plain object: Place gives it its rect transform
        go->transform()->SetParent(canvas->transform(), false);
        RectTransform* rt = ui::Place(go, c.anchorMin, c.anchorMax, c.pos, c.size, c.pivot);
        ASSERT_NE(rt, nullptr) << c.what;
        // The returned transform must be the object's own one, so callers can go on adjusting
        // either.
        EXPECT_EQ(go->GetComponent<RectTransform>(), rt) << c.what;
        ExpectRect(rt->screenRect(), c.expected.x, c.expected.y, c.expected.width, c.expected.height, c.what);
    }
}

TEST_F(UiKitTest, PlateIsASliceWithASpriteAndAFlatRectangleWithout) {
    Image* card = ui::Plate("Card", canvas->transform(), rounded, Color(0.1f, 0.2f, 0.3f, 0.5f));
    EXPECT_EQ(card->gameObject()->name, "Card");
    EXPECT_EQ(card->transform()->parent(), canvas->transform());
    EXPECT_EQ(card->sprite(), rounded);
    EXPECT_EQ(card->type(), Image::Type::Sliced);
    EXPECT_FLOAT_EQ(card->color().b, 0.3f);
    EXPECT_FLOAT_EQ(card->color().a, 0.5f);

    // An explicit type wins over slicing, even though a sprite is given.
    Image* disc = ui::Plate("Disc", canvas->transform(), rounded, Color::white(), Image::Type::Simple);
    EXPECT_EQ(disc->type(), Image::Type::Simple);

    // With no sprite there are no borders to slice, so the plate falls back to the simple type
    // although none was asked for.
    Image* dim = ui::Plate("Dim", canvas->transform(), nullptr, Color(0, 0, 0, 0.6f));
    EXPECT_EQ(dim->sprite(), nullptr);
    EXPECT_EQ(dim->type(), Image::Type::Simple);
}

TEST_F(UiKitTest, LabelCarriesItsTextAndLookAndOneLineTurnsWrappingOff) {
    RtlLabel* l = ui::Label("Title", canvas->transform(), "سلام", 48, Color(1, 0.8f, 0.3f, 1), {0, 1}, {1, 1}, {0, -50},
                            {-40, 80}, TextAlignH::Right, {0.5f, 1});
    EXPECT_EQ(l->text(), "سلام");
    EXPECT_FLOAT_EQ(l->fontSize, 48);
    EXPECT_EQ(l->alignment, TextAlignH::Right);
    EXPECT_FLOAT_EQ(l->color().g, 0.8f);
    EXPECT_TRUE(l->wrap) << "a label wraps unless told not to";
    // The width is 1080 - 40 = 1040, centred, so x is 20. The pivot is at the top, so the top edge
    // sits at 1920 - 50 = 1870 and the bottom at 1870 - 80 = 1790.
    ExpectRect(l->rectTransform()->screenRect(), 20, 1790, 1040, 80, "label");
    // The same label comes back, so the call can be wrapped round the one that builds it.
    EXPECT_EQ(ui::OneLine(l), l);
    EXPECT_FALSE(l->wrap);
}

TEST_F(UiKitTest, TextButtonsWordFillsItButForThePaddingAndAPressOnItClicksOnce) {
    struct Case {
        float padding;
        float labelWidth;
    };
    // Padding is taken off both sides: 400 - 2 * 8 = 384 and 400 - 2 * 12 = 376.
    const Case cases[] = {{0.0f, 400.0f}, {8.0f, 384.0f}, {12.0f, 376.0f}};
    int n = 0;
    for (const Case& c : cases) {
        // Buttons of earlier passes stay on the canvas, so each gets its own cell of a two-column
        // grid: (200, 300), (700, 300), (200, 700). At 400 x 140 they don't overlap, and a press
        // can only land on the button of its own pass.
        const float x = 200.0f + 500.0f * float(n % 2), y = 300.0f + 400.0f * float(n / 2);
        RtlLabel* word = nullptr;
        Button* b = ui::TextButton("Button " + std::to_string(n), canvas->transform(), rounded, Color(0, 0.5f, 0, 1),
                                   "بازی", 54, {0, 0}, {x, y}, {400, 140}, &word, c.padding);
        ++n;
        ASSERT_NE(word, nullptr);
        EXPECT_EQ(word->transform()->parent(), b->transform());
        EXPECT_EQ(word->text(), "بازی");
        EXPECT_FLOAT_EQ(word->fontSize, 54);
        EXPECT_FALSE(word->wrap);
        EXPECT_FALSE(word->raycastTarget) << "the word takes no touches of its own";
        EXPECT_EQ(word->color().r, 1.0f);
        EXPECT_NEAR(word->rectTransform()->screenRect().width, c.labelWidth, 0.01f) << "padding " << c.padding;
        EXPECT_NEAR(b->GetComponent<RectTransform>()->screenRect().width, 400.0f, 0.01f);

        int clicks = 0;
        b->onClick.Subscribe([&clicks] { ++clicks; });
        // Press and release get a frame each, so the event system sees the finger go down and then
        // up as two states of the input source.
        Step();
        input.Press(0, {x, y});  // the middle of the word
        Step();
        input.Release(0);
        Step();
        // Zero would mean the word had swallowed the press, two that it was delivered twice.
        EXPECT_EQ(clicks, 1) << "padding " << c.padding;
    }
    // Without labelOut it is the same button.
    Button* close =
        ui::TextButton("Close", canvas->transform(), rounded, Color::white(), "×", 60, {1, 1}, {-80, -80}, {100, 100});
    ASSERT_NE(close->GetComponentInChildren<RtlLabel>(), nullptr);
    EXPECT_EQ(close->GetComponentInChildren<RtlLabel>()->text(), "×");
}

TEST_F(UiKitTest, DisplayBarFillsFromTheRightAndCannotBeMoved) {
    Slider* bar = ui::DisplayBar("Bar", canvas->transform(), rounded, Color(0.2f, 0.5f, 1, 1), {0.5f, 0.5f},
                                 {0.5f, 0.5f}, {0, 0}, {400, 20});
    EXPECT_FALSE(bar->IsInteractable());
    // Fatal, because the lines below reach through the fill rectangle.
    ASSERT_TRUE(bar->fillRect);
    bar->SetValue(0.25f);
    Step();
    const Rect track = bar->GetComponent<RectTransform>()->screenRect();
    const Rect fill = bar->fillRect->screenRect();
    EXPECT_NEAR(fill.x + fill.width, track.x + track.width, 0.01f) << "the fill starts at the right";
    // A quarter of the 400 wide track. The track spans x 340 to 740, so the fill covers 640 to
    // 740.
    EXPECT_NEAR(fill.width, 100.0f, 0.01f);
    // The colour passed in belongs to the fill; its blue part is 1.
    EXPECT_EQ(bar->fillRect->gameObject()->GetComponent<Image>()->color().b, 1.0f);

    // A finger on it neither moves it nor is caught by it.
    input.Press(0, {540, 960});
    Step();
    input.Release(0);
    Step();
    EXPECT_FLOAT_EQ(bar->value(), 0.25f);
    // Being non-interactable is one half of a display bar; the other is that neither image is a
    // raycast target, so a touch can reach whatever lies behind.
    EXPECT_FALSE(bar->GetComponent<Image>()->raycastTarget);
    EXPECT_FALSE(bar->fillRect->gameObject()->GetComponent<Image>()->raycastTarget);
}

TEST_F(UiKitTest, LeavingFadeCoversTheCanvasClearAndTurnsBlackOnStart) {
    int clicks = 0;
    Animator* anim = nullptr;
    {
        // Built as a scene is: the animator wakes into its first state once everything is wired.
        ConstructionScope scope;
        // Made before the fade and placed at the centre of the screen, so the fade lies over it
        // and the press below tests whether touches pass through.
        Button* under = ui::TextButton("Under", canvas->transform(), rounded, Color::white(), "", 40, {0.5f, 0.5f},
                                       {0, 0}, {300, 300});
        under->onClick.Subscribe([&clicks] { ++clicks; });
        anim = ui::LeavingFade(canvas->transform(), "Running");
    }
    ASSERT_NE(anim, nullptr);
    Image* fade = anim->GetComponent<Image>();
    ASSERT_NE(fade, nullptr);
    // The fade has to cover the whole canvas, or a strip of the scene would stay visible when it
    // turns black.
    ExpectRect(fade->rectTransform()->screenRect(), 0, 0, 1080, 1920, "fade");
    Step();
    EXPECT_EQ(anim->CurrentState(), "Running");
    EXPECT_FLOAT_EQ(fade->color().a, 0.0f);

    // Over everything, yet a press goes through it.
    input.Press(0, {540, 960});
    Step();
    input.Release(0);
    Step();
    EXPECT_EQ(clicks, 1);

    // The trigger moves the animator from its first state to the leaving one. Ten frames later the
    // alpha must be strictly between 0 and 1, which tells a gradual fade from a jump; after 40
    // frames in all it has reached its end value.
    anim->SetTrigger("Start");
    Step(10);
    EXPECT_EQ(anim->CurrentState(), "Leaving");
    EXPECT_GT(fade->color().a, 0.0f);
    EXPECT_LT(fade->color().a, 1.0f);
    Step(30);
    EXPECT_FLOAT_EQ(fade->color().a, 1.0f) << "black after half a second";
    EXPECT_FLOAT_EQ(fade->color().r, 0.0f);
}

}  // namespace
}  // namespace rl::test
