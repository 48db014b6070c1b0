// Ability effects sized to the car's body, their emission switching, and the shield's mesh.
#include <gtest/gtest.h>

#include "abilities/car_ability_effects.h"
#include "abilities/shield_mesh.h"
#include "car/car.h"
#include "car/car_visual_variant.h"
#include "engine_fixture.h"
#include "platform/render/mesh.h"
#include "platform/render/particle_system.h"
#include "platform/render/primitives.h"

namespace rl::test {
namespace {

using CarAbilityEffectsTest = EngineTest;

// A car whose body is one box of the given size, centred 0.5 m above its origin.
CarAbilityEffects* MakeCar(const Vector3& body) {
    GameObject* root = GameObject::Create("Car");
    auto* car = root->AddComponent<Car>();
    GameObject* box = Primitives::Create(PrimitiveType::Cube, "Body");
    box->transform()->SetParent(root->transform(), false);
    box->transform()->SetLocalPosition({0.0f, 0.5f, 0.0f});
    // The primitive cube is one unit a side, so its local scale is the body's size in metres: 1.6
    // across gives the half width of 0.8 used in the cases below.
    box->transform()->SetLocalScale(body);
    auto* fx = root->AddComponent<CarAbilityEffects>();
    (void)car;
    return fx;
}

TEST_F(CarAbilityEffectsTest, SizedToTheCarBody) {
    struct Case {
        Vector3 body;
        float scale;
        float spread;
        int flames;
        float shieldHalfWidth;
    };
    // A length of 2.2 gives scale 1.0, while 4.0 stops at 1.6 and 1.5 at 0.8. The shield's half
    // width is 1.55 times the body's: 0.8 becomes 1.24, but the narrow body's 0.3 would give
    // 0.465, so the floor of 0.7 applies.
    for (Case c : {Case{{1.6f, 1.0f, 4.0f}, 1.6f, 0.27f, 2, 0.8f * 1.55f},   // long: scale capped
                   {{1.6f, 1.0f, 1.5f}, 0.8f, 0.27f, 2, 0.8f * 1.55f},   // short: scale floored
                   {{0.6f, 0.5f, 2.2f}, 1.0f, 0.0f, 1, 0.7f}}) {         // narrow: one centre flame, shield floored
        SCOPED_TRACE(c.body.z);
        // Each case starts from an emptied engine, so the previous car and its effects are gone
        // before the next is measured.
        Engine::ResetForTests();
        CarAbilityEffects* fx = MakeCar(c.body);
        // Must be set before Build, which places the flames: a spread of 0 leaves a single flame
        // instead of a pair.
        fx->exhaustSpread = c.spread;
        fx->Build(fx->GetComponent<Car>(), true, true, true, true);
        EXPECT_NEAR(fx->CarScale(), c.scale, 1e-4f);
        EXPECT_EQ(static_cast<int>(fx->flames.size()), c.flames);
        EXPECT_EQ(fx->glows.size(), fx->flames.size());
        EXPECT_NEAR(fx->shieldScale.x, c.shieldHalfWidth, 1e-4f);
        EXPECT_EQ(fx->thrusters.size(), 6u);
        EXPECT_EQ(fx->jetCores.size(), 4u);
        EXPECT_TRUE(fx->burst && fx->flash);
        // Stops here if the car is not set, since the next line dereferences it.
        ASSERT_TRUE(fx->car);
        EXPECT_EQ(fx->car->AbilityEffectsRoot.get(), fx->root.get());
    }
}

// A body that names three exhausts gets a flame and a glow at each, in order.
TEST_F(CarAbilityEffectsTest, NamedExhaustsGetTheFlames) {
    CarAbilityEffects* fx = MakeCar({1.6f, 1.0f, 4.0f});
    // The exhaust list has to be filled before Build runs, because the flames are created there.
    auto* variant = fx->gameObject()->AddComponent<CarVisualVariant>();
    const Vector3 points[3] = {{-0.4f, 0.3f, -2.0f}, {0.0f, 0.35f, -2.0f}, {0.4f, 0.3f, -2.0f}};
    for (const Vector3& p : points) {
        GameObject* ex = GameObject::Create("Exhaust");
        ex->transform()->SetParent(fx->transform(), false);
        ex->transform()->SetLocalPosition(p);
        variant->exhausts.emplace_back(ex->transform());
    }
    fx->Build(fx->GetComponent<Car>(), true, false, true, false);
    // The loop below indexes all three flames, so a wrong count must end the test here.
    ASSERT_EQ(fx->flames.size(), 3u);
    ASSERT_EQ(fx->glows.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // The flame hangs under a mount, and it is the mount's local position that has to match
        // the exhaust's.
        const Vector3 at = fx->flames[static_cast<size_t>(i)]->transform()->parent()->localPosition();
        EXPECT_NEAR(glm::length(at - points[i]), 0.0f, 1e-5f) << i;
    }
}

TEST_F(CarAbilityEffectsTest, FlameRatesSwitchOnlyWhenTheyChange) {
    CarAbilityEffects* fx = MakeCar({1.6f, 1.0f, 4.0f});
    fx->Build(fx->GetComponent<Car>(), true, false, true, false);
    ParticleSystem* flame = fx->flames[0].get();
    ParticleSystem* glow = fx->glows[0].get();
    // Full nitro means 70 particles a second, so 0.01 asks for only 0.7 and the flame does not
    // start.
    fx->SetNitro(0.01f);
    EXPECT_FALSE(flame->isPlaying());
    fx->SetNitro(0.5f);
    EXPECT_TRUE(flame->isEmitting());
    EXPECT_FLOAT_EQ(flame->emission.rateOverTime.constant(), 35.0f);
    // The glow runs at 45 % of the flame's rate: 35 * 0.45 = 15.75.
    EXPECT_FLOAT_EQ(glow->emission.rateOverTime.constant(), 15.75f);
    fx->SetNitro(0.505f);  // less than one particle a second: left alone
    EXPECT_FLOAT_EQ(flame->emission.rateOverTime.constant(), 35.0f);
    fx->SetNitro(0.0f);
    EXPECT_FALSE(flame->isEmitting());
    fx->NitroIgnite();
    // Emission is off and no frame is stepped after the ignition, so the count is exactly the
    // burst.
    EXPECT_EQ(flame->particleCount(), 8);
}

TEST_F(CarAbilityEffectsTest, ShieldFlickerOnlyDims) {
    CarAbilityEffects* fx = MakeCar({1.6f, 1.0f, 4.0f});
    fx->Build(fx->GetComponent<Car>(), false, true, true, false);
    fx->shield->SetActive(true);
    fx->shieldAlpha = 0.8f;
    float lowest = 1.0f, highest = 0.0f;
    fx->SetShieldWarning(1.0f);
    for (int i = 0; i < 30; ++i) {
        Step(1);
        // Pinned again after each step, then LateUpdate is called directly, so the alpha read back
        // varies with the flicker alone.
        fx->shieldAlpha = 0.8f;
        fx->LateUpdate();
        const float a = fx->shieldBlock.GetFloat(Shader::PropertyToID("_Alpha"));
        lowest = std::min(lowest, a);
        highest = std::max(highest, a);
    }
    // The flicker spans 0.2 to 1 times the base alpha, here 0.16 to 0.8. The tight tolerance
    // requires both ends to be reached within the 30 frames.
    EXPECT_NEAR(lowest, 0.8f * 0.2f, 1e-5f);
    EXPECT_NEAR(highest, 0.8f, 1e-5f);
    fx->SetShieldWarning(0.0f);
    for (int i = 0; i < 5; ++i) {
        Step(1);
        fx->shieldAlpha = 0.8f;
        fx->LateUpdate();
        EXPECT_FLOAT_EQ(fx->shieldBlock.GetFloat(Shader::PropertyToID("_Alpha")), 0.8f);
    }
}

TEST(ShieldMeshTest, OneSubdivisionIsEightyFlatFacesBuiltOnce) {
    auto mesh = ShieldMesh::Build(1);
    // An icosahedron's 20 faces split into four each make 80, and flat shading shares no corners
    // between them: 80 * 3 = 240 vertices, with as many indices.
    EXPECT_EQ(mesh->vertexCount(), 240);
    EXPECT_EQ(mesh->triangles().size(), 240u);
    for (const Vector3& v : mesh->vertices()) EXPECT_NEAR(glm::length(v), 1.0f, 1e-5f);
    EXPECT_EQ(mesh->name, "Shield Icosphere");
    EXPECT_EQ(ShieldMesh::Get(), ShieldMesh::Get());
}

}  // namespace
}  // namespace rl::test
