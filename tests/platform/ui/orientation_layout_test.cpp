// A screen's two arrangements: a rectangle keeps its upright placement, takes its landscape
// one in the frame after the screen turns wider than tall, and gets the upright one back
// when it turns again; a rectangle added on a landscape screen takes its landscape one at once.
#include "platform/ui/orientation_layout.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine_fixture.h"
#include "platform/core/app.h"
#include "platform/ui/rect_transform.h"

namespace rl::test {
namespace {

class OrientationLayoutTest : public EngineTest {
protected:
    void TearDown() override {
        EngineTest::TearDown();
        Screen::SetSize(540, 960);
    }
};

TEST_F(OrientationLayoutTest, RectanglesFollowTheScreenAsItTurns) {
    Screen::SetSize(540, 960);
    GameObject* root = CreateUiObject("Screen");
    auto* layout = root->AddComponent<OrientationLayout>();
    RectTransform* card = EnsureRectTransform(CreateUiObject("Card", root->transform()));
    card->SetAnchors({0.5f, 0.0f}, {0.5f, 0.0f});
    card->SetAnchoredPosition({0.0f, 530.0f});
    card->SetSizeDelta({1000.0f, 800.0f});
    const OrientationLayout::Placement upright = OrientationLayout::Placement::Of(*card);
    const OrientationLayout::Placement side{{1.0f, 0.5f}, {1.0f, 0.5f}, {1.0f, 0.5f}, {-40.0f, 0.0f}, {1000.0f, 700.0f}};
    layout->Add(card, side);
    std::vector<bool> told;
    layout->OnOrientation([&](bool landscape) { told.push_back(landscape); });

    const auto expect = [&](const OrientationLayout::Placement& p, const char* what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(card->anchorMin(), p.anchorMin);
        EXPECT_EQ(card->anchorMax(), p.anchorMax);
        EXPECT_EQ(card->pivot(), p.pivot);
        EXPECT_EQ(card->anchoredPosition(), p.anchoredPosition);
        EXPECT_EQ(card->sizeDelta(), p.sizeDelta);
    };
    expect(upright, "upright, as built");
    Screen::SetSize(1280, 720);
    Step();
    expect(side, "turned on its side");
    EXPECT_TRUE(layout->landscape());
    Screen::SetSize(720, 1280);
    Step();
    expect(upright, "upright again");
    EXPECT_EQ(told, (std::vector<bool>{false, true, false}));

    // Added while the screen is on its side: the landscape placement at once.
    Screen::SetSize(1280, 720);
    Step();
    RectTransform* late = EnsureRectTransform(CreateUiObject("Late", root->transform()));
    layout->Add(late, side);
    EXPECT_EQ(late->anchoredPosition(), side.anchoredPosition);
    // A screen without a size counts as upright.
    Screen::SetSize(0, 0);
    EXPECT_FALSE(OrientationLayout::IsLandscape());
}

}  // namespace
}  // namespace rl::test
