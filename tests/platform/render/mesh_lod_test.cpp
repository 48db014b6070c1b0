// A renderer with a far mesh draws it only past its distance along the view, and a clone
// of a template keeps both meshes (pooled road items are clones).
#include "platform/core/object.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/primitives.h"
#include "render_test_support.h"

namespace rl::test {
namespace {

class MeshLod : public RenderTest {};

TEST_F(MeshLod, TheFarMeshIsDrawnOnlyPastItsDistance) {
    MakeCamera(Vector3(0, 0, 0), IdentityRotation());
    const int nearTris = static_cast<int>(Primitives::GetMesh(PrimitiveType::Sphere)->triangles().size() / 3);
    const int farTris = static_cast<int>(Primitives::GetMesh(PrimitiveType::Cube)->triangles().size() / 3);
    ASSERT_NE(nearTris, farTris);
    GameObject* go = Primitives::Create(PrimitiveType::Sphere);
    auto* r = go->GetComponent<MeshRenderer>();
    r->lodMesh = Primitives::GetMesh(PrimitiveType::Cube);
    r->lodDistance = 20.0f;
    r->shadowCastingMode = ShadowCastingMode::Off;
    auto white = Material::Create(ShaderKind::Unlit);
    white->SetColor(Color(1, 1, 1));
    r->SetSharedMaterial(white);

    struct Case {
        float distance;
        bool useLod;  // a distance of 0 never switches
        int triangles;
    };
    const Case cases[] = {{10.0f, true, nearTris}, {30.0f, true, farTris}, {30.0f, false, nearTris}};
    for (const Case& c : cases) {
        go->transform()->SetPosition(Vector3(0, 0, c.distance));
        r->lodDistance = c.useLod ? 20.0f : 0.0f;
        Frame();
        EXPECT_EQ(Graphics::lastFrameStats().triangles, c.triangles) << "at " << c.distance << " m";
        EXPECT_GT(AtScreen(Camera::main()->WorldToScreenPoint(go->transform()->position())).r, 20) << "drawn at " << c.distance;
    }

    GameObject* copy = GameObject::Instantiate(go);
    auto* cr = copy->GetComponent<MeshRenderer>();
    EXPECT_EQ(cr->lodMesh, r->lodMesh);
    EXPECT_EQ(cr->lodDistance, r->lodDistance);
}

}  // namespace
}  // namespace rl::test
