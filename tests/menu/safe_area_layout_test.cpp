// Full-screen roots keep inside the safe area: fitted at creation and again in the frame
// after the screen turns or its safe area changes; the menu's and the run HUD's buttons stay
// clear of a notch.
#include "menu/safe_area_layout.h"

#include <gtest/gtest.h>

#include <string>

#include "engine_fixture.h"
#include "menu_scene_fixture.h"
#include "platform/core/app.h"
#include "platform/ui/rect_transform.h"
#include "profile/player_profile.h"
#include "fresh_services.h"

namespace rl::test {
namespace {

class SafeAreaLayoutTest : public EngineTest {
protected:
    // Screen's size and safe area are static and outlive the test, so they go back to 540 x 960
    // with no safe area for whichever test runs next.
    void TearDown() override {
        EngineTest::TearDown();
        Screen::SetSize(540, 960);
        Screen::ClearSafeArea();
    }
};

// Anchors are fractions of the parent; with all offsets at zero the rect's edges lie on them. The
// 1e-5 tolerance is about 0.02 pixels on a 1920-pixel side.
void ExpectAnchors(const RectTransform* rt, Vector2 mn, Vector2 mx, const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_NEAR(rt->anchorMin().x, mn.x, 1e-5f);
    EXPECT_NEAR(rt->anchorMin().y, mn.y, 1e-5f);
    EXPECT_NEAR(rt->anchorMax().x, mx.x, 1e-5f);
    EXPECT_NEAR(rt->anchorMax().y, mx.y, 1e-5f);
    EXPECT_NEAR(rt->offsetMin().x, 0.0f, 1e-5f);
    EXPECT_NEAR(rt->offsetMin().y, 0.0f, 1e-5f);
    EXPECT_NEAR(rt->offsetMax().x, 0.0f, 1e-5f);
    EXPECT_NEAR(rt->offsetMax().y, 0.0f, 1e-5f);
}

// No UI module runs here: the re-fit is the layout's own.
TEST_F(SafeAreaLayoutTest, FitsAtCreationAndAgainTheFrameAfterTheScreenChanges) {
    Screen::SetSize(1080, 1920);
    // The rect is x, y, width, height with y counted from the bottom, so the safe area runs from
    // 60 to 60 + 1740 = 1800 and leaves out 120 pixels at the top.
    Screen::SetSafeArea({0, 60, 1080, 1740});
    GameObject* go = CreateUiObject("Safe Area");
    RectTransform* rt = EnsureRectTransform(go);
    rt->SetAnchoredPosition({12, 34});  // left over from the editor: cleared
    // Moved and resized this way, the rect would sit off its anchors; the zero-offset checks fail
    // if the layout does not clear both values.
    rt->SetSizeDelta({-50, 20});
    auto* layout = go->AddComponent<SafeAreaLayout>();
    ExpectAnchors(rt, {0, 60 / 1920.0f}, {1, 1800 / 1920.0f}, "at creation, before any frame");
    EXPECT_EQ(layout->lastScreenSize, Vector2Int(1080, 1920));

    struct Change {
        const char* what;
        int width, height;
        bool hasSafeArea;
        Rect safeArea;
        Vector2 anchorMin, anchorMax;
    };
    // The order matters, as each row starts from the previous fit. The zero-sized window therefore
    // expects the anchors of the row before it, which a division by that size would spoil. Two
    // rows change only the safe area and keep the screen size, so watching the size alone is not
    // enough.
    const Change changes[] = {
        {"the notch goes away", 1080, 1920, true, {0, 0, 1080, 1920}, {0, 0}, {1, 1}},
        {"turned to landscape, notch on the left", 1920, 1080, true, {90, 0, 1740, 1080},
         {90 / 1920.0f, 0}, {1830 / 1920.0f, 1}},
        {"turned the other way", 1920, 1080, true, {90, 0, 1740, 1080 - 40},
         {90 / 1920.0f, 0}, {1830 / 1920.0f, 1040 / 1080.0f}},
        {"a window with no size keeps the last fit", 0, 0, true, {0, 0, 0, 0},
         {90 / 1920.0f, 0}, {1830 / 1920.0f, 1040 / 1080.0f}},
        {"back in portrait with no safe area reported", 1080, 1920, false, {}, {0, 0}, {1, 1}},
    };
    Vector2 beforeMin = rt->anchorMin(), beforeMax = rt->anchorMax();
    for (const Change& c : changes) {
        Screen::SetSize(c.width, c.height);
        if (c.hasSafeArea) Screen::SetSafeArea(c.safeArea);
        else Screen::ClearSafeArea();
        // Nothing moves until the next frame's update.
        EXPECT_EQ(rt->anchorMin(), beforeMin) << c.what;
        EXPECT_EQ(rt->anchorMax(), beforeMax) << c.what;
        Step();
        ExpectAnchors(rt, c.anchorMin, c.anchorMax, c.what);
        beforeMin = rt->anchorMin();
        beforeMax = rt->anchorMax();
    }
    // After the turns and the zero-sized window, the size of the last real fit is the one
    // remembered.
    EXPECT_EQ(layout->lastScreenSize, Vector2Int(1080, 1920));
}

// The real scenes under a notch (top) and a home bar (bottom), then turned on their side.
class SafeAreaSceneTest : public MenuSceneTest {
protected:
    void TearDown() override {
        MenuSceneTest::TearDown();
        Screen::SetSize(540, 960);
        Screen::ClearSafeArea();
    }
};

TEST_F(SafeAreaSceneTest, ButtonsAndBarsStayInsideTheSafeArea) {
    struct Scene {
        const char* name;
        std::vector<const char*> objects;
    };
    const Scene scenes[] = {
        {"MainMenu",
         {"Coin Balance", "Nut Balance", "Title", "Profile Button", "Play Button", "Garage Button",
          "Missions Button", "Sound Button"}},
        {"Game", {"Score caption", "Coin caption", "Distance caption", "Pause Button", "Distance Progress"}},
    };
    struct Screenful {
        const char* what;
        int width, height;
        Rect safeArea;
    };
    const Screenful screens[] = {
        {"portrait, notch at the top, home bar below", 540, 960, {0, 34, 540, 960 - 34 - 56}},
        {"turned: notch on the left", 960, 540, {56, 0, 960 - 56, 540}},
        {"a taller notch", 540, 960, {0, 0, 540, 960 - 90}},
    };
    for (const Scene& s : scenes) {
        // Each scene starts from a reset engine and a fresh install, so the menu's pass does not
        // carry over into the game's.
        Engine::ResetForTests();
        test::FreshInstall();
        Screen::SetSize(screens[0].width, screens[0].height);
        // Set before the load, so the roots are created under the first notch; the first pass of
        // the loop below sets the same values again and so checks that fit.
        Screen::SetSafeArea(screens[0].safeArea);
        ASSERT_TRUE(SceneManager::LoadScene(s.name));
        Step(2);
        for (const Screenful& sc : screens) {
            Screen::SetSize(sc.width, sc.height);
            Screen::SetSafeArea(sc.safeArea);
            // The layouts re-fit in the frame after a change, so measuring before this step would
            // read rects fitted to the old screen.
            Step();
            for (const char* name : s.objects) {
                SCOPED_TRACE(std::string(s.name) + ", " + sc.what + ": " + name);
                GameObject* go = GameObject::Find(name);
                ASSERT_NE(go, nullptr);
                const Rect r = go->GetComponent<RectTransform>()->screenRect();
                const Rect& a = sc.safeArea;
                // Half a pixel of slack absorbs rounding. On the first portrait screen y must lie
                // between 34 and 34 + 870 = 904, which leaves 56 pixels for the notch.
                EXPECT_GE(r.x, a.x - 0.5f);
                EXPECT_GE(r.y, a.y - 0.5f);
                EXPECT_LE(r.x + r.width, a.x + a.width + 0.5f);
                EXPECT_LE(r.y + r.height, a.y + a.height + 0.5f);
            }
        }
    }
}

}  // namespace
}  // namespace rl::test
