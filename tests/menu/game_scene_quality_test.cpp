// The game scene's lights follow the tier when the scene is created.
#include "menu/game_scene_quality.h"

#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "menu/graphics_quality.h"
#include "platform/render/quality_settings.h"
#include "world/basic_movement.h"

namespace rl::test {
namespace {

class GameSceneQualityTest : public EngineTest {
protected:
    void TearDown() override {
        EngineTest::TearDown();
        GraphicsQuality::Apply(GraphicsQuality::Setting::High);
        QualitySettings::Reset();
    }
};

TEST_F(GameSceneQualityTest, EachTierSetsTheSunThePointLightAndTheSunsMover) {
    for (auto tier : {GraphicsQuality::Setting::Low, GraphicsQuality::Setting::High}) {
        Engine::ResetForTests();
        GraphicsQuality::Apply(tier);
        const bool high = tier == GraphicsQuality::Setting::High;
        Light* sun = nullptr;
        Light* lamp = nullptr;
        BasicMovement* mover = nullptr;
        GameSceneQuality* q = nullptr;
        {
            ConstructionScope scope;  // wired first, woken together as a loaded scene is
            GameObject* sunGo = GameObject::Create("Sun");
            sun = sunGo->AddComponent<Light>();
            sun->type = LightType::Directional;
            sun->shadows = LightShadows::Soft;
            mover = sunGo->AddComponent<BasicMovement>();
            lamp = GameObject::Create("Lamp")->AddComponent<Light>();
            q = GameObject::Create("Quality")->AddComponent<GameSceneQuality>();
            q->sun = sun;
            q->sunMovement = mover;
            q->pointLight = lamp;
        }
        const GameSceneQuality::SunSetup& want = high ? q->highSun : q->lowSun;
        EXPECT_EQ(lamp->enabled(), high);
        EXPECT_EQ(sun->shadows, want.shadows);
        EXPECT_FLOAT_EQ(sun->intensity, want.intensity);
        EXPECT_EQ(mover->enabled(), want.rotatesWithWorld);
        Quaternion r = Euler(want.rotation);
        EXPECT_NEAR(std::fabs(glm::dot(sun->transform()->rotation(), r)), 1.0f, 1e-4f);
    }
}

TEST_F(GameSceneQualityTest, MissingLightsAreSkipped) {
    GraphicsQuality::Apply(GraphicsQuality::Setting::Low);
    GameObject::Create("Quality")->AddComponent<GameSceneQuality>();  // nothing wired: no crash
    Step(1);
    SUCCEED();
}

}  // namespace
}  // namespace rl::test
