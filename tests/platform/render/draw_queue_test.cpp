// What a camera's draw queue keeps and in which order, with no graphics device: culling at
// the frustum's edge and by layer, shadow casters kept for the sun, opaque front to back by
// draw, transparent back to front, and instanced draws grouped by mesh and material.
#include <cmath>

#include "engine_fixture.h"
#include "platform/core/app.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/render/draw_queue.h"
#include "platform/render/geometry_utility.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/primitives.h"

namespace rl::test {
namespace {

// Scenes here are a few primitives before a camera at the origin: a test places them, calls the
// fixture's Collect and reads the queue's lists. A draw group is a range, first and count, into
// the opaque or transparent items, and an item in turn points at its instance by index. The planes
// are taken from the camera as it stands at that moment, so changes to the camera or to objects
// must come before the call. One queue serves a whole test, and a repeated Collect is expected to
// replace what the last one left.
class DrawQueueTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Screen::SetSize(160, 120);
        GameObject* go = GameObject::Create("Camera");
        go->transform()->SetPositionAndRotation(Vector3(0.0f), IdentityRotation());  // looking along +z
        cam = go->AddComponent<Camera>();
    }
    // A unit cube at `pos` drawn with `mat`; casts no shadow unless asked.
    MeshRenderer* Cube(const Vector3& pos, const std::shared_ptr<Material>& mat, PrimitiveType type = PrimitiveType::Cube) {
        GameObject* go = Primitives::Create(type);
        go->transform()->SetPosition(pos);
        auto* r = go->GetComponent<MeshRenderer>();
        r->SetSharedMaterial(mat);
        // With casting off, a cube outside the view has no reason to stay in the queue, so tests
        // about casters must turn it on themselves.
        r->shadowCastingMode = ShadowCastingMode::Off;
        return r;
    }
    void Collect() {
        // The view matrix applies first, then the projection, so the planes drawn from the product
        // are in world space, like the renderers' bounds.
        const Matrix4 viewProj = cam->projectionMatrix() * cam->worldToCameraMatrix();
        Plane planes[6];
        GeometryUtility::CalculateFrustumPlanes(viewProj, planes);
        // Cleared before the pass so that visibleRenderers speaks for this pass alone, even when a
        // test collects many times.
        stats = RenderStats{};
        queue.Collect(*cam, planes, cam->transform()->position(), cam->transform()->forward(), true, stats);
        // Grouping works on the items just gathered, so this has to follow queue.Collect; the
        // draws are read after it.
        queue.Build(false);
    }

    Camera* cam = nullptr;
    DrawQueue queue;
    RenderStats stats;
    // Initialised with the fixture object, before SetUp runs. Cubes given this same pointer can
    // share a draw.
    std::shared_ptr<Material> lit = Material::Create(ShaderKind::Lit, "Lit");
};

TEST_F(DrawQueueTest, AnEmptySceneDrawsNothing) {
    Collect();
    EXPECT_TRUE(queue.opaque().empty());
    EXPECT_TRUE(queue.transparent().empty());
    EXPECT_TRUE(queue.casters().empty());
    EXPECT_TRUE(queue.opaqueDraws().empty());
    EXPECT_TRUE(queue.transparentDraws().empty());
    EXPECT_TRUE(queue.instances().empty());
    EXPECT_TRUE(queue.glows().empty());
    EXPECT_EQ(stats.visibleRenderers, 0);
}

