// Rectangles under canvases: anchors, pivots and offsets across screen resizes, canvas
// scaling, layout groups and the safe area.
#include <gtest/gtest.h>

#include "platform/ui/image.h"
#include "platform/ui/layout_element.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/safe_area_fitter.h"
#include "ui_fixture.h"

namespace rl::test {
namespace {

using RectLayoutTest = UiTest;

// Each test builds rectangles under its own canvas, lets Step() run a frame where layout has to
// settle, and compares screenRect() with numbers worked out by hand. Screen space has its origin
// at the bottom left with y pointing up, and this helper allows 0.01 of error per component. Tests
// that resize the screen, change the safe area or rearrange a group step again before reading. The
// expected values depend on the anchors, pivot and size being combined in one fixed way, which the
// first test spells out case by case.
void ExpectRect(const Rect& r, float x, float y, float w, float h, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_NEAR(r.x, x, 0.01f);
    EXPECT_NEAR(r.y, y, 0.01f);
    EXPECT_NEAR(r.width, w, 0.01f);
    EXPECT_NEAR(r.height, h, 0.01f);
}

TEST_F(RectLayoutTest, AnchorsAndPivotsFollowTheScreenSize) {
    struct Case {
        const char* name;
        // `size` is added to the anchor box, so it equals the real size only on an axis where both
        // anchors coincide.
        Vector2 anchorMin, anchorMax, pivot, anchored, size;
        Rect at1000x2000, at500x800;
    };
    // The pivot lands at the anchor point plus `anchored`, and the corner follows from it.
    // Top-right case at 1000 x 2000: pivot at (1000 - 10, 2000 - 20) = (990, 1980), minus the full
    // 100 x 50 gives (890, 1930). Stretched case: 1000 - 40 = 960 wide, and the centred pivot
    // splits the 40 into 20 on either side.
    const Case cases[] = {
        {"centred, fixed size", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100},
         {400, 950, 200, 100}, {150, 350, 200, 100}},
        {"top-right corner, pivot at its own top right", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50},
         {890, 1930, 100, 50}, {390, 730, 100, 50}},
        {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -60},
         {20, 30, 960, 1940}, {20, 30, 460, 740}},
        {"bottom strip, full width, pivot bottom", {0, 0}, {1, 0}, {0.5f, 0}, {0, 15}, {0, 120},
         {0, 15, 1000, 120}, {0, 15, 500, 120}},
        {"stretched vertically at 25% across, pivot left", {0.25f, 0}, {0.25f, 1}, {0, 0.5f}, {5, 0}, {80, 0},
         {255, 0, 80, 2000}, {130, 0, 80, 800}},
    };
    Screen::SetSize(1000, 2000);
    Canvas* canvas = MakeCanvas();
    // Filled in the order of the cases, so index i pairs a rectangle with its expectations in both
    // loops below.
    std::vector<RectTransform*> rts;
    for (const Case& c : cases) {
        RectTransform* rt = CreateUiObject(c.name, canvas->transform())->GetComponent<RectTransform>();
        rt->SetAnchors(c.anchorMin, c.anchorMax);
        rt->SetPivot(c.pivot);
        rt->SetAnchoredPosition(c.anchored);
        rt->SetSizeDelta(c.size);
        rts.push_back(rt);
    }
    Step();
    for (size_t i = 0; i < rts.size(); ++i) {
        const Case& c = cases[i];
        ExpectRect(rts[i]->screenRect(), c.at1000x2000.x, c.at1000x2000.y, c.at1000x2000.width,
                   c.at1000x2000.height, c.name);
    }
    // Nothing is set on the rectangles again. Only the screen changes, so the second column checks
    // that anchors are resolved anew: 25% across plus 5 goes from 255 to 130.
    Screen::SetSize(500, 800);
    Step();
    for (size_t i = 0; i < rts.size(); ++i) {
        const Case& c = cases[i];
        ExpectRect(rts[i]->screenRect(), c.at500x800.x, c.at500x800.y, c.at500x800.width, c.at500x800.height,
                   c.name);
    }
}

TEST_F(RectLayoutTest, NestedRectanglesUseTheirParentsPivotAndScale) {
    Screen::SetSize(1000, 1000);
    Canvas* canvas = MakeCanvas();
    RectTransform* panel = Place(canvas->transform(), "Panel", 100, 100, 400, 200);
    panel->SetPivot({1, 1});  // moving the pivot moves the rectangle, the anchored point stays
    RectTransform* child = CreateUiObject("Child", panel->transform())->GetComponent<RectTransform>();
    // The anchors span the parent's full width and its lower half, and a zero size delta adds
    // nothing, so the child is 400 x 100.
    child->SetAnchors({0, 0}, {1, 0.5f});
    child->SetPivot({0, 0});
    child->SetSizeDelta({0, 0});
    Step();
    // The panel's top-right corner now sits on the anchored point (100, 100), which puts its
    // bottom left at (100 - 400, 100 - 200).
    ExpectRect(panel->screenRect(), -300, -100, 400, 200, "panel");
    ExpectRect(child->screenRect(), -300, -100, 400, 100, "child");
    // Scale and rotation come from the Transform.
    panel->transform()->SetLocalScale(Vector3(0.5f, 0.5f, 1));
    Step();
    // Scaling shrinks towards the panel's pivot at (100, 100), not towards its corner. The panel
    // then covers x -100..100 and y 0..100, and the child keeps the lower half of that.
    ExpectRect(child->screenRect(), -100, 0, 200, 50, "child of a half-scale panel");
    panel->transform()->SetLocalEulerAngles(Vector3(0, 0, 90));
    Step();
    // A rotated rectangle is reported by its upright bounds. The scaled panel reaches 200 left and
    // 100 down from the pivot; a quarter turn anticlockwise makes that 200 down and 100 right, so
    // width and height swap.
    ExpectRect(panel->screenRect(), 100 - 0.0f, 100 - 200, 100, 200, "panel turned a quarter");
}

