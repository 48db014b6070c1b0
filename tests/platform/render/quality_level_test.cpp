// Every quality level compiles its shader variants in the ES 3.0 context and draws the
// same scene recognisably: lit ground as bright, the box's shadow as dark, the picture at
// the screen's size whatever the level's render scale; and frames are paced to a target.
#include <cmath>

#include "platform/core/object.h"
#include "platform/render/frame_pacer.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/primitives.h"
#include "platform/render/quality_settings.h"
#include "platform/render/texture.h"
#include "render_test_support.h"

namespace rl::test {
namespace {

class QualityLevels : public RenderTest {
protected:
    void TearDown() override {
        RenderTest::TearDown();
        QualitySettings::Reset();
    }
};

GameObject* LitShape(PrimitiveType type, const Vector3& pos) {
    GameObject* go = Primitives::Create(type);
    go->transform()->SetPosition(pos);
    auto m = Material::Create(ShaderKind::Lit);
    m->SetColor(Color(1, 1, 1));
    go->GetComponent<MeshRenderer>()->SetSharedMaterial(m);
    return go;
}

TEST_F(QualityLevels, EveryLevelCompilesAndDrawsTheSameSceneRecognisably) {
    MakeCamera(Vector3(0, 6, -6), Euler(45, 0, 0));
    LitShape(PrimitiveType::Plane, Vector3(0.0f));
    LitShape(PrimitiveType::Cube, Vector3(0, 1.5f, 0))->GetComponent<MeshRenderer>()->shadowCastingMode = ShadowCastingMode::On;
    GameObject* sunGo = GameObject::Create("Sun");
    auto* sun = sunGo->AddComponent<Light>();
    sun->type = LightType::Directional;
    sun->shadows = LightShadows::Soft;
    sunGo->transform()->SetRotation(Euler(90, 0, 0));
    // Four point lights: some levels light them per pixel, others per vertex.
    for (int i = 0; i < 4; ++i) {
        GameObject* lg = GameObject::Create("Lamp");
        lg->transform()->SetPosition(Vector3(-3.0f + 2.0f * i, 1.0f, 2.0f));
        auto* l = lg->AddComponent<Light>();
        l->type = LightType::Point;
        l->range = 3.0f;
        l->intensity = 0.3f;
    }
    const Vector3 under = Camera::main()->WorldToScreenPoint(Vector3(0.3f, 0.0f, -0.3f));
    const Vector3 open = Camera::main()->WorldToScreenPoint(Vector3(-3.0f, 0.0f, -2.0f));

    int firstOpen = -1;
    for (size_t i = 0; i < QualitySettings::levels().size(); ++i) {
        QualitySettings::SetQualityLevel(static_cast<int>(i));
        const std::string name = QualitySettings::current().name;
        std::string error;
        ASSERT_TRUE(Graphics::PrepareQualityLevel(error)) << name << ": " << error;
        Frame();
        EXPECT_EQ(width, kW) << name;  // drawn below native size, shown at native size
        EXPECT_EQ(height, kH) << name;
        int lit = AtScreen(open).r, shadowed = AtScreen(under).r;
        EXPECT_GT(lit, 150) << name;
        EXPECT_LT(shadowed, lit - 60) << name;
        if (firstOpen < 0) firstOpen = lit;
        EXPECT_NEAR(lit, firstOpen, 16) << name;
        Graphics::SaveScreenshot(OutPath("quality_" + name + ".png"));
    }
}

TEST_F(QualityLevels, ASunAskingForHardShadowsGetsOneTapOnALevelWithSoftOnes) {
    MakeCamera(Vector3(0, 6, -6), Euler(45, 0, 0));
    LitShape(PrimitiveType::Plane, Vector3(0.0f));
    LitShape(PrimitiveType::Cube, Vector3(0, 1.5f, 0))->GetComponent<MeshRenderer>()->shadowCastingMode = ShadowCastingMode::On;
    GameObject* sunGo = GameObject::Create("Sun");
    auto* sun = sunGo->AddComponent<Light>();
    sun->type = LightType::Directional;
    sun->shadows = LightShadows::Hard;
    sunGo->transform()->SetRotation(Euler(90, 0, 0));
    QualitySettings::SetQualityLevel(static_cast<int>(QualitySettings::levels().size()) - 1);
    ASSERT_EQ(QualitySettings::current().shadows, ShadowTechnique::Soft);
    Frame();  // compiles the single-tap variant on demand
    EXPECT_LT(AtScreen(Camera::main()->WorldToScreenPoint(Vector3(0.3f, 0.0f, -0.3f))).r, 120);
}

// A black and white checker of 4 x 4 texels across the view: filtered, the texels blend
// into grey across most of each; at the nearest texel they stay black or white (apart from
// the upscaled view's one-pixel seams).
TEST_F(QualityLevels, AMeshTextureIsFilteredOnlyAsFarAsTheLevelAllows) {
    MakeCamera(Vector3(0, 10, 0), Euler(90, 0, 0));
    auto tex = std::make_shared<Texture2D>(4, 4, TextureFormat::RGBA8, true);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) tex->SetPixel(x, y, (x + y) % 2 ? Color::white() : Color::black());
    tex->Apply();
    GameObject* plane = Primitives::Create(PrimitiveType::Plane);
    plane->transform()->SetLocalScale(Vector3(3.0f));
    auto m = Material::Create(ShaderKind::Unlit);
    m->mainTexture = tex;
    plane->GetComponent<MeshRenderer>()->SetSharedMaterial(m);
    struct Case {
        const char* level;
        TextureFilter expected;
        bool grey;
    } cases[] = {{"Low", TextureFilter::Point, false}, {"High", TextureFilter::Trilinear, true}};
    for (const Case& c : cases) {
        int index = -1;
        for (size_t i = 0; i < QualitySettings::levels().size(); ++i)
            if (QualitySettings::levels()[i].name == c.level) index = static_cast<int>(i);
        ASSERT_GE(index, 0) << c.level;
        QualitySettings::SetQualityLevel(index);
        EXPECT_EQ(QualitySettings::current().textureFilter, c.expected) << c.level;
        Frame();
        int grey = 0, count = 0;
        for (int y = kH / 4; y < kH * 3 / 4; y += 3)
            for (int x = kW / 4; x < kW * 3 / 4; ++x, ++count)
                if (At(x, y).r > 40 && At(x, y).r < 215) ++grey;
        if (c.grey) EXPECT_GT(grey, count / 3) << c.level;
        else EXPECT_LT(grey, count / 8) << c.level;
    }
}

// Far away, a texel checker many texels to a pixel reads as its mean grey through the
// mipmaps the renderer makes (a missing or wrong level reads black, white or aliased).
TEST_F(QualityLevels, AMinifiedTextureReadsAsTheMeanOfItsTexels) {
    MakeCamera(Vector3(0, 10, 0), Euler(90, 0, 0));
    const int n = 64;
    auto tex = std::make_shared<Texture2D>(n, n, TextureFormat::RGBA8, true);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) tex->SetPixel(x, y, (x + y) % 2 ? Color::white() : Color(0.0f, 0.0f, 0.0f, 1.0f));
    tex->Apply();
    GameObject* plane = Primitives::Create(PrimitiveType::Plane);
    plane->transform()->SetLocalScale(Vector3(0.3f));  // about 24 pixels across for 64 texels
    auto m = Material::Create(ShaderKind::Unlit);
    m->mainTexture = tex;
    plane->GetComponent<MeshRenderer>()->SetSharedMaterial(m);
    QualitySettings::SetQualityLevel(static_cast<int>(QualitySettings::levels().size()) - 1);
    Frame();
    const Vector3 centre = Camera::main()->WorldToScreenPoint(Vector3(0.0f));
    for (int dy = -4; dy <= 4; dy += 4)
        for (int dx = -4; dx <= 4; dx += 4)
            EXPECT_NEAR(At(static_cast<int>(centre.x) + dx, static_cast<int>(centre.y) + dy).r, 128, 24) << dx << "," << dy;
}

