/*
 * Checks how the ground colour darkens as a run's distance grows. A test builds a world whose road
 * material has a known colour, writes a distance into the current run and steps frames of chosen
 * length, then reads the tones, the blend state and the run-time material. The distance selects a
 * tone, and the shown colour moves towards it over a timed blend. BeginRun comes before the
 * distance is set, since both act on the profile's current run.
 */
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "profile/player_profile.h"
#include "world/ground_color_progress.h"
#include "world/world_generator.h"
#include "services/game_services.h"

namespace rl::test {
namespace {

class GroundColorTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
    }
    void TearDown() override {
        EngineTest::TearDown();
    }
    // Puts the generator and the colour component on one object, and fills in both while the
    // construction scope is still open. Passing no tones leaves the component to build its own
    // ladder.
    GroundColorProgress* Make(std::vector<Color> tones = {}, std::shared_ptr<Material> follower = nullptr) {
        ConstructionScope scope;
        GameObject* go = GameObject::Create("World");
        auto* gen = go->AddComponent<WorldGenerator>();
        gen->dimensions = {8.0f, 4.0f};
        road = Material::Create(ShaderKind::Lit, "Road");
        road->SetColor("_BaseColor", Color(0.4f, 0.5f, 0.6f));
        gen->meshMaterial = road;
        auto* g = go->AddComponent<GroundColorProgress>();
        g->tones = std::move(tones);
        if (follower) g->followerMaterials.push_back(follower);
        return g;
    }
    static void SetDistance(float d) { Services().profile().CurrentRun().distance = d; }
    std::shared_ptr<Material> road;
};

// Eleven tones give ten steps of 600 distance units, so 599 is still step 0, 600 gives 1/10 and
// 1200 targets index 2.
TEST_F(GroundColorTest, DifficultyFollowsTheStepsAndBlendsRestart) {
    GroundColorProgress* g = Make();
    Services().profile().BeginRun();
    Step(1);
    EXPECT_EQ(g->activeTones.size(), 11u);
    EXPECT_EQ(g->groundMaterial->name, "Road (Runtime)");
    EXPECT_NE(g->groundMaterial, road) << "the road gets a run-time copy";
    EXPECT_EQ(g->groundMaterial->GetColor("_BaseColor"), g->activeTones[0]);
    SetDistance(599.0f);
    Step(1);
    EXPECT_FLOAT_EQ(g->Progress(), 0.0f);
    SetDistance(600.0f);
    Step(1, 0.25f);  // an eighth into the 2 s blend
    EXPECT_NEAR(g->Progress(), 0.1f, 1e-6f);
    EXPECT_NEAR(g->blendProgress, 0.125f, 1e-5f);
    Color mid = g->currentColor;
    EXPECT_NE(mid, g->activeTones[1]);
    // A new step during the blend starts again from the colour shown now.
    SetDistance(1200.0f);
    // A zero-length frame lets the restart be seen before the blend advances, so blendFrom must
    // equal the mid colour exactly.
    Step(1, 0.0f);
    EXPECT_EQ(g->blendFrom, mid);
    EXPECT_EQ(g->targetIndex, 2);
    // Ten frames of 0.25 s make 2.5 s, enough to finish the 2 s blend.
    Step(10, 0.25f);
    EXPECT_EQ(g->groundMaterial->GetColor("_BaseColor"), g->activeTones[2]);
    // 9000 / 600 would be step 15, past the last tone, so progress is held at 1.
    SetDistance(9000.0f);
    Step(1);
    EXPECT_FLOAT_EQ(g->Progress(), 1.0f);
    // The last tone keeps the road's hue with the darkest tone's saturation and value.
    float h0, s0, v0, h1, s1, v1, hd, sd, vd;
    Color::RGBToHSV(g->activeTones.front(), h0, s0, v0);
    Color::RGBToHSV(g->activeTones.back(), h1, s1, v1);
    Color::RGBToHSV(g->darkestTone, hd, sd, vd);
    EXPECT_NEAR(h1, h0, 1e-4f);
    EXPECT_NEAR(v1, vd, 1e-4f);
    EXPECT_NEAR(s1, sd, 1e-4f);
}

// With a single tone there is no step to climb, so even a huge distance leaves progress at 0.
TEST_F(GroundColorTest, OneToneMeansNoDifficulty) {
    GroundColorProgress* g = Make({Color(0.3f, 0.3f, 0.3f)});
    Services().profile().BeginRun();
    SetDistance(50000.0f);
    Step(2);
    EXPECT_FLOAT_EQ(g->Progress(), 0.0f);
}

TEST_F(GroundColorTest, FollowersKeepTheirRatioToTheGround) {
    auto grass = Material::Create(ShaderKind::Lit, "Grass");
    grass->SetColor("_BaseColor", Color(0.8f, 0.5f, 0.3f, 0.5f));  // twice the road's red
    GroundColorProgress* g = Make({}, grass);
    GameObject* spray = GameObject::Create("spray");
    auto* r = spray->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(grass);
    g->Follow(spray->transform());
    ASSERT_NE(r->sharedMaterial(), grass);
    EXPECT_EQ(r->sharedMaterial(), g->followerCopies[0]);
    Services().profile().BeginRun();
    for (float d : {0.0f, 600.0f, 3000.0f}) {
        SetDistance(d);
        // 20 frames of 0.2 s are 4 s, so the blend has settled before the colours are compared.
        Step(20, 0.2f);
        Color ground = g->groundMaterial->GetColor("_BaseColor");
        Color f = g->followerCopies[0]->GetColor("_BaseColor");
        EXPECT_NEAR(f.r, ground.r * 2.0f, 1e-4f) << d;
        // Alpha is not scaled with the ground; it stays at the follower's own 0.5.
        EXPECT_NEAR(f.a, 0.5f, 1e-6f);
    }
}

TEST_F(GroundColorTest, NoRoadMaterialDisablesIt) {
    GroundColorProgress* g = nullptr;
    {
        ConstructionScope scope;
        GameObject* go = GameObject::Create("World");
        go->AddComponent<WorldGenerator>();
        g = go->AddComponent<GroundColorProgress>();
    }
    // Progress must still be callable on the disabled component and answer 0.
    EXPECT_FALSE(g->enabled());
    EXPECT_FALSE(g->Ready());
    EXPECT_FLOAT_EQ(g->Progress(), 0.0f);
}

}  // namespace
}  // namespace rl::test
