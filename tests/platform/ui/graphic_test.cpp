// Meshes of images (fill types, slicing), draw order and canvas-group alpha in the overlay.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/overlay.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "ui_fixture.h"

namespace rl::test {
namespace {

using GraphicTest = UiTest;

// Area covered by a mesh (triangles in either winding).
float MeshArea(const VertexHelper& m) {
    float a = 0;
    const auto& v = m.vertices();
    const auto& i = m.indices();
    // Indices are read in threes, so an empty mesh has area 0. Overlapping triangles count twice,
    // so a mesh that draws a region twice gives too large an area.
    for (size_t k = 0; k + 2 < i.size(); k += 3) {
        const Vector3 p = v[i[k]].position, q = v[i[k + 1]].position, r = v[i[k + 2]].position;
        // Half the cross product of two edges. The corners (0,0), (200,0) and (0,200) give 40000 /
        // 2 = 20000.
        a += std::fabs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) * 0.5f;
    }
    return a;
}

// Writes the smallest box around the vertices to the four references. A mesh without vertices
// leaves the box inside out, at 1e9 and -1e9, so the empty radial case does not check bounds.
void Bounds(const VertexHelper& m, float& x0, float& y0, float& x1, float& y1) {
    x0 = y0 = 1e9f;
    x1 = y1 = -1e9f;
    for (const UIVertex& v : m.vertices()) {
        x0 = std::min(x0, v.position.x);
        y0 = std::min(y0, v.position.y);
        x1 = std::max(x1, v.position.x);
        y1 = std::max(y1, v.position.y);
    }
}

// Area and bounds are checked together: the area shows how much is filled, the bounds show on
// which side. An eighth clockwise from the bottom is the triangle from the centre to (0,-100) and
// (-100,-100), with area 5000 of 40000 = 0.125 and both axes running from -100 to 0.
TEST_F(GraphicTest, FillAmountsCoverTheRightPart) {
    struct Case {
        const char* name;
        Image::FillMethod method;
        int origin;
        bool clockwise;
        float amount;
        float area;                // fraction of the 200 x 200 square
        float x0, y0, x1, y1;      // bounds (pivot at the centre), when checked
        bool checkBounds;
    };
    const Case cases[] = {
        {"horizontal from the left", Image::FillMethod::Horizontal, Image::Left, true, 0.3f, 0.3f, -100, -100, -40, 100, true},
        {"horizontal from the right", Image::FillMethod::Horizontal, Image::Right, true, 0.3f, 0.3f, 40, -100, 100, 100, true},
        {"vertical from the top", Image::FillMethod::Vertical, Image::Top, true, 0.25f, 0.25f, -100, 50, 100, 100, true},
        {"radial, empty", Image::FillMethod::Radial360, Image::Radial360Bottom, true, 0.0f, 0.0f, 0, 0, 0, 0, false},
        {"radial, an eighth clockwise from the bottom", Image::FillMethod::Radial360, Image::Radial360Bottom, true, 0.125f, 0.125f, -100, -100, 0, 0, true},
        {"radial, an eighth anticlockwise from the bottom", Image::FillMethod::Radial360, Image::Radial360Bottom, false, 0.125f, 0.125f, 0, -100, 100, 0, true},
        {"radial, a quarter from the top", Image::FillMethod::Radial360, Image::Radial360Top, true, 0.25f, 0.25f, 0, 0, 100, 100, true},
        {"radial, half from the right", Image::FillMethod::Radial360, Image::Radial360Right, true, 0.5f, 0.5f, -100, -100, 100, 0, true},
        {"radial, three quarters", Image::FillMethod::Radial360, Image::Radial360Left, true, 0.75f, 0.75f, -100, -100, 100, 100, true},
        {"radial, full", Image::FillMethod::Radial360, Image::Radial360Bottom, true, 1.0f, 1.0f, -100, -100, 100, 100, true},
    };
    Canvas* canvas = MakeCanvas();
    Image* img = CreateUiObject("Ring", canvas->transform())->AddComponent<Image>();
    // With the pivot at the centre, both axes run from -100 to 100. A 0.3 fill from the left is 60
    // wide and so ends at -40.
    img->rectTransform()->SetSizeDelta({200, 200});
    img->SetType(Image::Type::Filled);
    for (const Case& c : cases) {
        // Adds the case name to any failure inside the loop.
        SCOPED_TRACE(c.name);
        // The same image serves all cases, so each one sets all four fill properties and nothing
        // carries over from the case before.
        img->SetFillMethod(c.method);
        img->SetFillOrigin(c.origin);
        img->SetFillClockwise(c.clockwise);
        img->SetFillAmount(c.amount);
        // Builds the mesh at once, without running a frame.
        img->UpdateGeometry();
        EXPECT_NEAR(MeshArea(img->mesh()) / 40000.0f, c.area, 1e-4f);
        if (c.checkBounds) {
            float x0, y0, x1, y1;
            Bounds(img->mesh(), x0, y0, x1, y1);
            EXPECT_NEAR(x0, c.x0, 1e-3f);
            EXPECT_NEAR(y0, c.y0, 1e-3f);
            EXPECT_NEAR(x1, c.x1, 1e-3f);
            EXPECT_NEAR(y1, c.y1, 1e-3f);
        }
    }
    img->SetFillAmount(7.0f);
    EXPECT_EQ(img->fillAmount(), 1.0f);
    // NaN fails every ordered comparison, so a plain clamp can let it through. It has to count as
    // empty.
    img->SetFillAmount(std::nanf(""));
    EXPECT_EQ(img->fillAmount(), 0.0f);
}

TEST_F(GraphicTest, FilledUvsFollowTheSpriteRectangle) {
    auto tex = std::make_shared<Texture2D>(100, 50);
    Canvas* canvas = MakeCanvas();
    Image* img = CreateUiObject("Bar", canvas->transform())->AddComponent<Image>();
    img->SetSprite(Sprite::Create(tex, 20, 10, 60, 30));
    img->SetType(Image::Type::Filled);
    img->SetFillMethod(Image::FillMethod::Horizontal);
    img->SetFillAmount(0.5f);
    img->UpdateGeometry();
    // Starts inside out, so that the vertices alone decide the range.
    float u0 = 1, u1 = 0;
    for (const UIVertex& v : img->mesh().vertices()) {
        u0 = std::min(u0, v.uv0.x);
        u1 = std::max(u1, v.uv0.x);
    }
    // The sprite covers 20 to 80 of a 100 wide texture, u 0.2 to 0.8. Half filled, it stops at 0.2
    // + 0.3 = 0.5, so the picture is cut off and not squeezed.
    EXPECT_NEAR(u0, 0.2f, 1e-5f);
    EXPECT_NEAR(u1, 0.5f, 1e-5f);
}

TEST_F(GraphicTest, SlicedKeepsCornersAndShrinksThemWhenTooSmall) {
    auto tex = std::make_shared<Texture2D>(64, 64);
    auto sprite = Sprite::Create(tex, 0, 0, 64, 64);
    sprite->borderL = sprite->borderR = sprite->borderB = sprite->borderT = 16;
    Canvas* canvas = MakeCanvas();
    Image* img = CreateUiObject("Card", canvas->transform())->AddComponent<Image>();
    img->SetSprite(sprite);
    img->SetType(Image::Type::Sliced);
    img->rectTransform()->SetSizeDelta({300, 100});
    img->UpdateGeometry();
    // Three by three quads with four vertices of their own each.
    EXPECT_EQ(img->mesh().currentVertCount(), 9 * 4);
    // The nine quads tile the rectangle with no gaps or overlaps.
    EXPECT_NEAR(MeshArea(img->mesh()), 300 * 100, 0.1f);
    // The left-bottom corner quad is 16 x 16 and samples the sprite's corner.
    const UIVertex& c = img->mesh().vertices()[2];
    // Relies on the corner quad being first in the mesh, with vertex 2 on its inner edge: x is
    // -134 and u is 16 / 64 = 0.25.
    EXPECT_NEAR(c.position.x, -150 + 16, 1e-3f);
    EXPECT_NEAR(c.uv0.x, 0.25f, 1e-5f);
    // Narrower than both borders: the borders share the width, the middle column vanishes.
    img->rectTransform()->SetSizeDelta({20, 100});
    img->SetFillCenter(false);
    img->UpdateGeometry();
    // Each border gets 10 of the 20 units. That leaves the left and right columns with three quads
    // each, and the middle column, centre included, adds none.
    EXPECT_EQ(img->mesh().currentVertCount(), 6 * 4);
    // The open centre would be 68 high, 100 less two borders of 16, but it has no width, so the
    // full 2000 is covered.
    EXPECT_NEAR(MeshArea(img->mesh()), 20 * 100 - 0.0f * 68, 0.1f);
}

TEST_F(GraphicTest, OverlayHoldsHierarchyOrderAndMultipliedGroupAlpha) {
    // The canvas with the higher sorting order is created first, so creation order alone would
    // draw the two the wrong way round.
    Canvas* top = MakeCanvas(1);
    Canvas* bottom = MakeCanvas(0);
    RectTransform* outer = Place(top->transform(), "Outer", 0, 0, 100, 100);
    outer->gameObject()->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    RectTransform* inner = Place(outer->transform(), "Inner", 0, 0, 100, 100);
    inner->gameObject()->AddComponent<CanvasGroup>()->SetAlpha(0.4f);
    Image* a = Place<Image>(inner->transform(), "A", 0, 0, 10, 10);
    a->SetColor(Color(1, 0, 0, 0.5f));
    Image* b = Place<Image>(top->transform(), "B", 20, 0, 10, 10);
    Image* under = Place<Image>(bottom->transform(), "Under", 40, 0, 10, 10);
    Image* hidden = Place<Image>(inner->transform(), "Hidden", 60, 0, 10, 10);
    hidden->gameObject()->SetActive(false);
    (void)b;
    (void)under;
    Step();
    // A list of its own, apart from the shared one, so it holds only what this Draw call adds.
    OverlayDrawList list;
    UiModule::Instance().Draw(list);
    const auto& v = list.vertices();
    // An ASSERT because vertices 4 and 8 are read below. With four vertices to a quad, 0, 4 and 8
    // begin the three quads.
    ASSERT_EQ(v.size(), 12u) << "three quads: the inactive one is not drawn";
    // Lower sorting order first, then the top canvas in hierarchy order.
    EXPECT_NEAR(v[0].position.x, 40, 1e-4f);
    EXPECT_NEAR(v[4].position.x, 0, 1e-4f);
    EXPECT_NEAR(v[8].position.x, 20, 1e-4f);
    // The image's own alpha times both groups: 0.5 * 0.5 * 0.4 = 0.1. B is outside the groups and
    // stays at 1.
    EXPECT_NEAR(v[4].color.a, 0.5f * 0.5f * 0.4f, 1e-6f);
    EXPECT_NEAR(v[8].color.a, 1.0f, 1e-6f);

    // Alpha 0 hides a group; it comes back when raised again.
    outer->GetComponent<CanvasGroup>()->SetAlpha(0.0f);
    // Emptied so that the next count is of the second draw alone.
    list.Clear();
    UiModule::Instance().Draw(list);
    // A is gone with its group, which leaves the quads of Under and B.
    EXPECT_EQ(list.vertices().size(), 8u);
}

TEST_F(GraphicTest, AnUnchangedGraphicDoesNotRebuild) {
    Canvas* canvas = MakeCanvas();
    Image* img = Place<Image>(canvas->transform(), "I", 0, 0, 50, 50);
    // Lets the first builds finish, so the count starts from a settled state.
    Step(3);
    const int settled = img->rebuildCount();
    Step(10);
    EXPECT_EQ(img->rebuildCount(), settled);
    img->transform()->SetLocalScale(Vector3(2));  // moving or scaling needs no rebuild
    Step();
    EXPECT_EQ(img->rebuildCount(), settled);
    img->SetColor(Color::red());
    Step();
    // A colour change needs a rebuild, as the colour is part of the vertices, and it costs just
    // one.
    EXPECT_EQ(img->rebuildCount(), settled + 1);
    Screen::SetSize(500, 500);  // a stretched parent is unaffected: fixed size
    // Stretched anchors tie the width to the parent, so the rectangle changes size and the mesh is
    // built again. The screen change in the same frame adds no second rebuild.
    img->rectTransform()->SetAnchors({0, 0}, {1, 0});
    Step();
    EXPECT_EQ(img->rebuildCount(), settled + 2);
}

}  // namespace
}  // namespace rl::test

namespace rl::test {
namespace {

// A headless frame fills the overlay list and no renderer takes it. When the scene goes,
// the list must not keep pointing at its textures: a renderer drawing the list later
// would read freed memory.
TEST_F(UiTest, LeavingASceneDropsTheOverlayBatchesOfItsTextures) {
    Canvas* c = MakeCanvas();
    auto* img = Place<Image>(c->transform(), "img", 0, 0, 100, 50);
    // The texture is created in place, so the test keeps no reference that would hold it alive
    // after the scene is gone.
    img->SetSprite(Sprite::Create(std::make_shared<Texture2D>(8, 8), 0, 0, 8, 8));
    UiModule::Instance().Render();
    // Without a batch in the list to begin with, the last check would prove nothing.
    ASSERT_FALSE(OverlayDrawList::Current().batches().empty());
    Engine::ResetForTests();
    EXPECT_TRUE(OverlayDrawList::Current().batches().empty());
}

}  // namespace
}  // namespace rl::test
