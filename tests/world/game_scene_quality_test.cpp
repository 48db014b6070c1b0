// The game scene's lights follow the tier when the scene is created.
#include "world/game_scene_quality.h"

#include <gtest/gtest.h>

#include <cmath>

#include "car/car.h"
#include "engine_fixture.h"
#include "services/game_services.h"
#include "settings/graphics_quality.h"
#include "platform/core/app.h"
#include "platform/render/quality_settings.h"
#include "platform/render/render_settings.h"
#include "profile/player_profile.h"
#include "platform/render/mesh_renderer.h"
#include "world/basic_movement.h"
#include "world/ground_color_progress.h"
#include "world/world_generator.h"
#include "fresh_services.h"

namespace rl::test {
namespace {

class GameSceneQualityTest : public EngineTest {
protected:
    void TearDown() override {
        EngineTest::TearDown();
        Services().quality().Apply(GraphicsQuality::Setting::High);
        QualitySettings::Reset();
    }
};

TEST_F(GameSceneQualityTest, EachTierSetsTheSunThePointLightAndTheSunsMover) {
    for (auto tier : {GraphicsQuality::Setting::Low, GraphicsQuality::Setting::High}) {
        Engine::ResetForTests();
        Services().quality().Apply(tier);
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

// The real scene: the sun it draws with, its mover and the lamp are the ones the tier set,
// and the car's soft patch shows where its sun casts no shadow.
TEST_F(GameSceneQualityTest, TheGameScenesSunAndLampFollowTheTier) {
    struct Case {
        GraphicsQuality::Setting setting;
        bool lampLit;
        LightShadows shadows;
        float intensity;
        Vector3 euler;
        bool sunTurnsWithWorld;
        bool carBlob;
    };
    const Case cases[] = {
        {GraphicsQuality::Setting::Low, false, LightShadows::Hard, 0.55f, {70.0f, 160.0f, 0.0f}, false, false},
        {GraphicsQuality::Setting::High, true, LightShadows::None, 0.6f, {18.81f, 300.06f, 352.43f}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting == GraphicsQuality::Setting::High ? "high" : "low");
        Engine::ResetForTests();
        test::FreshInstall();
        Screen::SetSize(540, 960);
        Services().quality().Apply(c.setting);
        ASSERT_TRUE(SceneManager::LoadScene("Game"));
        Step(2);
        auto* q = GameObject::FindFirstObjectByType<GameSceneQuality>();
        ASSERT_NE(q, nullptr);
        Light* sun = q->sun.get();
        Light* lamp = q->pointLight.get();
        BasicMovement* mover = q->sunMovement.get();
        ASSERT_TRUE(sun && lamp && mover);
        EXPECT_EQ(RenderSettings::sun.get(), sun);
        EXPECT_EQ(sun->type, LightType::Directional);
        EXPECT_EQ(lamp->type, LightType::Point);
        EXPECT_EQ(mover->gameObject(), sun->gameObject());
        EXPECT_EQ(lamp->enabled(), c.lampLit);
        EXPECT_EQ(sun->shadows, c.shadows);
        EXPECT_FLOAT_EQ(sun->intensity, c.intensity);
        EXPECT_EQ(mover->enabled(), c.sunTurnsWithWorld);
        GameObject* blob = q->carBlobShadow.get();
        ASSERT_NE(blob, nullptr);
        EXPECT_EQ(blob->transform()->parent(), GameObject::FindFirstObjectByType<Car>()->transform());
        EXPECT_EQ(blob->activeSelf(), c.carBlob);
        // The low sun stands still; the high one turns with the world from this angle on.
        if (!c.sunTurnsWithWorld) {
            EXPECT_NEAR(std::fabs(glm::dot(sun->transform()->rotation(), Euler(c.euler))), 1.0f, 1e-4f);
        }
    }
}

// The flat patches under traffic and gates on both tiers; the items cast into a map only on
// the high tier.
TEST_F(GameSceneQualityTest, PooledRoadItemsTakeTheTiersShadowStyle) {
    for (auto setting : {GraphicsQuality::Setting::Low, GraphicsQuality::Setting::High}) {
        const bool high = setting == GraphicsQuality::Setting::High;
        SCOPED_TRACE(high ? "high" : "low");
        Engine::ResetForTests();
        test::FreshInstall();
        Screen::SetSize(540, 960);
        Services().quality().Apply(setting);
        ASSERT_TRUE(SceneManager::LoadScene("Game"));
        Step(30);  // both pieces populated, over several frames
        auto* gen = GameObject::FindFirstObjectByType<WorldGenerator>();
        ASSERT_NE(gen, nullptr);
        int fakes = 0, real = 0;
        for (const auto& item : gen->trackedItems()) {
            for (const Ref<MeshRenderer>& ref : item->renderers) {
                MeshRenderer* r = ref.get();
                if (!r) continue;
                if (r->gameObject()->name.rfind("Fake Shadow", 0) == 0) {
                    ++fakes;
                    EXPECT_TRUE(r->gameObject()->activeSelf()) << r->gameObject()->name;
                } else {
                    ++real;
                    EXPECT_EQ(r->shadowCastingMode, high ? ShadowCastingMode::On : ShadowCastingMode::Off)
                        << r->gameObject()->name;
                }
            }
        }
        EXPECT_GT(fakes, 0);
        EXPECT_GT(real, 0);
    }
}

TEST(GameSceneGrade, EachToneTakesItsMoodAndTonesBetweenBlendTheirNeighbours) {
    const std::vector<ColorGrade> moods = {
        {Color(1, 1, 1, 1), Color(1, 1, 1, 1), Color(1, 1, 1, 1)},
        {Color(0.5f, 1, 1, 1), Color(1, 1, 1, 1), Color(1, 1, 1, 1)},
        {Color(0, 1, 1, 1), Color(1, 1, 1, 1), Color(0, 0, 0, 1)},
    };
    const struct {
        float progress, light, fog;
    } cases[] = {{0.0f, 1.0f, 1.0f}, {0.25f, 0.75f, 1.0f}, {0.5f, 0.5f, 1.0f}, {0.75f, 0.25f, 0.5f},
                 {1.0f, 0.0f, 0.0f}, {1.5f, 0.0f, 0.0f}, {-1.0f, 1.0f, 1.0f}, {std::nanf(""), 1.0f, 1.0f}};
    for (const auto& c : cases) {
        const ColorGrade g = GameSceneQuality::GradeAt(moods, c.progress);
        EXPECT_NEAR(g.light.r, c.light, 1e-5f) << c.progress;
        EXPECT_NEAR(g.fog.g, c.fog, 1e-5f) << c.progress;
    }
    EXPECT_EQ(GameSceneQuality::GradeAt({}, 0.5f).light, Color(1, 1, 1, 1));  // no moods: neutral
    EXPECT_EQ(GameSceneQuality::GradeAt({moods[2]}, 0.5f).fog, Color(0, 0, 0, 1));
    // The built-in moods differ from tone to tone and darken the fog by the last.
    const auto built = GameSceneQuality::DefaultMoods();
    ASSERT_GE(built.size(), 2u);
    for (size_t i = 1; i < built.size(); ++i) EXPECT_NE(built[i].light, built[i - 1].light) << i;
    EXPECT_LT(built.back().fog.r, built.front().fog.r);
}

// Over a run the grade follows the ground: the first tone's mood at the start, the next
// ones as the ground darkens, and neutral again once the scene is gone.
TEST_F(GameSceneQualityTest, TheGameScenesGradeFollowsTheGroundsTone) {
    Screen::SetSize(540, 960);
    ASSERT_TRUE(SceneManager::LoadScene("Game"));
    Step(2);
    auto* q = GameObject::FindFirstObjectByType<GameSceneQuality>();
    GroundColorProgress* ground = q ? q->ground.get() : nullptr;
    ASSERT_TRUE(q && ground);
    ASSERT_GE(ground->activeTones.size(), 3u);
    EXPECT_NEAR(GameSceneQuality::ToneProgress(*ground), 0.0f, 1e-4f);
    EXPECT_EQ(RenderSettings::grade.light, GameSceneQuality::GradeAt(q->moods, 0.0f).light);
    // Half way between the first tone and the darkest, then the darkest.
    for (float t : {0.5f, 1.0f}) {
        const Color& a = ground->activeTones.front();
        const Color& b = ground->activeTones.back();
        ground->currentColor = a * (1.0f - t) + b * t;
        ground->blendProgress = 1.0f;
        Step(1);
        EXPECT_NEAR(GameSceneQuality::ToneProgress(*ground), t, 0.02f);
        const ColorGrade want = GameSceneQuality::GradeAt(q->moods, GameSceneQuality::ToneProgress(*ground));
        EXPECT_EQ(RenderSettings::grade.light, want.light) << t;
        EXPECT_EQ(RenderSettings::grade.fog, want.fog) << t;
    }
    Object::Destroy(q->gameObject());
    Step(1);
    EXPECT_EQ(RenderSettings::grade.light, Color(1, 1, 1, 1));
}

TEST_F(GameSceneQualityTest, MissingLightsAreSkipped) {
    Services().quality().Apply(GraphicsQuality::Setting::Low);
    GameObject::Create("Quality")->AddComponent<GameSceneQuality>();  // nothing wired: no crash
    Step(1);
    SUCCEED();
}

}  // namespace
}  // namespace rl::test
