// The label component on top of the text library: caching, digits and placement.
#include <gtest/gtest.h>

#include "platform/render/overlay.h"
#include "platform/text/text_layout.h"
#include "platform/ui/rtl_label.h"
#include "ui_fixture.h"

namespace rl::test {
namespace {

class RtlLabelTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        if (!FontLibrary::Available()) GTEST_SKIP() << "no Persian font installed (fonts-noto-core)";
    }
};

TEST_F(RtlLabelTest, UnchangedLabelReshapesAndRebuildsNothing) {
    Screen::SetSize(540, 960);
    Canvas* canvas = MakeCanvas(0, {1080, 1920});
    RtlLabel* label = Place<RtlLabel>(canvas->transform(), "Score", 40, 1700, 1000, 120);
    label->SetText("امتیاز: 1250");
    Step();
    const int shaped = label->reshapeCount();
    const int built = label->rebuildCount();
    EXPECT_EQ(shaped, 1);
    Step(20);
    EXPECT_EQ(label->reshapeCount(), shaped);
    EXPECT_EQ(label->rebuildCount(), built);
    label->SetText("امتیاز: 1250");  // the same text again is no change
    Step();
    EXPECT_EQ(label->reshapeCount(), shaped);
    label->SetText("امتیاز: 1260");
    Step(5);
    EXPECT_EQ(label->reshapeCount(), shaped + 1);
    EXPECT_EQ(label->text(), "امتیاز: 1260") << "the authored text keeps its Western digits";
    // Colour changes rebuild the mesh from the cached shape without reshaping.
    label->SetAlpha(0.5f);
    Step();
    EXPECT_EQ(label->reshapeCount(), shaped + 1);
}

TEST_F(RtlLabelTest, GlyphsLandInsideTheLabelAtScreenScale) {
    Screen::SetSize(540, 960);
    Canvas* canvas = MakeCanvas(0, {1080, 1920});  // scale 0.5
    RtlLabel* label = Place<RtlLabel>(canvas->transform(), "Title", 100, 800, 800, 200);
    label->fontSize = 80;
    label->alignment = TextAlignH::Right;
    label->SetText("رکورد جدید ثبت شد!");
    label->SetColor(Color(1, 0.8f, 0.2f, 1));
    Step();
    OverlayDrawList list;
    UiModule::Instance().Draw(list);
    ASSERT_FALSE(list.vertices().empty());
    ASSERT_EQ(list.batches().size(), 1u);
    EXPECT_EQ(list.batches()[0].texture, FontLibrary::Atlas());
    EXPECT_TRUE(list.batches()[0].alphaTexture);
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (const OverlayVertex& v : list.vertices()) {
        x0 = std::min(x0, v.position.x);
        x1 = std::max(x1, v.position.x);
        y0 = std::min(y0, v.position.y);
        y1 = std::max(y1, v.position.y);
        EXPECT_EQ(v.color, label->color());
    }
    // The label covers x 50..450, y 400..500 on screen; right aligned text ends near its right edge.
    EXPECT_GE(x0, 50.0f);
    EXPECT_LE(x1, 450.5f);
    EXPECT_GT(x1, 430.0f);
    EXPECT_GE(y0, 400.0f);
    EXPECT_LE(y1, 500.0f);
    // Text 40 px tall on screen: a line of glyphs spans a good part of that, not 80 px.
    EXPECT_LT(y1 - y0, 60.0f);
    EXPECT_GT(y1 - y0, 15.0f);
}

}  // namespace
}  // namespace rl::test
