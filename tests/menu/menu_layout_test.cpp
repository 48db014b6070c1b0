// The menu's layout around its showroom car: on a phone upright and on its side, whatever
// car stands there, the title covers neither the car nor the balances and buttons of the
// top bar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "garage/garage_car_carousel.h"
#include "garage/garage_controller.h"
#include "menu/main_menu.h"
#include "menu/main_menu_ui_preset.h"
#include "menu/menu_scene_fixture.h"
#include "platform/core/app.h"
#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/render/mesh.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "profile/car_catalog.h"
#include "services/game_services.h"

namespace rl::test {
namespace {

// The comparisons are strict, so rects that merely touch do not overlap: one ending at x 100 and
// one starting there give 100 < 100, which is false.
bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The car's box as the camera sees it, in screen pixels.
Rect OnScreen(const Bounds& b) {
    const Vector3 mn = b.min(), mx = b.max();
    // The extremes start inside out, so the first corner replaces all four.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (int i = 0; i < 8; ++i) {
        // The three bits of i choose the far or near end of x, y and z: i = 5 takes the largest x,
        // the smallest y and the largest z. All eight corners are needed, as perspective can make
        // any of them the outermost.
        const Vector3 corner(i & 1 ? mx.x : mn.x, i & 2 ? mx.y : mn.y, i & 4 ? mx.z : mn.z);
        const Vector3 s = Camera::main()->WorldToScreenPoint(corner);
        x0 = std::min(x0, s.x), y0 = std::min(y0, s.y), x1 = std::max(x1, s.x), y1 = std::max(y1, s.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// Cuts to whole pixels, which is enough for the failure messages it serves.
std::string Str(const Rect& r) {
    return "(" + std::to_string(int(r.x)) + ", " + std::to_string(int(r.y)) + ", " + std::to_string(int(r.width)) +
           " x " + std::to_string(int(r.height)) + ")";
}

class MenuLayoutTest : public MenuSceneTest {
protected:
    // The test ends on its last screen size, 2400 by 1080, so the upright one is restored for
    // whatever runs next.
    void TearDown() override {
        Screen::SetSize(540, 960);
        MenuSceneTest::TearDown();
    }
};

TEST_F(MenuLayoutTest, TheTitleLeavesTheCarAndTheTopBarClear) {
    PlayerPrefs::SetInt("UserConsent", 1);
    const auto catalog = CarCatalog::Load();
    // With a single car the test would say nothing about cars of different shapes.
    ASSERT_GT(catalog->Count(), 1);
    // Every car is unlocked first, so that selecting it below is a choice the profile can really
    // hold.
    for (const CarDefinition& car : catalog->cars) Services().profile().UnlockCar(car.id);
    struct Size {
        int w, h;
    };
    for (Size size : {Size{540, 960}, Size{1280, 720}, Size{1024, 768}, Size{2400, 1080}}) {
        for (const CarDefinition& car : catalog->cars) {
            const std::string where = std::to_string(size.w) + "x" + std::to_string(size.h) + ", " + car.id;
            SCOPED_TRACE(where);
            // The size and the selected car are set before loading, because the scene is built
            // from them.
            Screen::SetSize(size.w, size.h);
            Services().profile().Data().selectedCarId = car.id;
            ASSERT_TRUE(SceneManager::LoadScene("MainMenu"));
            // Gives the layout and the showroom time to settle before anything is measured.
            Step(30);
            auto* preset = GameObject::FindFirstObjectByType<MainMenuUIPreset>();
            auto* menu = GameObject::FindFirstObjectByType<MainMenu>();
            ASSERT_NE(preset, nullptr);
            ASSERT_NE(menu, nullptr);
            const Rect title = preset->titlePanelImage->rectTransform()->screenRect();
            Bounds bounds;
            const CarDefinition* shown = nullptr;
            // Fails when no car stands in front, so an empty showroom cannot pass as a title that
            // covers nothing.
            ASSERT_TRUE(menu->garage->showroom->TryGetFrontCar(bounds, shown));
            const Rect carRect = OnScreen(bounds);
            EXPECT_FALSE(Overlap(title, carRect)) << "the title " << Str(title) << " covers the car " << Str(carRect);
            for (Image* other : {preset->coinPanelImage.get(), preset->nutPanelImage.get(),
                                 preset->garageIconImage.get(), preset->playIconImage.get()})
                EXPECT_FALSE(Overlap(title, other->rectTransform()->screenRect()))
                    << "the title " << Str(title) << " covers " << other->gameObject()->name;
            GameObject* profile = GameObject::Find("Profile Button");
            ASSERT_NE(profile, nullptr);
            EXPECT_FALSE(Overlap(title, profile->GetComponent<RectTransform>()->screenRect()));
            // Staying clear of the others must not be achieved by sliding off the side of the
            // screen.
            EXPECT_GE(title.x, 0.0f);
            EXPECT_LE(title.x + title.width, float(size.w));
        }
    }
}

}  // namespace
}  // namespace rl::test
