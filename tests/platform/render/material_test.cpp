// Materials, their run-time copies and per-renderer overrides.
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "platform/core/object.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/primitives.h"
#include "platform/render/render_settings.h"

namespace rl::test {
namespace {

// Checks how materials name, default and copy their properties, how a renderer puts its own copy
// or a property block over a shared material, which renderers and which sun the engine picks, and
// the fog formula. Tests that create GameObjects run on the engine fixture, while the plain ones
// only need the objects they build. RenderSettings is static state shared by all tests, so those
// that write to it reset it both before and after.
TEST(MaterialProperties, BothColourNamesAddressTheMainColour) {
    Material m(ShaderKind::Lit);
    EXPECT_EQ(Shader::PropertyToID("_Color"), Shader::PropertyToID("_BaseColor"));
    m.SetColor("_Color", Color(0.2f, 0.4f, 0.6f));
    EXPECT_EQ(m.GetColor("_BaseColor"), Color(0.2f, 0.4f, 0.6f));
    EXPECT_EQ(m.color(), Color(0.2f, 0.4f, 0.6f));
    // What unset properties read as: the values the shaders draw with.
    struct Case {
        const char* name;
        float value;
    } defaults[] = {{"_Alpha", 1.0f}, {"_Flash", 0.0f}, {"_Anything", 0.0f}};
    for (const Case& c : defaults) EXPECT_FLOAT_EQ(m.GetFloat(c.name), c.value) << c.name;
    EXPECT_TRUE(m.HasProperty("_BaseColor"));
    // Never set in this test, yet reported as present: built-in properties count without a write,
    // while an unknown name counts only after one.
    EXPECT_TRUE(m.HasProperty("_Alpha"));
    EXPECT_FALSE(m.HasProperty("_NotAThing"));
    m.SetFloat("_NotAThing", 2.0f);
    EXPECT_TRUE(m.HasProperty("_NotAThing"));
}

TEST(MaterialProperties, KindsCarryTheirQueues) {
    struct Case {
        ShaderKind kind;
        int queue;
    } cases[] = {{ShaderKind::Lit, 2000}, {ShaderKind::Unlit, 2000}, {ShaderKind::Transparent, 3000},
                 {ShaderKind::AdditiveParticles, 3000}, {ShaderKind::Shield, 3000}};
    for (const Case& c : cases) EXPECT_EQ(Material(c.kind).renderQueue(), c.queue) << Shader::Name(c.kind);
    Material m(ShaderKind::Lit);
    m.SetRenderQueue(2450);
    EXPECT_EQ(m.renderQueue(), 2450);
    // Changing the kind drops a queue set by hand, so 2450 gives way to 3000. Code that wants both
    // has to set the queue after the kind.
    m.SetShaderKind(ShaderKind::Transparent);
    EXPECT_EQ(m.renderQueue(), 3000);
    m.SetRenderQueue(-1);  // back to the kind's own
    EXPECT_EQ(m.renderQueue(), 3000);
}

TEST(MaterialProperties, CopiesShareNothingMutable) {
    Material a(ShaderKind::Lit, "Road");
    a.SetColor(Color(1, 0, 0));
    a.SetFloat("_Alpha", 0.5f);
    Material b(a);
    // The id is not copied along with the values, so the two can be told apart even while they are
    // otherwise equal.
    EXPECT_NE(a.sortId(), b.sortId());
    b.SetColor(Color(0, 1, 0));
    b.SetFloat("_Alpha", 0.25f);
    b.name += " (Runtime)";
    // The original is read only after every edit to the copy, so storage shared between them would
    // show up here.
    EXPECT_EQ(a.color(), Color(1, 0, 0));
    EXPECT_FLOAT_EQ(a.GetFloat("_Alpha"), 0.5f);
    EXPECT_EQ(a.name, "Road");
    EXPECT_EQ(b.color(), Color(0, 1, 0));
}

class RendererMaterials : public EngineTest {};

TEST_F(RendererMaterials, MaterialMakesOneCopyPerRendererAndLeavesTheSharedOneAlone) {
    auto shared = Material::Create(ShaderKind::Lit, "Paint");
    shared->SetColor(Color(1, 1, 1));
    GameObject* a = Primitives::Create(PrimitiveType::Cube);
    GameObject* b = Primitives::Create(PrimitiveType::Cube);
    auto* ra = a->GetComponent<MeshRenderer>();
    auto* rb = b->GetComponent<MeshRenderer>();
    ra->SetSharedMaterial(shared);
    rb->SetSharedMaterial(shared);
    // The first call clones the shared material and puts the clone in the renderer's slot. From
    // then on sharedMaterial() returns the clone too, and edits no longer reach other renderers.
    std::shared_ptr<Material> own = ra->material();
    EXPECT_NE(own, shared);
    EXPECT_EQ(ra->material(), own);  // the same copy on later calls
    EXPECT_EQ(ra->sharedMaterial(), own);
    own->SetColor(Color(1, 0, 0));
    EXPECT_EQ(shared->color(), Color(1, 1, 1));
    EXPECT_EQ(rb->sharedMaterial(), shared);
    EXPECT_EQ(own->name, "Paint (Instance)");
    // Giving the renderer another shared material and asking again copies that one.
    auto other = Material::Create(ShaderKind::Unlit, "Other");
    // This replaces the clone made above, so the next material() call must start from the new
    // material and not return the old copy.
    ra->SetSharedMaterial(other);
    EXPECT_EQ(ra->material()->shaderKind(), ShaderKind::Unlit);
}

TEST_F(RendererMaterials, PropertyBlocksAreCopiedWhenSet) {
    GameObject* go = Primitives::Create(PrimitiveType::Sphere);
    auto* r = go->GetComponent<MeshRenderer>();
    MaterialPropertyBlock block;
    block.SetFloat("_Alpha", 0.3f);
    block.SetFloat("_Flash", 0.8f);
    r->SetPropertyBlock(block);
    block.SetFloat("_Alpha", 0.9f);  // later edits need another SetPropertyBlock
    MaterialPropertyBlock read;
    r->GetPropertyBlock(read);
    EXPECT_FLOAT_EQ(read.GetFloat("_Alpha"), 0.3f);
    // Written by name and read by id: both have to lead to the same entry.
    EXPECT_FLOAT_EQ(read.GetFloat(Shader::FlashId()), 0.8f);
    EXPECT_FALSE(read.HasProperty(Shader::BaseColorId()));
}

TEST_F(RendererMaterials, OnlyEnabledRenderersOnActiveObjectsAreListed) {
    auto listed = [](Renderer* r) {
        // The list is fetched anew on each call, so the check sees the effect of the change just
        // before it.
        for (Renderer* x : Renderer::All())
            if (x == r) return true;
        return false;
    };
    GameObject* go = Primitives::Create(PrimitiveType::Cube);
    auto* r = go->GetComponent<MeshRenderer>();
    EXPECT_TRUE(listed(r));
    r->SetEnabled(false);
    EXPECT_FALSE(listed(r));
    r->SetEnabled(true);
    go->SetActive(false);
    EXPECT_FALSE(listed(r));
    go->SetActive(true);
    // A template is never drawn; its clones are.
    GameObject* tmpl = GameObject::CreateTemplate("Crate");
    tmpl->AddComponent<MeshFilter>()->sharedMesh = Primitives::GetMesh(PrimitiveType::Cube);
    auto* tr = tmpl->AddComponent<MeshRenderer>();
    EXPECT_FALSE(listed(tr));
    GameObject* clone = GameObject::Instantiate(tmpl);
    EXPECT_TRUE(listed(clone->GetComponent<MeshRenderer>()));
    // Counted while the clone is still listed, so its removal must lower the size by exactly one.
    size_t before = Renderer::All().size();
    Object::Destroy(clone);
    // The count is read only after a step, which gives the engine a frame to carry out the
    // destruction.
    Step(1);
    EXPECT_EQ(Renderer::All().size(), before - 1);
}

TEST_F(RendererMaterials, SunIsTheBrightestEnabledDirectionalLightUnlessSet) {
    auto light = [](LightType type, float intensity) {
        auto* l = GameObject::Create("Light")->AddComponent<Light>();
        l->type = type;
        l->intensity = intensity;
        return l;
    };
    RenderSettings::Reset();
    EXPECT_EQ(Light::Sun(), nullptr);
    // Brighter than both directional lights, so it would win if intensity were compared without
    // looking at the type.
    light(LightType::Point, 5.0f);
    Light* dim = light(LightType::Directional, 0.5f);
    Light* bright = light(LightType::Directional, 0.9f);
    EXPECT_EQ(Light::Sun(), bright);
    RenderSettings::sun = dim;
    // An explicit choice wins even though the other light is brighter, 0.9 against 0.5.
    EXPECT_EQ(Light::Sun(), dim);
    dim->SetEnabled(false);
    // The setting still names the dim light, but a disabled light is passed over and the search by
    // brightness takes over again.
    EXPECT_EQ(Light::Sun(), bright);
    // Leaves no light of this test behind in the static settings.
    RenderSettings::Reset();
}

TEST(RenderSettingsFog, FogFactorByMode) {
    RenderSettings::Reset();
    RenderSettings::fog = true;
    struct Case {
        FogMode mode;
        float start, end, density, depth, expected;
    } cases[] = {
        {FogMode::Linear, 10, 60, 0, 5, 1.0f},
        {FogMode::Linear, 10, 60, 0, 35, 0.5f},
        {FogMode::Linear, 10, 60, 0, 90, 0.0f},
        {FogMode::Linear, 20, 20, 0, 19, 1.0f},   // an empty span is a wall, not a division by zero
        {FogMode::Linear, 20, 20, 0, 21, 0.0f},
        {FogMode::Exponential, 0, 0, 0.1f, 10, 0.367879f},
        {FogMode::ExponentialSquared, 0, 0, 0.1f, 10, 0.367879f},
        {FogMode::ExponentialSquared, 0, 0, 0.1f, 20, 0.0183156f},
    };
    for (const Case& c : cases) {
        RenderSettings::fogMode = c.mode;
        RenderSettings::fogStartDistance = c.start;
        RenderSettings::fogEndDistance = c.end;
        RenderSettings::fogDensity = c.density;
        // Linear fog is (end - depth) / (end - start) clamped to 0..1: (60 - 35) / 50 = 0.5, while
        // depth 5 would give 1.1 and is held at 1. Exponential is e^-(density * depth), so 0.1 *
        // 10 gives e^-1. The squared mode squares that product first, which changes nothing at 1
        // but gives e^-4 at depth 20.
        EXPECT_NEAR(RenderSettings::FogFactor(c.depth), c.expected, 1e-5f) << int(c.mode) << " at " << c.depth;
    }
    RenderSettings::fog = false;
    // The last case left a density of 0.1, which at this depth would give practically 0, so a
    // factor of 1 shows that the switch overrides the mode.
    EXPECT_EQ(RenderSettings::FogFactor(1000.0f), 1.0f);
    RenderSettings::Reset();
}

}  // namespace
}  // namespace rl::test
