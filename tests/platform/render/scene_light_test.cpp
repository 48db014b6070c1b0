// Light beyond the sun's: halos around small emissive parts where the level has them, and
// the scene's colour grade, which tints the sun, the shade and the fog but not emission.
#include <cmath>

#include "platform/core/object.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/primitives.h"
#include "platform/render/quality_settings.h"
#include "render_test_support.h"

namespace rl::test {
namespace {

class SceneLight : public RenderTest {
protected:
    void TearDown() override {
        RenderTest::TearDown();
        QualitySettings::Reset();
    }
    static void UseLevel(const std::string& name) {
        for (size_t i = 0; i < QualitySettings::levels().size(); ++i)
            if (QualitySettings::levels()[i].name == name) QualitySettings::SetQualityLevel(static_cast<int>(i));
        ASSERT_EQ(QualitySettings::current().name, name);
    }
};

GameObject* Box(const Vector3& pos, float size, const Color& base, const Color& emission = Color(0, 0, 0, 1),
                ShaderKind kind = ShaderKind::Lit) {
    GameObject* go = Primitives::Create(PrimitiveType::Cube);
    go->transform()->SetPosition(pos);
    go->transform()->SetLocalScale(Vector3(size, size, 0.1f));
    auto m = Material::Create(kind);
    m->SetColor(base);
    m->SetColor("_EmissionColor", emission);
    m->SetFloat("_Smoothness", 0.0f);  // no highlight: the light is the sun's and the shade's alone
    go->GetComponent<MeshRenderer>()->SetSharedMaterial(m);
    return go;
}

TEST_F(SceneLight, SmallEmissivePartsGlowBeyondTheirEdgeOnlyWhereTheLevelHasHalos) {
    struct Case {
        const char* name;
        const char* level;
        float size;     // of the emissive part, metres across
        bool wall;      // an opaque wall between it and the camera
        bool halo;      // red light just beyond the part's edge
    } cases[] = {
        {"a lamp on High", "High", 0.5f, false, true},
        {"a lamp on Low", "Low", 0.5f, false, false},
        {"a lit panel on High", "High", 3.0f, false, false},
        {"a lamp behind a wall", "High", 0.5f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::ResetForTests();
        RenderSettings::Reset();
        MakeCamera(Vector3(0, 0, -5), IdentityRotation());
        UseLevel(c.level);
        Box(Vector3(0.0f), c.size, Color(0, 0, 0, 1), Color(1.0f, 0.2f, 0.1f, 1.0f));
        if (c.wall) Box(Vector3(0, 0, -1.5f), 2.0f, Color(0.3f, 0.3f, 0.3f, 1.0f), Color(0, 0, 0, 1), ShaderKind::Unlit);
        Frame();
        // 15 cm past the part's edge (or on the wall in front of it).
        const Rgb beside = AtScreen(Camera::main()->WorldToScreenPoint(Vector3(c.size * 0.5f + 0.15f, 0.0f, 0.0f)));
        const int ground = c.wall ? 77 : 0;
        if (c.halo) {
            EXPECT_GT(beside.r, ground + 30);
            EXPECT_GT(beside.r, beside.b + 20);
            EXPECT_GT(Graphics::lastFrameStats().glows, 0);
        } else {
            EXPECT_NEAR(beside.r, ground, 4);
        }
        // The part itself shows its light on every level.
        if (!c.wall) {
            EXPECT_GT(AtScreen(Camera::main()->WorldToScreenPoint(Vector3(0.0f))).r, 230);
        }
    }
}

TEST_F(SceneLight, TheGradeTintsTheSunTheShadeAndTheBackgroundButNotEmission) {
    MakeCamera(Vector3(0, 0, -5), IdentityRotation(), Color(0.5f, 0.5f, 0.5f, 1));
    GameObject* sunGo = GameObject::Create("Sun");
    auto* sun = sunGo->AddComponent<Light>();
    sun->type = LightType::Directional;
    sunGo->transform()->SetRotation(LookRotation(Vector3(0, 0, 1)));  // shining along +z, onto the panels' faces
    Box(Vector3(-1.2f, 0, 0), 1.0f, Color(0.5f, 0.5f, 0.5f, 1));
    // Too large for a halo, which would add light of its own.
    Box(Vector3(1.5f, 0, 0), 1.8f, Color(0, 0, 0, 1), Color(0.0f, 0.8f, 0.0f, 1.0f));
    const Vector3 panel = Camera::main()->WorldToScreenPoint(Vector3(-1.2f, 0, 0));
    const Vector3 lamp = Camera::main()->WorldToScreenPoint(Vector3(1.5f, 0, 0));
    const int bgX = 4, bgY = kH - 4;

    Frame();
    const Rgb panelBefore = AtScreen(panel), lampBefore = AtScreen(lamp), bgBefore = At(bgX, bgY);
    RenderSettings::grade = {Color(0.5f, 1, 1, 1), Color(1, 0.5f, 1, 1), Color(1, 1, 0.5f, 1)};
    Frame();
    const Rgb panelAfter = AtScreen(panel), lampAfter = AtScreen(lamp), bgAfter = At(bgX, bgY);

    // Panel: 0.5 x (ambient x shade + sun x light), channel by channel.
    EXPECT_NEAR(panelBefore.r, 154, 6);
    EXPECT_NEAR(panelAfter.r, 91, 6);   // the sun's red halved
    EXPECT_NEAR(panelAfter.g, panelBefore.g - 15, 6);  // the ambient's green halved
    EXPECT_NEAR(panelAfter.b, panelBefore.b, 3);
    EXPECT_NEAR(bgBefore.b, 128, 3);
    EXPECT_NEAR(bgAfter.b, 64, 3);
    EXPECT_NEAR(bgAfter.r, bgBefore.r, 3);
    EXPECT_NEAR(lampAfter.g, lampBefore.g, 3);
    EXPECT_GT(lampAfter.g, 190);
}

TEST(ColorGradeBlend, GoesFromOneGradeToTheOtherAndStaysWithinThem) {
    const ColorGrade a{Color(1, 1, 1, 1), Color(0, 0, 0, 1), Color(0.5f, 0.5f, 0.5f, 1)};
    const ColorGrade b{Color(0, 0, 0, 1), Color(1, 1, 1, 1), Color(0.5f, 0.5f, 0.5f, 1)};
    const struct {
        float t, light;
    } cases[] = {{0.0f, 1.0f}, {0.25f, 0.75f}, {1.0f, 0.0f}, {-3.0f, 1.0f}, {7.0f, 0.0f}, {std::nanf(""), 1.0f}};
    for (const auto& c : cases) {
        const ColorGrade g = ColorGrade::Lerp(a, b, c.t);
        EXPECT_FLOAT_EQ(g.light.r, c.light) << c.t;
        EXPECT_FLOAT_EQ(g.shade.g, 1.0f - c.light) << c.t;
        EXPECT_FLOAT_EQ(g.fog.b, 0.5f) << c.t;
    }
}

}  // namespace
}  // namespace rl::test
