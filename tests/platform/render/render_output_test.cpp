// Pictures from the offscreen GL renderer: what is drawn where, in which order,
// with which colours, and how many draw calls it takes.
#include <set>

#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/render/light.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/overlay.h"
#include "platform/render/particle_system.h"
#include "platform/render/particle_system_renderer.h"
#include "platform/render/primitives.h"
#include "platform/render/texture.h"
#include "render_test_support.h"

namespace rl::test {
namespace {

std::shared_ptr<Material> Flat(const Color& c, ShaderKind kind = ShaderKind::Unlit) {
    auto m = Material::Create(kind);
    m->SetColor(c);
    return m;
}

GameObject* Shape(PrimitiveType type, const Vector3& pos, std::shared_ptr<Material> m, const Vector3& scale = Vector3(1.0f)) {
    GameObject* go = Primitives::Create(type);
    go->transform()->SetPosition(pos);
    go->transform()->SetLocalScale(scale);
    go->GetComponent<MeshRenderer>()->SetSharedMaterial(std::move(m));
    return go;
}

bool Near(const Rgb& a, const Rgb& b, int tol = 8) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

using RenderOutput = RenderTest;

TEST_F(RenderOutput, ObjectsLandWhereTheCameraProjectsThem) {
    // Left-handed axes: +x is to the right of a camera looking along +z, +y is up,
    // and screen pixels start at the bottom left.
    Camera* cam = MakeCamera(Vector3(0, 0, -5), IdentityRotation());
    struct Case {
        Vector3 pos;
        Color color;
    } cases[] = {
        {{1.6f, 0.0f, 0.0f}, {1, 0, 0}},
        {{-1.6f, 0.0f, 0.0f}, {0, 1, 0}},
        {{0.0f, 1.2f, 0.0f}, {0, 0, 1}},
        {{0.0f, -1.2f, 0.0f}, {1, 1, 0}},
    };
    for (const Case& c : cases) Shape(PrimitiveType::Cube, c.pos, Flat(c.color), Vector3(0.5f));
    Frame();
    for (const Case& c : cases) {
        Vector3 s = cam->WorldToScreenPoint(c.pos);
        Rgb want{int(c.color.r * 255), int(c.color.g * 255), int(c.color.b * 255)};
        EXPECT_TRUE(Near(AtScreen(s), want)) << "cube at " << c.pos.x << "," << c.pos.y;
    }
    EXPECT_GT(cam->WorldToScreenPoint(cases[0].pos).x, kW / 2);  // +x on the right
    EXPECT_GT(cam->WorldToScreenPoint(cases[2].pos).y, kH / 2);  // +y in the upper half
}

TEST_F(RenderOutput, OnlyFacesWindingClockwiseTowardsTheViewerAreDrawn) {
    // The quad faces -z; a camera behind it (looking +z) sees its front.
    MakeCamera(Vector3(0, 0, -3), IdentityRotation());
    struct Case {
        const char* name;
        float yaw;
        bool doubleSided;
        bool visible;
    } cases[] = {
        {"front", 0.0f, false, true},
        {"back", 180.0f, false, false},
        {"back, double-sided", 180.0f, true, true},
    };
    for (const Case& c : cases) {
        Engine::ResetForTests();
        MakeCamera(Vector3(0, 0, -3), IdentityRotation());
        auto m = Flat(Color(1, 1, 1));
        m->doubleSided = c.doubleSided;
        GameObject* q = Shape(PrimitiveType::Quad, Vector3(0.0f), m, Vector3(2.0f));
        q->transform()->SetRotation(Euler(0, c.yaw, 0));
        Frame();
        Rgb mid = At(kW / 2, kH / 2);
        EXPECT_EQ(mid.r > 200, c.visible) << c.name;
    }
}

TEST_F(RenderOutput, RecalculatedNormalsFaceTheLight) {
    // A lit plane whose normals the engine computed is bright under a sun behind the
    // viewer and dark when the sun is behind the plane.
    MakeCamera(Vector3(0, 0, -3), IdentityRotation());
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices({{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}});
    mesh->SetTriangles({0, 1, 2, 0, 2, 3});  // clockwise seen from -z
    mesh->RecalculateNormals();
    GameObject* go = GameObject::Create("Panel");
    go->AddComponent<MeshFilter>()->sharedMesh = mesh;
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(Flat(Color(1, 1, 1), ShaderKind::Lit));
    GameObject* sunGo = GameObject::Create("Sun");
    auto* sun = sunGo->AddComponent<Light>();
    sun->type = LightType::Directional;
    RenderSettings::ambientLight = Color(0.1f, 0.1f, 0.1f);
    sunGo->transform()->SetRotation(LookRotation(Vector3(0, 0, 1)));  // shining along +z onto the panel's front
    Frame();
    int lit = At(kW / 2, kH / 2).r;
    sunGo->transform()->SetRotation(LookRotation(Vector3(0, 0, -1)));
    Frame();
    int unlit = At(kW / 2, kH / 2).r;
    EXPECT_GT(lit, 200);
    EXPECT_LT(unlit, 40);
}

TEST_F(RenderOutput, OpaqueHidesWhatIsBehindAndTransparentBlendsBackToFront) {
    MakeCamera(Vector3(0, 0, -5), IdentityRotation());
    Shape(PrimitiveType::Quad, Vector3(0, 0, 1), Flat(Color(0, 0, 1)), Vector3(3.0f));
    Shape(PrimitiveType::Quad, Vector3(0, 0, 0), Flat(Color(1, 0, 0)), Vector3(1.0f));  // nearer, drawn over blue
    // Two half-transparent panels, near one green: back to front gives mostly green.
    auto glassFar = Flat(Color(1, 1, 1, 0.5f), ShaderKind::UnlitTransparent);
    auto glassNear = Flat(Color(0, 1, 0, 0.5f), ShaderKind::UnlitTransparent);
    Shape(PrimitiveType::Quad, Vector3(1.0f, 0, -1.0f), glassNear, Vector3(0.6f));
    Shape(PrimitiveType::Quad, Vector3(1.0f, 0, -0.5f), glassFar, Vector3(0.6f));
    Frame();
    EXPECT_TRUE(Near(At(kW / 2 - 10, kH / 2), {255, 0, 0}));
    Rgb blend = AtScreen(Camera::main()->WorldToScreenPoint(Vector3(1.0f, 0.0f, -1.0f)));
    // Blue, then half white (128, 128, 255), then half green over that: (64, 191, 128).
    EXPECT_NEAR(blend.g, 191, 12);
    EXPECT_NEAR(blend.r, 64, 12);
}

TEST_F(RenderOutput, EveryShaderKindDrawsItsMaterialColour) {
    MakeCamera(Vector3(0, 0, -3), IdentityRotation(), Color(0, 0, 0, 1));
    GameObject* sunGo = GameObject::Create("Sun");
    sunGo->AddComponent<Light>()->type = LightType::Directional;
    sunGo->transform()->SetRotation(LookRotation(Vector3(0, 0, 1)));
    struct Case {
        ShaderKind kind;
        int minRed;  // of a red material over black
    } cases[] = {{ShaderKind::Lit, 200}, {ShaderKind::Unlit, 250}, {ShaderKind::Transparent, 200},
                 {ShaderKind::UnlitTransparent, 250}, {ShaderKind::AdditiveParticles, 250}, {ShaderKind::AlphaParticles, 250},
                 {ShaderKind::Shield, 8}};  // a faint bubble face-on, away from its edges
    for (const Case& c : cases) {
        auto m = Flat(Color(1, 0, 0), c.kind);
        m->SetFloat("_Smoothness", 0.0f);  // no white highlight
        GameObject* q = Shape(PrimitiveType::Quad, Vector3(0.0f), m, Vector3(2.0f));
        Frame();
        Rgb mid = At(kW / 2, kH / 2);
        EXPECT_GE(mid.r, c.minRed) << Shader::Name(c.kind);
        EXPECT_LT(mid.g, 30) << Shader::Name(c.kind);
        Object::Destroy(q);
        Step(1);
    }
}

TEST_F(RenderOutput, HiddenThingsAreNotDrawn) {
    Camera* cam = MakeCamera(Vector3(0, 0, -5), IdentityRotation());
    struct Case {
        const char* name;
        void (*hide)(GameObject*, Camera*);
    } cases[] = {
        {"renderer disabled", [](GameObject* g, Camera*) { g->GetComponent<MeshRenderer>()->SetEnabled(false); }},
        {"object inactive", [](GameObject* g, Camera*) { g->SetActive(false); }},
        {"shadows only", [](GameObject* g, Camera*) { g->GetComponent<MeshRenderer>()->shadowCastingMode = ShadowCastingMode::ShadowsOnly; }},
        {"layer culled", [](GameObject* g, Camera* c) { g->layer = 5; c->cullingMask = ~(1 << 5); }},
        {"object destroyed", [](GameObject* g, Camera*) { Object::Destroy(g); }},
    };
    for (const Case& c : cases) {
        cam->cullingMask = ~0;
        Ref<GameObject> g = Shape(PrimitiveType::Cube, Vector3(0.0f), Flat(Color(1, 1, 1)));
        Frame();
        ASSERT_GT(At(kW / 2, kH / 2).r, 200) << c.name;
        c.hide(g.get(), cam);
        Step(1);  // a destroy takes effect at the end of the frame
        Frame();
        EXPECT_LT(At(kW / 2, kH / 2).r, 30) << c.name;
        if (g) Object::Destroy(g.get());
        Step(1);
    }
}

TEST_F(RenderOutput, SharedMaterialAndMeshDrawAsOneInstancedCall) {
    MakeCamera(Vector3(0, 0, -12), IdentityRotation());
    auto shared = Flat(Color(0.5f, 0.5f, 0.5f));
    for (int i = 0; i < 20; ++i) Shape(PrimitiveType::Cube, Vector3(float(i % 5) - 2.0f, float(i / 5) - 1.5f, 0.0f), shared, Vector3(0.4f));
    Frame();
    EXPECT_EQ(Graphics::lastFrameStats().drawCalls, 1);
    EXPECT_EQ(Graphics::lastFrameStats().triangles, 20 * 12);
    // Per-renderer colours through property blocks keep the single call.
    int i = 0;
    for (Renderer* r : Renderer::All()) {
        MaterialPropertyBlock b;
        b.SetColor("_BaseColor", i++ % 2 ? Color(1, 0, 0) : Color(0, 0, 1));
        r->SetPropertyBlock(b);
    }
    Frame();
    EXPECT_EQ(Graphics::lastFrameStats().drawCalls, 1);
    // Each renderer's own material copy costs a call of its own.
    for (Renderer* r : Renderer::All()) r->material();
    Frame();
    EXPECT_EQ(Graphics::lastFrameStats().drawCalls, 20);
}

TEST_F(RenderOutput, SunShadowDarkensTheGroundUnderABox) {
    MakeCamera(Vector3(0, 6, -6), Euler(45, 0, 0));
    Shape(PrimitiveType::Plane, Vector3(0.0f), Flat(Color(1, 1, 1), ShaderKind::Lit));
    GameObject* box = Shape(PrimitiveType::Cube, Vector3(0, 1.5f, 0), Flat(Color(1, 1, 1), ShaderKind::Lit));
    box->GetComponent<MeshRenderer>()->shadowCastingMode = ShadowCastingMode::On;
    GameObject* sunGo = GameObject::Create("Sun");
    auto* sun = sunGo->AddComponent<Light>();
    sun->type = LightType::Directional;
    sunGo->transform()->SetRotation(Euler(90, 0, 0));  // straight down
    // A point on the ground under the box, seen past the box's front edge.
    Vector3 under = Camera::main()->WorldToScreenPoint(Vector3(0.3f, 0.0f, -0.3f));
    struct Case {
        LightShadows mode;
        bool dark;
    } cases[] = {{LightShadows::None, false}, {LightShadows::Hard, true}, {LightShadows::Soft, true}};
    int litLevel = 0;
    for (const Case& c : cases) {
        sun->shadows = c.mode;
        Frame();
        int v = AtScreen(under).r;
        if (c.mode == LightShadows::None) litLevel = v;
        if (c.dark) EXPECT_LT(v, litLevel - 60) << int(c.mode);
        else EXPECT_GT(v, 150);
    }
    Graphics::SaveScreenshot(OutPath("render_shadow.png"));
}

TEST_F(RenderOutput, FogTurnsFarSurfacesToTheFogColour) {
    MakeCamera(Vector3(0, 0, 0), IdentityRotation());
    RenderSettings::fog = true;
    RenderSettings::fogColor = Color(0, 0, 1);
    struct Case {
        FogMode mode;
        int nearRed;    // what is left of red 5 units away
        float farFog;   // share of fog colour 80 units away
    } cases[] = {{FogMode::Linear, 255, 1.0f}, {FogMode::Exponential, 219, 0.9f}};
    RenderSettings::fogStartDistance = 10.0f;
    RenderSettings::fogEndDistance = 60.0f;
    RenderSettings::fogDensity = 0.03f;
    GameObject* nearQuad = Shape(PrimitiveType::Quad, Vector3(-1.2f, 0, 5), Flat(Color(1, 0, 0)), Vector3(1.5f));
    GameObject* farQuad = Shape(PrimitiveType::Quad, Vector3(20, 0, 80), Flat(Color(1, 0, 0)), Vector3(25.0f));
    for (const Case& c : cases) {
        RenderSettings::fogMode = c.mode;
        Frame();
        Rgb n = AtScreen(Camera::main()->WorldToScreenPoint(nearQuad->transform()->position()));
        Rgb f = AtScreen(Camera::main()->WorldToScreenPoint(farQuad->transform()->position()));
        EXPECT_NEAR(n.r, c.nearRed, 10) << int(c.mode);
        EXPECT_GE(f.b, int(c.farFog * 255) - 10) << int(c.mode);
        EXPECT_LT(f.r, 40) << int(c.mode);
    }
}

TEST_F(RenderOutput, MeshEditsShowWithoutNewBuffers) {
    MakeCamera(Vector3(0, 0, -3), IdentityRotation());
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices({{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}});
    mesh->SetTriangles({0, 1, 2, 0, 2, 3});
    mesh->SetColors(std::vector<Color>(4, Color(1, 0, 0)));
    GameObject* go = GameObject::Create("Panel");
    go->AddComponent<MeshFilter>()->sharedMesh = mesh;
    auto m = Flat(Color(1, 1, 1));
    m->vertexColors = true;
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
    Frame();
    EXPECT_TRUE(Near(At(kW / 2, kH / 2), {255, 0, 0}));
    void* gpu = mesh->gpuData;
    mesh->SetColors(std::vector<Color>(4, Color(0, 1, 0)));
    Frame();
    EXPECT_TRUE(Near(At(kW / 2, kH / 2), {0, 255, 0}));
    // Moving the vertices (same count) moves the picture.
    std::vector<Vector3> shifted = {{1.5f, -1, 0}, {1.5f, 1, 0}, {3, 1, 0}, {3, -1, 0}};
    mesh->SetVertices(shifted);
    Frame();
    EXPECT_LT(At(kW / 2, kH / 2).g, 30);
    EXPECT_EQ(mesh->gpuData, gpu);
}

TEST_F(RenderOutput, BadTriangleIndicesAreReportedNotDrawn) {
    MakeCamera(Vector3(0, 0, -3), IdentityRotation());
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "broken";
    mesh->SetVertices({{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}});
    mesh->SetTriangles({0, 1, 2, 0, 2, 7});
    GameObject* go = GameObject::Create("Broken");
    go->AddComponent<MeshFilter>()->sharedMesh = mesh;
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(Flat(Color(1, 1, 1)));
    LogCapture log;
    Frame();
    Frame();
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "broken"));
    // Fixed indices draw again.
    mesh->SetTriangles({0, 1, 2});
    Frame();
    EXPECT_GT(At(kW / 2 - 20, kH / 2).r, 200);
}