TEST_F(DrawQueueTest, CullsAtTheFrustumEdge) {
    cam->farClipPlane = 50.0f;  // near enough for the far plane to be exact to a few centimetres
    // The right plane passes through the eye at x = z * t. A unit box at depth 10 is inside
    // or across it while its nearest corner is: x <= 10 t + (1 + t) / 2.
    const float t = std::tan(cam->fieldOfView * 0.5f * Mathf::Deg2Rad) * cam->aspect();
    // The view widens with depth, so the corner that leaves last is on the box's far face, at
    // depth 10.5 and x - 0.5. It is inside while x - 0.5 <= 10.5 t, which gives this sum. With t =
    // 1 the edge is 11: the box's left side is at 10.5, and so is the plane at depth 10.5.
    const float edge = 10.0f * t + 0.5f * (1.0f + t);
    struct Case {
        Vector3 at;
        bool kept;
        const char* what;
    };
    // Cases sit 0.05 either side of a limit. For the far plane at 50, a centre at 50.45 puts the
    // near face at 49.95, still inside, while 50.55 puts it at 50.05, outside.
    const Case cases[] = {
        {{0.0f, 0.0f, 10.0f}, true, "straight ahead"},
        {{edge - 0.05f, 0.0f, 10.0f}, true, "just across the right edge"},
        {{edge + 0.05f, 0.0f, 10.0f}, false, "just past the right edge"},
        {{-(edge - 0.05f), 0.0f, 10.0f}, true, "just across the left edge"},
        {{-(edge + 0.05f), 0.0f, 10.0f}, false, "just past the left edge"},
        {{0.0f, 0.0f, -2.0f}, false, "behind the camera"},
        {{0.0f, 0.0f, cam->farClipPlane + 0.45f}, true, "across the far plane"},
        {{0.0f, 0.0f, cam->farClipPlane + 0.55f}, false, "past the far plane"},
    };
    MeshRenderer* box = Cube(Vector3(0.0f), lit);
    for (const Case& c : cases) {
        box->transform()->SetPosition(c.at);
        Collect();
        EXPECT_EQ(queue.opaque().size(), c.kept ? 1u : 0u) << c.what;
        EXPECT_EQ(stats.visibleRenderers, c.kept ? 1 : 0) << c.what;
    }
}

TEST_F(DrawQueueTest, CastersStayForTheSunAndLayersOutsideTheMaskGoAltogether) {
    MeshRenderer* behind = Cube(Vector3(0, 0, -5), lit);
    behind->shadowCastingMode = ShadowCastingMode::On;
    MeshRenderer* shadowOnly = Cube(Vector3(0, 0, 5), lit);
    shadowOnly->shadowCastingMode = ShadowCastingMode::ShadowsOnly;
    MeshRenderer* hidden = Cube(Vector3(0, 0, 5), lit);
    hidden->shadowCastingMode = ShadowCastingMode::On;
    hidden->gameObject()->layer = 5;
    // All bits but bit 5 are set, which shuts out the layer given to the third cube and leaves the
    // other two visible to the mask.
    cam->cullingMask = ~(1 << 5);
    Collect();
    EXPECT_TRUE(queue.opaque().empty()) << "one is out of view, one only casts, one is on a hidden layer";
    ASSERT_EQ(queue.casters().size(), 2u);
    // The count alone could be met by the wrong pair, so the cube on the masked layer is ruled out
    // by name.
    for (const DrawItem& c : queue.casters()) EXPECT_NE(c.renderer, hidden);
}

TEST_F(DrawQueueTest, OpaqueGoesFrontToBackByDrawAndTransparentBackToFront) {
    auto glass = Material::Create(ShaderKind::Transparent, "Glass");
    auto late = Material::Create(ShaderKind::Lit, "Late");
    late->SetRenderQueue(2450);
    MeshRenderer* far = Cube(Vector3(0, 0, 30), lit);
    MeshRenderer* nearLate = Cube(Vector3(0, 0, 4), late);  // a later queue draws after, however near
    // A sphere, because a second cube in the same material would join the far cube's draw and
    // leave no order between draws to check.
    MeshRenderer* nearSphere = Cube(Vector3(1, 0, 6), lit, PrimitiveType::Sphere);
    // Made at depths 10, 20, 15, so neither creation order nor its reverse gives the expected 20,
    // 15, 10.
    MeshRenderer* g10 = Cube(Vector3(0, 1, 10), glass);
    MeshRenderer* g20 = Cube(Vector3(0, 1, 20), glass);
    MeshRenderer* g15 = Cube(Vector3(0, 1, 15), glass);
    MeshRenderer* overlay = Cube(Vector3(0, 1, 5), glass);
    overlay->sortingOrder = 1;  // a higher sorting order comes last, nearest or not
    Collect();

    std::vector<Renderer*> opaque;
    // Reading the first item of a group is enough here, as the three opaque objects differ in mesh
    // or material and form three draws.
    for (const DrawGroup& g : queue.opaqueDraws()) opaque.push_back(queue.opaque()[g.first].renderer);
    EXPECT_EQ(opaque, (std::vector<Renderer*>{nearSphere, far, nearLate}));
    std::vector<Renderer*> transparent;
    // Walks through all items of a group, so the check holds whether neighbouring glass cubes are
    // merged into one draw or kept apart.
    for (const DrawGroup& g : queue.transparentDraws())
        for (uint32_t i = 0; i < g.count; ++i) transparent.push_back(queue.transparent()[g.first + i].renderer);
    EXPECT_EQ(transparent, (std::vector<Renderer*>{g20, g15, g10, overlay}));
}