TEST(FramePacer, HoldsThirtyAndSixtyFramesASecondAndStartsAgainWhenFarBehind) {
    struct Case {
        int fps;
        double work;  // seconds each frame takes before it is ready
    } cases[] = {{30, 0.010}, {60, 0.004}, {30, 0.030}};
    for (const Case& c : cases) {
        FramePacer pacer;
        double now = 0.0, firstPresent = -1.0, lastPresent = 0.0;
        const int frames = 120;
        for (int i = 0; i < frames; ++i) {
            now += c.work;
            now += pacer.WaitBefore(now, c.fps);
            if (firstPresent < 0.0) firstPresent = now;
            EXPECT_GE(now - lastPresent, i == 0 ? 0.0 : 1.0 / c.fps - 1e-9) << c.fps << " frame " << i;
            lastPresent = now;
        }
        EXPECT_NEAR((lastPresent - firstPresent) / (frames - 1), 1.0 / c.fps, 1e-6) << c.fps;
    }
    // A frame that takes far longer than a period is shown at once, not followed by a rush.
    FramePacer pacer;
    EXPECT_EQ(pacer.WaitBefore(0.0, 30), 0.0);
    EXPECT_EQ(pacer.WaitBefore(0.5, 30), 0.0);
    EXPECT_NEAR(pacer.WaitBefore(0.51, 30), 1.0 / 30 - 0.01, 1e-9);
    // No target: never waits.
    EXPECT_EQ(pacer.WaitBefore(0.52, 0), 0.0);
}