TEST_F(RenderOutput, OverlayDrawsInPixelsFromTheBottomLeftWithClipAndCoverage) {
    MakeCamera(Vector3(0, 0, -3), IdentityRotation());
    OverlayDrawList& ui = OverlayDrawList::Current();
    ui.Clear();
    // A red square in the lower-left corner, half of it clipped away.
    Rect clip{0, 0, 20, 40};
    ui.AddQuad(nullptr, Rect{10, 10, 20, 20}, Rect{0, 0, 1, 1}, Color(1, 0, 0), OverlayBlend::Alpha, &clip);
    // An Alpha8 texture is coverage: the colour comes from the vertex.
    auto coverage = std::make_shared<Texture2D>(2, 1, TextureFormat::Alpha8);
    coverage->filterMode = FilterMode::Point;
    coverage->SetPixel(0, 0, Color(0, 0, 0, 1));
    coverage->SetPixel(1, 0, Color(0, 0, 0, 0));
    coverage->Apply();
    ui.AddQuad(coverage.get(), Rect{100, 80, 40, 20}, Rect{0, 0, 1, 1}, Color(0, 1, 0));
    Frame();
    EXPECT_TRUE(Near(At(15, 15), {255, 0, 0}));
    EXPECT_TRUE(Near(At(25, 15), {0, 0, 0}));   // clipped
    EXPECT_TRUE(Near(At(15, kH - 15), {0, 0, 0}));  // not at the top
    EXPECT_TRUE(Near(At(105, 90), {0, 255, 0}));
    EXPECT_TRUE(Near(At(135, 90), {0, 0, 0}));
    EXPECT_TRUE(ui.batches().empty());  // the renderer clears the list after drawing
}