TEST_F(DrawQueueTest, InstancedDrawsGroupByMeshAndMaterial) {
    auto other = Material::Create(ShaderKind::Lit, "Other");
    auto single = Material::Create(ShaderKind::Lit, "Single");
    single->enableInstancing = false;
    for (int i = 0; i < 3; ++i) Cube(Vector3(static_cast<float>(i), 0, 10), lit);
    Cube(Vector3(0, 1, 10), other);
    Cube(Vector3(0, 2, 10), lit, PrimitiveType::Sphere);
    for (int i = 0; i < 2; ++i) Cube(Vector3(static_cast<float>(i), -1, 12), single);
    MaterialPropertyBlock red;
    red.SetColor(Shader::BaseColorId(), Color(1, 0, 0, 1));
    Cube(Vector3(2, 1, 10), other)->SetPropertyBlock(red);  // a block changes its instance, not its draw
    Collect();

    struct Expect {
        Material* material;
        PrimitiveType mesh;
        uint32_t count;
    };
    // The material without instancing has two rows because its two cubes must stay two draws of
    // one. The counts 3 + 2 + 1 + 1 + 1 add up to the eight instances checked at the end.
    const Expect expected[] = {{lit.get(), PrimitiveType::Cube, 3},   {other.get(), PrimitiveType::Cube, 2},
                               {lit.get(), PrimitiveType::Sphere, 1}, {single.get(), PrimitiveType::Cube, 1},
                               {single.get(), PrimitiveType::Cube, 1}};
    ASSERT_EQ(queue.opaqueDraws().size(), std::size(expected));
    for (const Expect& e : expected) {
        int found = 0;
        for (const DrawGroup& g : queue.opaqueDraws()) {
            const DrawItem& first = queue.opaque()[g.first];
            // Groups are matched by content, not position, so this test does not depend on the
            // order of the draws.
            if (first.material != e.material || first.mesh != Primitives::GetMesh(e.mesh).get() || g.count != e.count) continue;
            ++found;
            for (uint32_t k = 0; k < g.count; ++k) {
                const DrawItem& it = queue.opaque()[g.first + k];
                EXPECT_EQ(it.material, first.material);
                EXPECT_EQ(it.mesh, first.mesh);
                EXPECT_EQ(it.firstInstance, first.firstInstance + k) << "a draw's instances lie side by side";
                // The instance holds the renderer's own placement and colour.
                const InstanceData& d = queue.instances()[it.firstInstance];
                const Vector3 pos = it.renderer->transform()->position();
                // The matrix is stored column by column, so elements 12 to 14 are its translation.
                EXPECT_EQ(Vector3(d.model[12], d.model[13], d.model[14]), pos);
                const bool isRed = it.renderer->HasPropertyBlock();
                EXPECT_EQ(d.color[1], isRed ? 0.0f : it.material->color().g);
            }
        }
        // Both rows for the uninstanced material match both of its draws, hence two finds for it
        // and one for the others.
        EXPECT_EQ(found, e.material == single.get() ? 2 : 1) << e.material->name;
    }
    EXPECT_EQ(queue.instances().size(), 8u);
}

}  // namespace
}  // namespace rl::test
