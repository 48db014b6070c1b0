// The car on show in the real main menu honks when it is tapped: with its own tap horn, once
// per cooldown, never through a control drawn over it or while the garage is open, and a tap
// on it does not also start a run.
#include <gtest/gtest.h>

#include "audio/audio_manager.h"
#include "audio/menu_car_honk.h"
#include "garage/garage_car_carousel.h"
#include "menu/main_menu.h"
#include "menu/main_menu_ui_preset.h"
#include "menu/menu_scene_fixture.h"
#include "platform/audio/audio_source.h"
#include "platform/core/app.h"
#include "platform/core/time.h"
#include "platform/input/scripted_input.h"
#include "platform/render/camera.h"
#include "platform/render/mesh.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "profile/car_definition.h"
#include "services/game_services.h"

namespace rl::test {
namespace {

class MenuCarHonkTest : public MenuSceneTest {
protected:
    void SetUp() override {
        MenuSceneTest::SetUp();
        Screen::SetSize(540, 960);
        PlayerPrefs::SetInt("UserConsent", 1);
        input.Clear();
        Services().audio().Bootstrap();
        SceneManager::LoadScene("MainMenu");
        Step(3);
        menu = GameObject::FindFirstObjectByType<MainMenu>();
        carousel = GameObject::FindFirstObjectByType<GarageCarCarousel>();
        ASSERT_NE(GameObject::FindFirstObjectByType<MenuCarHonk>(), nullptr);
        ASSERT_NE(carousel, nullptr);
        Bounds b;
        const CarDefinition* car = nullptr;
        ASSERT_TRUE(carousel->TryGetFrontCar(b, car));
        const Vector3 s = Camera::main()->WorldToScreenPoint(b.center);
        onCar = Vector2(s.x, s.y);
        const CarSoundProfile* profile = Services().audio().GetCarProfile(car->id);
        ASSERT_NE(profile, nullptr);
        horn = profile->hornTap;
        ASSERT_NE(horn, nullptr);
    }
    // A touch down and up at a pixel on the next frame, then `frames` frames.
    void Tap(const Vector2& at, int frames = 1) {
        const int f = Time::frameCount() + 1;
        input.Touch(f, f, at);
        Step(frames);
    }
    int Honks() const { return Services().audio().ClipStarts(); }
    bool HornSounding() const {
        for (int i = 0; i < AudioManager::OneShotVoices; ++i)
            if (AudioSource* s = Services().audio().OneShotSource(i); s->isPlaying() && s->clip == horn) return true;
        return false;
    }

    ScriptedInput input;
    MainMenu* menu = nullptr;
    GarageCarCarousel* carousel = nullptr;
    Vector2 onCar{0.0f};
    AudioClipRef horn;
};

}  // namespace

TEST_F(MenuCarHonkTest, ATapOnTheCarHonksItsHornOncePerCooldownAndStartsNoRun) {
    const int before = Honks();
    Tap(onCar);
    EXPECT_EQ(Honks(), before + 1);
    EXPECT_TRUE(HornSounding());
    Step(11);  // 0.2 s after the first tap: still cooling down
    Tap(onCar);
    EXPECT_EQ(Honks(), before + 1);
    Step(12);  // 0.42 s after the first
    Tap(onCar);
    EXPECT_EQ(Honks(), before + 2);
    Step(30);
    EXPECT_FALSE(menu->isLoadingGame);

    // Beside the car the background is only background: no honk, and no run either (the menu
    // starts one from its play button).
    Tap({40.0f, onCar.y});
    EXPECT_EQ(Honks(), before + 2);
    EXPECT_FALSE(menu->isLoadingGame);
}

TEST_F(MenuCarHonkTest, NoHonkWhileTheGarageIsOpen) {
    const int before = Honks();
    carousel->SetGarageOpen(true);
    Step(2);
    Tap(onCar);
    EXPECT_EQ(Honks(), before);
}

TEST_F(MenuCarHonkTest, NoHonkThroughAControlOverTheCar) {
    const int before = Honks();
    // The play button moved over the car takes the tap (and starts the run).
    Button* play = GameObject::FindFirstObjectByType<MainMenuUIPreset>()->playButton.get();
    auto* rect = play->GetComponent<RectTransform>();
    const Rect r = rect->screenRect();
    const float scale = play->GetComponentInParent<Canvas>()->rootCanvas()->scaleFactor();
    rect->SetAnchoredPosition(rect->anchoredPosition() + (onCar - Vector2(r.x + r.width / 2, r.y + r.height / 2)) / scale);
    Step(1);
    const Rect moved = rect->screenRect();
    ASSERT_NEAR(moved.x + moved.width / 2, onCar.x, 1.0f);
    ASSERT_NEAR(moved.y + moved.height / 2, onCar.y, 1.0f);
    Tap(onCar, 3);
    EXPECT_EQ(Honks(), before);
    EXPECT_TRUE(menu->isLoadingGame);
}

}  // namespace rl::test