TEST_F(RenderOutput, ParticlesDrawAndFadeOut) {
    MakeCamera(Vector3(0, 0, -5), IdentityRotation());
    GameObject* go = GameObject::Create("Sparks");
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->main.playOnAwake = false;
    ps->main.simulationSpace = ParticleSystemSimulationSpace::World;
    ps->emission.enabled = false;
    ps->renderer()->SetSharedMaterial(Material::Create(ShaderKind::AdditiveParticles));
    EmitParams p;
    p.position = Vector3(0.0f);
    p.velocity = Vector3(0.0f);
    p.startSize = 2.0f;
    p.startLifetime = 0.5f;
    p.startColor = Color(1, 0.5f, 0);
    ps->Emit(p, 1);
    Frame();
    Rgb centre = At(kW / 2, kH / 2);
    EXPECT_GT(centre.r, 150);
    EXPECT_GT(centre.r, centre.b + 100);
    EXPECT_EQ(Graphics::lastFrameStats().particles, 1);
    Step(40);
    Frame();
    EXPECT_LT(At(kW / 2, kH / 2).r, 10);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(RenderOutput, DemoSceneShowsTubeBoxesAndSparks) {
    SceneManager::LoadScene("RenderDemo");
    Step(1);
    // Into the second burst, so sparks are in the air.
    Step(52);
    Frame();
    Graphics::SaveScreenshot(OutPath("render_demo.png"));
    std::set<uint32_t> colours;
    for (size_t i = 0; i < pixels.size(); i += 4) colours.insert(pixels[i] << 16 | pixels[i + 1] << 8 | pixels[i + 2]);
    EXPECT_GT(colours.size(), 500u);
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    // The floor of the tube beside the car carries the road's warm colour.
    Rgb floor = AtScreen(cam->WorldToScreenPoint(Vector3(-2.2f, -4.6f, 2.0f)));
    EXPECT_GT(floor.r, floor.g);
    EXPECT_GT(floor.g, floor.b);
    EXPECT_GT(floor.r, 120);
    // The far end fades into the fog colour.
    Rgb far = AtScreen(cam->WorldToScreenPoint(Vector3(0.0f, 0.0f, 150.0f)));
    EXPECT_TRUE(Near(far, {26, 33, 61}, 14)) << far.r << "," << far.g << "," << far.b;
    // The blue crate is where the camera says it is.
    Rgb crate = AtScreen(cam->WorldToScreenPoint(Vector3(-1.6f, -4.1f, 6.0f)));
    EXPECT_GT(crate.b, crate.r + 40);
    EXPECT_GT(Graphics::lastFrameStats().particles, 0);
}

// A fully transparent screen-sized quad (a hidden panel) would cost a screen of blending.
TEST(OverlayList, FullyTransparentTrianglesAreLeftOutAndTheRestKept) {
    OverlayDrawList list;
    list.AddQuad(nullptr, Rect{0, 0, 1280, 720}, Rect{0, 0, 1, 1}, Color(1, 1, 1, 0));
    EXPECT_TRUE(list.batches().empty());
    EXPECT_TRUE(list.indices().empty());
    // One corner visible: the triangles that touch it stay (3 of the quad's 6 indices here).
    OverlayVertex v[4] = {{{0, 0}, {0, 0}, Color(1, 1, 1, 0)},
                          {{10, 0}, {1, 0}, Color(1, 1, 1, 0.5f)},
                          {{10, 10}, {1, 1}, Color(1, 1, 1, 0)},
                          {{0, 10}, {0, 1}, Color(1, 1, 1, 0)}};
    const uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
    list.Add(nullptr, v, 4, idx, 6);
    ASSERT_EQ(list.batches().size(), 1u);
    EXPECT_EQ(list.batches()[0].indexCount, 3u);
    list.AddQuad(nullptr, Rect{0, 0, 5, 5}, Rect{0, 0, 1, 1}, Color(0, 0, 0, 1));
    EXPECT_EQ(list.batches()[0].indexCount, 9u);  // same texture and blend: one batch
}

}  // namespace
}  // namespace rl::test
