// The game scene's lights follow the tier when the scene is created.
#include "menu/game_scene_quality.h"

#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "menu/graphics_quality.h"
#include "platform/core/app.h"
#include "platform/render/quality_settings.h"
#include "platform/render/render_settings.h"
#include "profile/player_profile.h"
#include "platform/render/mesh_renderer.h"
#include "world/basic_movement.h"
#include "world/world_generator.h"

namespace rl::test {
namespace {

class GameSceneQualityTest : public EngineTest {
protected:
    void TearDown() override {
        EngineTest::TearDown();
        // The tier and the quality level are static, and the tests here leave whichever they
        // applied last. Both are put back after the base teardown, so later tests do not inherit
        // Low.
        GraphicsQuality::Apply(GraphicsQuality::Setting::High);
        QualitySettings::Reset();
    }
};

// Expected values come from the component's own lowSun and highSun, so this checks that they are
// carried over to the lights. The next test pins the actual numbers of the game scene.
TEST_F(GameSceneQualityTest, EachTierSetsTheSunThePointLightAndTheSunsMover) {
    for (auto tier : {GraphicsQuality::Setting::Low, GraphicsQuality::Setting::High}) {
        Engine::ResetForTests();
        // The tier has to be in place before the scope below closes, because the component acts on
        // it when it wakes.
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
            // A starting value for the tier's setup to replace.
            sun->shadows = LightShadows::Soft;
            mover = sunGo->AddComponent<BasicMovement>();
            lamp = GameObject::Create("Lamp")->AddComponent<Light>();
            q = GameObject::Create("Quality")->AddComponent<GameSceneQuality>();
            q->sun = sun;
            q->sunMovement = mover;
            q->pointLight = lamp;
        }
        // Read from the component after it woke, so the comparison uses the setup it really holds.
        const GameSceneQuality::SunSetup& want = high ? q->highSun : q->lowSun;
        EXPECT_EQ(lamp->enabled(), high);
        EXPECT_EQ(sun->shadows, want.shadows);
        EXPECT_FLOAT_EQ(sun->intensity, want.intensity);
        EXPECT_EQ(mover->enabled(), want.rotatesWithWorld);
        Quaternion r = Euler(want.rotation);
        // A quaternion and its negative describe the same turn, so the dot product may be 1 or -1
        // and its size is what counts. No frame has been stepped yet, so the mover has not turned
        // the sun away from its starting angle.
        EXPECT_NEAR(std::fabs(glm::dot(sun->transform()->rotation(), r)), 1.0f, 1e-4f);
    }
}

// The real scene: the sun it draws with, its mover and the lamp are the ones the tier set.
TEST_F(GameSceneQualityTest, TheGameScenesSunAndLampFollowTheTier) {
    struct Case {
        GraphicsQuality::Setting setting;
        bool lampLit;
        LightShadows shadows;
        float intensity;
        Vector3 euler;
        bool sunTurnsWithWorld;
    };
    // Written out as literals, so a change to the scene's numbers fails here even if the component
    // still applies them faithfully. The lamp is lit and the sun moves on the high tier alone.
    const Case cases[] = {
        {GraphicsQuality::Setting::Low, false, LightShadows::Hard, 0.55f, {70.0f, 160.0f, 0.0f}, false},
        {GraphicsQuality::Setting::High, true, LightShadows::None, 0.6f, {18.81f, 300.06f, 352.43f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting == GraphicsQuality::Setting::High ? "high" : "low");
        // Each pass starts from an empty engine and a clean profile, so the second tier is not
        // judged on objects left by the first.
        Engine::ResetForTests();
        PlayerProfile::ResetForTests();
        Screen::SetSize(540, 960);
        GraphicsQuality::Apply(c.setting);
        ASSERT_TRUE(SceneManager::LoadScene("Game"));
        Step(2);
        auto* q = GameObject::FindFirstObjectByType<GameSceneQuality>();
        ASSERT_NE(q, nullptr);
        Light* sun = q->sun.get();
        Light* lamp = q->pointLight.get();
        BasicMovement* mover = q->sunMovement.get();
        // Stops here if a field is unset, since the checks below use all three pointers.
        ASSERT_TRUE(sun && lamp && mover);
        // If rendering used some other light, the tier's settings would be right and still not be
        // seen.
        EXPECT_EQ(RenderSettings::sun.get(), sun);
        EXPECT_EQ(sun->type, LightType::Directional);
        EXPECT_EQ(lamp->type, LightType::Point);
        // The mover turns the object it sits on, so it has to share that object with the sun.
        EXPECT_EQ(mover->gameObject(), sun->gameObject());
        EXPECT_EQ(lamp->enabled(), c.lampLit);
        EXPECT_EQ(sun->shadows, c.shadows);
        EXPECT_FLOAT_EQ(sun->intensity, c.intensity);
        EXPECT_EQ(mover->enabled(), c.sunTurnsWithWorld);
        // The low sun stands still; the high one turns with the world from this angle on.
        if (!c.sunTurnsWithWorld) {
            EXPECT_NEAR(std::fabs(glm::dot(sun->transform()->rotation(), Euler(c.euler))), 1.0f, 1e-4f);
        }
    }
    // The fixture's own TearDown does not touch the profile, so the test clears what playing the
    // scene may have written.
    PlayerProfile::ResetForTests();
}

// Real shadows on the high tier; the flat stand-ins under traffic and gates on the low one.
TEST_F(GameSceneQualityTest, PooledRoadItemsTakeTheTiersShadowStyle) {
    // Both tiers load the same scene, so the two shadow styles are checked on the same kinds of
    // items.
    for (auto setting : {GraphicsQuality::Setting::Low, GraphicsQuality::Setting::High}) {
        const bool high = setting == GraphicsQuality::Setting::High;
        SCOPED_TRACE(high ? "high" : "low");
        Engine::ResetForTests();
        PlayerProfile::ResetForTests();
        Screen::SetSize(540, 960);
        GraphicsQuality::Apply(setting);
        ASSERT_TRUE(SceneManager::LoadScene("Game"));
        Step(30);  // both pieces populated, over several frames
        auto* gen = GameObject::FindFirstObjectByType<WorldGenerator>();
        ASSERT_NE(gen, nullptr);
        int fakes = 0, real = 0;
        for (const auto& item : gen->trackedItems()) {
            for (const Ref<MeshRenderer>& ref : item->renderers) {
                MeshRenderer* r = ref.get();
                // A reference may no longer lead to a renderer, and such entries are skipped.
                if (!r) continue;
                // Matches the start of the name, so a numbered copy such as "Fake Shadow (2)"
                // counts while a name with the words further in does not.
                if (r->gameObject()->name.rfind("Fake Shadow", 0) == 0) {
                    ++fakes;
                    // Looks at the object's own switch, so an item that is waiting inactive in the
                    // pool is still judged correctly.
                    EXPECT_EQ(r->gameObject()->activeSelf(), !high) << r->gameObject()->name;
                } else {
                    ++real;
                    EXPECT_EQ(r->shadowCastingMode, high ? ShadowCastingMode::On : ShadowCastingMode::Off)
                        << r->gameObject()->name;
                }
            }
        }
        // Guards the loop above: with no items, or with just one kind, its checks would pass
        // without having tested anything.
        EXPECT_GT(fakes, 0);
        EXPECT_GT(real, 0);
    }
    PlayerProfile::ResetForTests();
}

TEST_F(GameSceneQualityTest, MissingLightsAreSkipped) {
    GraphicsQuality::Apply(GraphicsQuality::Setting::Low);
    GameObject::Create("Quality")->AddComponent<GameSceneQuality>();  // nothing wired: no crash
    Step(1);
    // Getting this far is the result; there is no value to compare.
    SUCCEED();
}

}  // namespace
}  // namespace rl::test