TEST_F(RectLayoutTest, OffsetsAndSizeDeltaAgree) {
    Canvas* canvas = MakeCanvas();
    RectTransform* rt = CreateUiObject("R", canvas->transform())->GetComponent<RectTransform>();
    rt->SetAnchors({0.2f, 0.1f}, {0.8f, 0.3f});
    // An off-centre pivot makes the anchored position differ from the box's centre, so a mistake
    // in converting between offsets and position would show.
    rt->SetPivot({0.25f, 0.75f});
    // Offsets are measured from the matching corners of the anchor box. Setting the second one
    // must leave the first as it was, which the reads below check.
    rt->SetOffsetMin({10, 20});
    rt->SetOffsetMax({-30, 5});
    EXPECT_NEAR(rt->offsetMin().x, 10, 1e-4f);
    EXPECT_NEAR(rt->offsetMin().y, 20, 1e-4f);
    EXPECT_NEAR(rt->offsetMax().x, -30, 1e-4f);
    EXPECT_NEAR(rt->offsetMax().y, 5, 1e-4f);
    // The size delta is offsetMax minus offsetMin: -30 - 10 = -40 and 5 - 20 = -15. The final size
    // is therefore 648 - 40 = 608 by 384 - 15 = 369.
    EXPECT_NEAR(rt->sizeDelta().x, -40, 1e-4f);
    EXPECT_NEAR(rt->sizeDelta().y, -15, 1e-4f);
    // 1080 x 1920 screen at scale 1: the anchored box is 648 x 384 starting at (216, 192).
    ExpectRect(rt->screenRect(), 226, 212, 608, 369, "from offsets");
}

TEST_F(RectLayoutTest, CanvasScalerMatchesWidthOrHeight) {
    struct Case {
        int w, h;
        float match, scale;
    };
    // At 1080 x 960 the width ratio is 1 and the height ratio 0.5. Match 0 takes the first and
    // match 1 the second; match 0.5 blends them geometrically, sqrt(1 * 0.5) = 0.7071, not the
    // plain average 0.75.
    const Case cases[] = {
        {1080, 1920, 0.5f, 1.0f}, {540, 960, 0.0f, 0.5f},  {540, 960, 1.0f, 0.5f},
        {1080, 960, 0.0f, 1.0f},  {1080, 960, 1.0f, 0.5f}, {1080, 960, 0.5f, 0.70710678f},
    };
    for (const Case& c : cases) {
        Engine::ResetForTests();
        Screen::SetSize(c.w, c.h);
        Canvas* canvas = MakeCanvas(0, {1080, 1920});
        // MakeCanvas has already forced one canvas update with the match value it had then, so the
        // Step() below is needed for this one to count.
        canvas->GetComponent<CanvasScaler>()->matchWidthOrHeight = c.match;
        Step();
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " match " << c.match);
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f);
        // The canvas always covers the screen exactly.
        ExpectRect(canvas->rectTransform()->screenRect(), 0, 0, float(c.w), float(c.h), "canvas");
        // rect() is in canvas units and screenRect() in pixels. At scale 0.5 a 540 pixel screen is
        // 1080 units wide.
        EXPECT_NEAR(canvas->rectTransform()->rect().width * c.scale, float(c.w), 0.01f);
    }
}

