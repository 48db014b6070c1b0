// Pointer events per finger, raycasts, canvas groups and keyboard navigation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/time.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "ui_fixture.h"

namespace rl::test {
namespace {

// Writes every event it receives into a shared log, tagged with its object's name.
class EventLogger final : public Component,
                          public IPointerEnterHandler,
                          public IPointerExitHandler,
                          public IPointerDownHandler,
                          public IPointerUpHandler,
                          public IPointerClickHandler {
public:
    // Borrowed, not owned: the vector must outlive every event this component can still receive.
    // While it is null, events are dropped without a trace.
    std::vector<std::string>* log = nullptr;
    void OnPointerEnter(PointerEventData& e) override { Add("enter", e); }
    void OnPointerExit(PointerEventData& e) override { Add("exit", e); }
    void OnPointerDown(PointerEventData& e) override { Add("down", e); }
    void OnPointerUp(PointerEventData& e) override { Add("up", e); }
    void OnPointerClick(PointerEventData& e) override { Add("click", e); }

private:
    // Builds entries such as "Inner:down:2" from object name, event and finger id. Loggers that
    // share one vector therefore record the delivery order across objects, not just within one.
    void Add(const char* what, const PointerEventData& e) {
        if (log) log->push_back(gameObject()->name + ":" + what + ":" + std::to_string(e.pointerId));
    }
};

class EventSystemTest : public UiTest {
protected:
    // The Image and the Button sit on the same object, so a test can get the Image back from the
    // returned Button to change its tint or its raycastTarget.
    Button* MakeButton(Transform* parent, const char* name, float x, float y, float w = 200, float h = 100) {
        Image* img = Place<Image>(parent, name, x, y, w, h);
        Button* b = img->gameObject()->AddComponent<Button>();
        // The callback keeps the bare name pointer and reads it only when a click fires, so pass a
        // string literal or something else that outlives the button.
        b->onClick.Subscribe([this, name] { clicks.push_back(name); });
        return b;
    }
    // Button names in click order. Comparing the whole vector checks the number of clicks too,
    // since a double click event would add a second entry.
    std::vector<std::string> clicks;
};

// Widgets that read touches themselves claim fingers: a finger stays claimed while any
// claimant holds it, and a claimant lets go of all its fingers at once.
TEST_F(EventSystemTest, FingerClaimsLastUntilTheirLastClaimantLetsGo) {
    GameObject* a = GameObject::Create("Claimant A");
    GameObject* b = GameObject::Create("Claimant B");
    EXPECT_FALSE(EventSystem::FingerClaimed(4));

    EventSystem::ClaimFinger(4, a);
    EventSystem::ClaimFinger(4, a);  // twice by one claimant is one claim
    EventSystem::ClaimFinger(4, b);
    EventSystem::ClaimFinger(5, a);
    // From here finger 4 is held by b alone and finger 5 by a. Had the repeated claim above
    // counted twice, a would still hold finger 4 after b lets go, and the check after b's release
    // would fail.
    EventSystem::ReleaseFinger(4, a);
    EXPECT_TRUE(EventSystem::FingerClaimed(4)) << "b still holds it";
    EventSystem::ReleaseFinger(4, b);
    EXPECT_FALSE(EventSystem::FingerClaimed(4));
    EXPECT_TRUE(EventSystem::FingerClaimed(5));
    EXPECT_EQ(EventSystem::current(), nullptr) << "claims need no event system";
    EventSystem::ReleaseFingers(a);
    EXPECT_FALSE(EventSystem::FingerClaimed(5));
}

TEST_F(EventSystemTest, TwoFingersEachKeepTheirOwnPress) {
    Canvas* canvas = MakeCanvas();
    Button* button = MakeButton(canvas->transform(), "Nitro", 100, 100);
    Step();
    EventSystem* es = EventSystem::current();
    ASSERT_NE(es, nullptr);

    // Finger 3 holds the button; finger 7 steers on open screen.
    input.Press(3, {150, 150});
    // The button covers x 100 to 300, so finger 3 lands on it and finger 7 well outside.
    input.Press(7, {800, 1200});
    Step();
    EXPECT_TRUE(es->OwnsFinger(3));
    EXPECT_FALSE(es->OwnsFinger(7));
    EXPECT_TRUE(es->IsPointerOverGameObject(3));
    EXPECT_FALSE(es->IsPointerOverGameObject(7));
    EXPECT_TRUE(button->IsPressed());
    // The buffer has room for more than the one expected finger, so a second one counted by
    // mistake would show in the result. The count is asserted first because owned[0] is unset when
    // nothing was written.
    int owned[4];
    ASSERT_EQ(es->FingersOwnedByUi(owned, 4), 1);
    EXPECT_EQ(owned[0], 3);

    // The free finger slides over the button and lifts there: it never becomes the button's.
    input.Move(7, {160, 140});
    // Ownership is settled at the press, while being over an object follows the current position.
    // That is why finger 7 can be over the button and still not belong to the UI.
    Step();
    EXPECT_FALSE(es->OwnsFinger(7));
    EXPECT_TRUE(es->IsPointerOverGameObject(7));
    input.Release(7);
    Step();
    EXPECT_TRUE(clicks.empty());
    EXPECT_TRUE(button->IsPressed()) << "finger 3 still holds it";

    // The owner may wander off and back while held; lifting on the button clicks once.
    input.Move(3, {900, 900});
    Step();
    EXPECT_TRUE(es->OwnsFinger(3));
    input.Move(3, {120, 120});
    Step();
    input.Release(3);
    Step();
    EXPECT_EQ(clicks, std::vector<std::string>{"Nitro"});
    EXPECT_FALSE(es->OwnsFinger(3));
    EXPECT_FALSE(button->IsPressed());
    // Ownership has already ended in the frame of the release; the pointer record is looked up
    // only after one more frame.
    Step();
    EXPECT_EQ(es->GetPointer(3), nullptr) << "a lifted touch leaves the screen";
}

TEST_F(EventSystemTest, ReleaseOffTheButtonDoesNotClick) {
    Canvas* canvas = MakeCanvas();
    MakeButton(canvas->transform(), "Play", 100, 100);
    // Press, move and release each get a frame of their own, so the event system sees them as
    // separate changes.
    input.Press(0, {150, 150});
    Step();
    input.Move(0, {600, 600});
    Step();
    input.Release(0);
    Step();
    EXPECT_TRUE(clicks.empty());
    // A touch that simply vanishes (cancelled) does not click either.
    input.Press(1, {150, 150});
    Step();
    // The finger was last seen on the button, so treating its disappearance as a normal lift would
    // produce a click here.
    input.Clear();
    Step();
    EXPECT_TRUE(clicks.empty());
    EXPECT_FALSE(EventSystem::current()->OwnsFinger(1));
}

TEST_F(EventSystemTest, EventsArriveInOrderAndEnterExitFollowsTheHierarchy) {
    Canvas* canvas = MakeCanvas();
    std::vector<std::string> log;
    Image* panel = Place<Image>(canvas->transform(), "Panel", 0, 0, 500, 500);
    // Both loggers write to the same vector, which is what lets the test compare the order between
    // Panel and Inner.
    panel->gameObject()->AddComponent<EventLogger>()->log = &log;
    Image* inner = Place<Image>(panel->transform(), "Inner", 100, 100, 100, 100);
    inner->gameObject()->AddComponent<EventLogger>()->log = &log;

    input.Press(2, {150, 150});  // on Inner, inside Panel
    Step();
    input.Move(2, {300, 300});  // still in Panel, off Inner
    Step();
    // The finger lifts over Panel, which also handles up and click, yet Panel gets neither because
    // the press went to Inner.
    input.Release(2);
    Step();
    const std::vector<std::string> expected = {
        "Inner:enter:2", "Panel:enter:2",  // entering the child enters its parents too
        "Inner:down:2",                    // the press goes to the deepest handler only
        "Inner:exit:2",                    // Panel keeps its hover
        "Inner:up:2",                      // up goes to what was pressed; no click off it
        "Panel:exit:2",                    // a lifted touch leaves everything
    };
    EXPECT_EQ(log, expected);
}

TEST_F(EventSystemTest, TopmostTargetTakesThePress) {
    struct Case {
        const char* name;
        int backOrder, frontOrder;   // canvas sorting orders
        bool frontRaycastTarget;
        const char* expected;
    };
    // Both buttons cover the same spot, so only the ordering decides. With orders 0 and 0 the
    // canvas made later wins; with 5 against 0 the earlier one does.
    const Case cases[] = {
        {"later canvas on top", 0, 0, true, "Front"},
        {"higher sorting order wins over creation order", 5, 0, true, "Back"},
        {"not a raycast target lets it through", 0, 0, false, "Back"},
    };
    for (const Case& c : cases) {
        // Each row rebuilds its scene from a reset engine. The click list belongs to the fixture,
        // so it has to be emptied separately or the last row's name would stay in it.
        Engine::ResetForTests();
        clicks.clear();
        Canvas* back = MakeCanvas(c.backOrder);
        Canvas* front = MakeCanvas(c.frontOrder);
        MakeButton(back->transform(), "Back", 100, 100);
        Button* f = MakeButton(front->transform(), "Front", 100, 100);
        f->GetComponent<Image>()->raycastTarget = c.frontRaycastTarget;
        input.Clear();
        input.Press(0, {150, 150});
        Step();
        input.Release(0);
        Step();
        EXPECT_EQ(clicks, std::vector<std::string>{c.expected}) << c.name;
    }
}

TEST_F(EventSystemTest, CanvasGroupsGateRaycastsAndInteraction) {
    struct Case {
        const char* name;
        bool outerBlocks, innerBlocks, innerIgnoresParents, interactable;
        const char* expectedClick;  // nullptr: nobody
        bool ownsFinger;
    };
    // Without ignoreParentGroups, both groups must block for Top to be hit: outer false and inner
    // true lets the press through to Below. With it, only the inner flag counts. The finger is
    // owned in every row, since one of the two buttons catches it.
    const Case cases[] = {
        {"groups that block and allow", true, true, false, true, "Top", true},
        {"outer group lets presses fall through to what is below", false, true, false, true, "Below", true},
        {"a group ignoring its parents blocks again", false, true, true, true, "Top", true},
        {"not interactable: it still catches the press, nothing clicks", true, true, false, false, nullptr, true},
    };
    for (const Case& c : cases) {
        Engine::ResetForTests();
        clicks.clear();
        Canvas* canvas = MakeCanvas();
        MakeButton(canvas->transform(), "Below", 100, 100);
        RectTransform* outer = Place(canvas->transform(), "Outer", 0, 0, 1080, 1920);
        CanvasGroup* og = outer->gameObject()->AddComponent<CanvasGroup>();
        og->blocksRaycasts = c.outerBlocks;
        og->interactable = c.interactable;
        RectTransform* inner = Place(outer->transform(), "Inner", 0, 0, 1080, 1920);
        CanvasGroup* ig = inner->gameObject()->AddComponent<CanvasGroup>();
        ig->blocksRaycasts = c.innerBlocks;
        ig->ignoreParentGroups = c.innerIgnoresParents;
        Button* top = MakeButton(inner->transform(), "Top", 100, 100);
        input.Clear();
        input.Press(0, {150, 150});
        Step();
        // Checked while the finger is still down, because ownership ends with the release.
        EXPECT_EQ(EventSystem::current()->OwnsFinger(0), c.ownsFinger) << c.name;
        if (!c.interactable) {
            // Nothing was set on Top itself: its disabled state comes from the outer group,
            // through the inner one.
            EXPECT_EQ(top->currentSelectionState(), Selectable::SelectionState::Disabled);
        }
        input.Release(0);
        Step();
        // The null case needs its own branch, as a std::string must not be built from a null
        // pointer.
        if (c.expectedClick) {
            EXPECT_EQ(clicks, std::vector<std::string>{c.expectedClick}) << c.name;
        } else {
            EXPECT_TRUE(clicks.empty()) << c.name;
        }
    }
}

TEST_F(EventSystemTest, ColourTintFollowsPressAndFadesOnUnscaledTime) {
    Canvas* canvas = MakeCanvas();
    Button* b = MakeButton(canvas->transform(), "B", 100, 100);
    b->colors.pressedColor = Color(0.5f, 0.5f, 0.5f, 1);
    b->colors.fadeDuration = 0.1f;
    Image* img = b->GetComponent<Image>();
    // Lets the tint settle on the normal colour, so that the fade measured below starts from a
    // known value.
    Step();
    EXPECT_EQ(img->tintColor(), b->colors.normalColor);
    Time::SetTimeScale(0.0f);  // paused: the tint must still move
    input.Press(0, {150, 150});
    // Red fades from 1 to 0.5 over 0.1 s, so after 0.05 s it is 1 - 0.5 * 0.5 = 0.75.
    Step(1, 0.05f);
    EXPECT_NEAR(img->tintColor().r, 0.75f, 0.01f) << "half way after half the fade";
    Step(1, 0.05f);
    EXPECT_NEAR(img->tintColor().r, 0.5f, 1e-4f);
    // The finger is still down, so this also shows that disabled wins over pressed. Three frames
    // of 0.05 s outlast the 0.1 s fade, which allows an exact comparison.
    b->SetInteractable(false);
    Step(3, 0.05f);
    EXPECT_EQ(img->tintColor(), b->colors.disabledColor);
    EXPECT_EQ(img->color(), Color::white()) << "the authored colour is left alone";
}

TEST_F(EventSystemTest, ArrowKeysMoveBetweenButtonsAndReturnPresses) {
    Canvas* canvas = MakeCanvas();
    // Three buttons in a row at y 800, with Below under Middle at y 400. Screen y grows upwards,
    // so a move of (0, -1) goes from Middle to Below.
    Button* left = MakeButton(canvas->transform(), "Left", 100, 800);
    Button* middle = MakeButton(canvas->transform(), "Middle", 400, 800);
    Button* right = MakeButton(canvas->transform(), "Right", 700, 800);
    Button* below = MakeButton(canvas->transform(), "Below", 400, 400);
    EventSystem* es = nullptr;
    Step();
    es = EventSystem::current();
    es->firstSelectedGameObject = middle->gameObject();

    input.PressMove(1, 0);  // the first key only brings focus on screen
    Step();
    EXPECT_EQ(es->currentSelectedGameObject(), middle->gameObject());
    input.PressMove(1, 0);
    Step();
    EXPECT_EQ(es->currentSelectedGameObject(), right->gameObject());
    input.PressMove(1, 0);  // nothing further right: focus stays
    Step();
    EXPECT_EQ(es->currentSelectedGameObject(), right->gameObject());
    // Goes back to Middle first, which sits straight above Below.
    input.PressMove(-1, 0);
    Step();
    input.PressMove(0, -1);
    Step();
    EXPECT_EQ(es->currentSelectedGameObject(), below->gameObject());
    EXPECT_EQ(below->currentSelectionState(), Selectable::SelectionState::Selected);
    // Submit reaches the selected button through the same onClick as a finger does, so it lands in
    // the same click list.
    input.PressSubmit();
    Step();
    EXPECT_EQ(clicks, std::vector<std::string>{"Below"});

    // A disabled button is skipped.
    below->SetInteractable(false);
    // Focus is put back on Middle by hand. With Below disabled there is no other target downwards,
    // so focus stays.
    middle->Select();
    input.PressMove(0, -1);
    Step();
    EXPECT_EQ(es->currentSelectedGameObject(), middle->gameObject());

    // With navigation switched off (a modal overlay), keys do nothing.
    es->sendNavigationEvents = false;
    // Left is enabled and lies in this direction, so focus would move if the switch were ignored.
    // The submit would likewise add a second click.
    input.PressMove(-1, 0);
    input.PressSubmit();
    Step();
    EXPECT_EQ(es->currentSelectedGameObject(), middle->gameObject());
    EXPECT_EQ(clicks.size(), 1u);
    (void)left;
}

TEST_F(EventSystemTest, SliderFollowsTheFingerAndKeys) {
    Canvas* canvas = MakeCanvas();
    Slider* slider = Place<Slider>(canvas->transform(), "Slider", 100, 100, 400, 40);
    Image* bg = slider->gameObject()->AddComponent<Image>();
    (void)bg;
    // The fill area is as wide as the slider, so the fill's width on screen shows the value
    // directly: 150 of 200 over 400 units gives 300.
    RectTransform* fillArea = Place(slider->transform(), "Fill Area", 0, 0, 400, 40);
    RectTransform* fill = CreateUiObject("Fill", fillArea->transform())->GetComponent<RectTransform>();
    fill->SetSizeDelta({0, 0});
    slider->fillRect = fill;
    slider->SetMinValue(0);
    slider->SetMaxValue(200);
    std::vector<float> changes;
    slider->onValueChanged.Subscribe([&](float v) { changes.push_back(v); });

    // The slider spans x 100 to 500, so x 400 is (400 - 100) / 400 = 0.75, or 150 on the 0 to 200
    // range. The press alone sets the value, with no drag needed.
    input.Press(0, {400, 120});  // 75% along
    Step();
    EXPECT_NEAR(slider->value(), 150, 1e-3f);
    EXPECT_NEAR(fill->screenRect().width, 300, 1e-3f);
    input.Move(0, {50, 120});  // past the start: clamps
    Step();
    EXPECT_EQ(slider->value(), 0);
    input.Release(0);
    Step();
    // One change from the press (150) and one from the move (0); lifting the finger adds none.
    ASSERT_EQ(changes.size(), 2u);

    slider->SetWholeNumbers(true);
    // The silent setter still rounds, 10.6 to 11, but the list of changes stays at two.
    slider->SetValueWithoutNotify(10.6f);
    EXPECT_EQ(slider->value(), 11);
    EXPECT_EQ(changes.size(), 2u);
    slider->SetValue(1e9f);
    EXPECT_EQ(slider->value(), 200);
    slider->Select();
    // With whole numbers on, one key press moves the value by 1, here from the clamped maximum of
    // 200 to 199.
    input.PressMove(-1, 0);
    Step();
    EXPECT_EQ(slider->value(), 199);
    slider->SetInteractable(false);
    // An enabled slider would jump to (150 - 100) / 400 * 200 = 25 here, far enough from 199 for a
    // wrong reaction to show.
    input.Press(1, {150, 120});
    Step();
    EXPECT_EQ(slider->value(), 199) << "a disabled slider ignores the finger";
}

}  // namespace
}  // namespace rl::test
