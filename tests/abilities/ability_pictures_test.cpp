// The ability effects drawn by the offscreen renderer: a shield shattering on a barrier and a
// revive's sparks, flash and pop-up. The pictures go to the test output folder to be looked at.
#include <cstdlib>
#include <string>
#include <vector>

#include "ability_game_fixture.h"
#include "abilities/neutralized_hazard.h"
#include "platform/physics/physics_world.h"
#include "platform/render/graphics.h"
#include "platform/render/particle_system.h"
#include "platform/tween/tween_module.h"
#include "platform/ui/rtl_label.h"
#include "platform/ui/ui_module.h"

namespace rl::test {
namespace {

std::string PictureDir() {
    const char* dir = std::getenv("TEST_UNDECLARED_OUTPUTS_DIR");
    return dir && *dir ? dir : ".";
}

class AbilityPicturesTest : public AbilityGameTest {
protected:
    void LoadDrawn(const char* carId) {
        Engine::AddModule(TweenModule::Instance());
        Engine::AddModule(&UiModule::Instance());
        Load(carId);
    }
    void TearDown() override {
        Engine::RemoveModule(&UiModule::Instance());
        Engine::RemoveModule(TweenModule::Instance());
        AbilityGameTest::TearDown();
    }
    void Save(const std::string& name) {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        ASSERT_TRUE(Graphics::CaptureFrame(rgba, w, h));
        EXPECT_TRUE(Graphics::WritePng(PictureDir() + "/" + name, rgba, w, h));
    }
    // A barrier just ahead of the car's nose, inside the shield's reach.
    GameObject* BarrierAhead() {
        Vector3 c, s;
        abilities->MeasureColliderBounds(c, s);
        return Hazard(car->transform()->TransformPoint(Vector3(0.3f, c.y, c.z + s.z / 2 + 0.3f)), 0.4f);
    }
};

TEST_F(AbilityPicturesTest, ShieldShattersAndReviveSparks) {
    Engine::ResetForTests();
    ScopedGraphicsDevice device(540, 960);
    if (!device.ok()) GTEST_SKIP() << "no offscreen renderer: " << device.error();

    LoadDrawn("family_sedan");
    Step(40);
    ASSERT_TRUE(abilities->ShieldUp());
    GameObject* h = BarrierAhead();
    Step(5);
    EXPECT_FALSE(abilities->ShieldUp());
    EXPECT_TRUE(NeutralizedHazard::IsNeutralized(h));
    EXPECT_GT(abilities->effects->burst->particleCount(), 20);
    EXPECT_TRUE(hud->popupText->gameObject()->activeSelf());
    Save("ability_shield_break.png");

    LoadDrawn("pickup");
    Step(40);
    ASSERT_TRUE(gm->TryHandleCrash(nullptr));  // against the road: the sparks fly above the car
    Step(8);  // in the body's hidden part of a blink
    EXPECT_GT(abilities->effects->burst->particleCount(), 20);
    EXPECT_TRUE(hud->popupText->gameObject()->activeSelf());
    Save("ability_revive.png");
}

}  // namespace
}  // namespace rl::test