TEST_F(RectLayoutTest, HorizontalGroupSharesTheRowAndCanRunRightToLeft) {
    Canvas* canvas = MakeCanvas();
    RectTransform* row = Place(canvas->transform(), "Row", 0, 0, 620, 100);
    auto* group = row->gameObject()->AddComponent<HorizontalLayoutGroup>();
    group->padding = {10, 10, 5, 5};
    group->spacing = 20;
    // With both axes controlled, the group replaces the 50 x 50 given to the cells: heights become
    // 100 - 5 - 5 = 90.
    group->childControlWidth = true;
    group->childControlHeight = true;
    RectTransform* kids[3];
    for (int i = 0; i < 3; ++i) kids[i] = Place(row->transform(), "Cell", 0, 0, 50, 50);
    // The middle one wants 200 and does not grow; the others share what is left.
    auto* le = kids[1]->gameObject()->AddComponent<LayoutElement>();
    le->preferredWidth = 200;
    le->flexibleWidth = 0;
    group->childForceExpandWidth = false;
    kids[0]->gameObject()->AddComponent<LayoutElement>()->flexibleWidth = 1;
    kids[2]->gameObject()->AddComponent<LayoutElement>()->flexibleWidth = 1;
    Step();
    // inner 600, gaps 40, fixed 200: the flexible two get 180 each.
    ExpectRect(kids[0]->screenRect(), 10, 5, 180, 90, "first");
    // Each cell starts one gap after the previous one ends: 10 + 180 + 20 = 210, then 210 + 200 +
    // 20 = 430. The last ends at 610, leaving the right padding of 10.
    ExpectRect(kids[1]->screenRect(), 210, 5, 200, 90, "second");
    ExpectRect(kids[2]->screenRect(), 430, 5, 180, 90, "third");

    // Reversing changes the placing order only; the hierarchy and the widths stay the same.
    group->reverseArrangement = true;
    Step();
    ExpectRect(kids[2]->screenRect(), 10, 5, 180, 90, "third, now first from the left");
    ExpectRect(kids[0]->screenRect(), 430, 5, 180, 90, "first, now at the right");

    // An inactive child leaves the row.
    kids[1]->gameObject()->SetActive(false);
    Step();
    // The middle cell takes its gap with it: 600 - 20 = 580, shared as 290 each, so the other cell
    // starts at 10 + 290 + 20 = 320.
    ExpectRect(kids[2]->screenRect(), 10, 5, 290, 90, "third with the middle gone");
    ExpectRect(kids[0]->screenRect(), 320, 5, 290, 90, "first with the middle gone");
}

TEST_F(RectLayoutTest, VerticalGroupPlacesFixedSizeChildrenByAlignment) {
    Canvas* canvas = MakeCanvas();
    RectTransform* col = Place(canvas->transform(), "Column", 0, 0, 300, 400);
    auto* group = col->gameObject()->AddComponent<VerticalLayoutGroup>();
    group->spacing = 10;
    group->childForceExpandHeight = false;
    group->childForceExpandWidth = false;
    group->childAlignment = TextAnchor::LowerRight;
    RectTransform* a = Place(col->transform(), "A", 0, 0, 100, 50);
    RectTransform* b = Place(col->transform(), "B", 0, 0, 200, 30);
    Step();
    // 90 units of content at the bottom of 400, right aligned.
    ExpectRect(a->screenRect(), 200, 40, 100, 50, "A");
    // The last child is the lowest, at y 0, and A sits above it at 30 + 10 = 40. Each child is
    // right aligned by its own width: 300 - 200 = 100 here, 300 - 100 = 200 for A.
    ExpectRect(b->screenRect(), 100, 0, 200, 30, "B");
}

TEST_F(RectLayoutTest, SafeAreaFitterKeepsThePanelClearOfTheNotch) {
    Screen::SetSize(1000, 2000);
    Canvas* canvas = MakeCanvas();
    RectTransform* panel = CreateUiObject("Safe", canvas->transform())->GetComponent<RectTransform>();
    // The test sets no anchors or size itself, so the panel's rectangle comes from the fitter.
    panel->gameObject()->AddComponent<SafeAreaFitter>();
    Step();
    ExpectRect(panel->screenRect(), 0, 0, 1000, 2000, "no notch: the whole window");
    Screen::SetSafeArea({0, 100, 1000, 1800});
    Step();
    ExpectRect(panel->screenRect(), 0, 100, 1000, 1800, "notch top and bottom");
    Screen::SetSize(2000, 1000);
    // The safe area is in pixels of the new window: 120 + 1760 leaves another 120 free at the
    // right of 2000.
    Screen::SetSafeArea({120, 0, 1760, 1000});
    Step();
    ExpectRect(panel->screenRect(), 120, 0, 1760, 1000, "turned to landscape");
}

TEST_F(RectLayoutTest, ScreenPointToLocalPointRespectsRotationAndScale) {
    Canvas* canvas = MakeCanvas();
    RectTransform* rt = Place(canvas->transform(), "R", 500, 500, 100, 100);
    // The pivot change puts the centre at (500, 500), so the later turn and scale leave the
    // rectangle over 400..600 on both axes.
    rt->SetPivot({0.5f, 0.5f});
    rt->transform()->SetLocalScale(Vector3(2, 2, 1));
    rt->transform()->SetLocalEulerAngles(Vector3(0, 0, 90));
    Step();
    Vector2 local;
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, {500, 560}, local));
    // 60 up on screen is 30 along local +x after a quarter turn at scale 2.
    EXPECT_NEAR(local.x, 30, 1e-3f);
    EXPECT_NEAR(local.y, 0, 1e-3f);
    // The 100 x 100 rectangle covers 200 x 200 on screen, turned.
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(rt, {550, 590}));
    // Just past the top edge at 600; the next point is just past the left edge at 400.
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(rt, {550, 610}));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(rt, {390, 500}));
    // Seen edge-on, no point of the screen lies on it.
    rt->transform()->SetLocalEulerAngles(Vector3(0, 90, 0));
    EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, {550, 560}, local));
}

}  // namespace
}  // namespace rl::test