// The --stats report says what the frames drew, not what the level would allow.
TEST(QualitySettingsLevels, TheShadowSummaryTellsWhatWasDrawn) {
    QualityLevel high = QualitySettings::levels().back();
    const struct {
        ShadowTechnique drawn;
        int resolution;
        long withMap, frames;
        const char* want;
    } cases[] = {
        {ShadowTechnique::None, 0, 0, 300, "no shadow map drawn (the level allows soft shadows at 2048)"},
        {ShadowTechnique::Soft, 2048, 0, 300, "no shadow map drawn (the level allows soft shadows at 2048)"},
        {ShadowTechnique::SingleTap, 2048, 300, 300, "single-tap shadows at 2048 to 45 m in 100% of frames"},
        {ShadowTechnique::Soft, 1024, 75, 300, "soft shadows at 1024 to 45 m in 25% of frames"},
        {ShadowTechnique::Soft, 1024, 5, 0, "soft shadows at 1024 to 45 m in 0% of frames"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShadowsDrawnSummary(high, c.drawn, c.resolution, c.withMap, c.frames), c.want);
}

TEST(QualitySettingsLevels, LowAndHighExistAndOutOfRangeValuesAreClamped) {
    auto names = QualitySettings::names();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "Low");
    EXPECT_EQ(names[1], "High");
    EXPECT_EQ(QualitySettings::levels()[0].antiAliasing, 0);
    EXPECT_FALSE(QualitySettings::levels()[0].glow);  // Low shows emission without halos
    EXPECT_TRUE(QualitySettings::levels()[1].glow);
    QualityLevel odd{"Odd", 3, ShadowTechnique::Soft, 100000, 60.0f, 9, 0.0f};
    QualityLevel c = QualitySettings::Clamped(odd);
    EXPECT_EQ(c.antiAliasing, 2);
    EXPECT_EQ(c.shadowResolution, 4096);
    EXPECT_EQ(c.pixelLightCount, 4);
    EXPECT_FLOAT_EQ(c.renderScale, 0.25f);
    odd.renderScale = std::nanf("");
    EXPECT_FLOAT_EQ(QualitySettings::Clamped(odd).renderScale, 1.0f);
}

}  // namespace
}  // namespace rl::test
