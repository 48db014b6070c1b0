// The score gate template: two striped posts with mesh colliders (which the player's car
// passes through, see RoadLayers::GatePost), a flat "Fake Shadow" at
// the foot of each, and a box trigger between them. The gate's local x runs along the
// road, y across it and z up; the posts are seated on the surface one by one when placed.
#include "platform/physics/box_collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "world/gate.h"
#include "art/model_builder.h"
#include "art/procedural_textures.h"
#include "scenes/road_templates.h"
#include "world/road_layers.h"

namespace rl {

namespace {

constexpr float kHalfOpening = 1.45f;
constexpr float kPostHeight = 2.9f;

// A post in its own space: z up from its foot at the origin. A steel foot and a column
// painted with a spiral of green and white; the lamp on top is a mesh of its own.
std::shared_ptr<Mesh> PostMesh() {
    using ProceduralTextures::Tile;
    ModelBuilder b;
    const Color white(1.0f, 1.0f, 1.0f, 1.0f);
    const float w = 0.24f;
    b.SetTile(Tile::Metal);
    b.BevelBox({0, 0, 0.08f}, {0.5f, 0.5f, 0.16f}, 0.04f, Color(0.7f, 0.72f, 0.76f, 1.0f));
    b.SetTile(Tile::GateStripes);
    const float columnH = kPostHeight - 0.16f - 0.3f;
    // Two lengths of column, so the stripes are not stretched along the whole post.
    for (int i = 0; i < 2; ++i)
        b.Box({0, 0, 0.16f + columnH * (static_cast<float>(i) + 0.5f) * 0.5f}, {w, w, columnH * 0.5f}, white);
    b.SetTile(Tile::Metal);
    b.BevelBox({0, 0, kPostHeight - 0.31f}, {0.4f, 0.4f, 0.06f}, 0.02f, Color(0.5f, 0.52f, 0.56f, 1.0f));
    return b.Build("Gate post");
}

// The lamp on the post's top: its own mesh, drawn glowing.
std::shared_ptr<Mesh> PostLampMesh() {
    ModelBuilder b;
    b.BevelBox({0, 0, kPostHeight - 0.14f}, {0.34f, 0.34f, 0.28f}, 0.05f, Color(1.0f, 0.92f, 0.42f, 1.0f));
    return b.Build("Gate post lamp");
}

// What the post collides with: one plain box from its foot up, a dozen triangles, so the
// physics builds its tree quickly each time a gate is placed.
std::shared_ptr<Mesh> PostColliderMesh() {
    ModelBuilder b;
    b.Box({0, 0, kPostHeight * 0.5f}, {0.36f, 0.36f, kPostHeight}, Color(1, 1, 1, 1));
    return b.Build("Gate post collider");
}

std::shared_ptr<Mesh> ShadowMesh() {
    ModelBuilder b;
    b.Box({0, 0, 0}, {0.9f, 0.9f, 0.001f}, Color(1, 1, 1, 1));
    return b.Build("Gate post shadow");
}

}  // namespace

GameObject* BuildGateTemplate() {
    RoadLayers::Register();
    TemplateScope scope;
    GameObject* root = GameObject::Create("Gate");
    root->layer = RoadLayers::Gate;
    auto* trigger = root->AddComponent<BoxCollider>();
    trigger->isTrigger = true;
    trigger->center = Vector3(0.0f, 0.0f, kPostHeight * 0.5f);
    trigger->size = Vector3(0.6f, kHalfOpening * 2.0f - 0.3f, kPostHeight);
    auto* gate = root->AddComponent<Gate>();
    gate->trigger = trigger;

    std::shared_ptr<Mesh> post = PostMesh();
    std::shared_ptr<Mesh> lampMesh = PostLampMesh();
    std::shared_ptr<Mesh> postCollider = PostColliderMesh();
    std::shared_ptr<Mesh> shadow = ShadowMesh();
    for (float side : {-1.0f, 1.0f}) {
        GameObject* p = GameObject::Create(side < 0 ? "Post L" : "Post R");
        p->layer = RoadLayers::GatePost;
        p->transform()->SetParent(root->transform(), false);
        p->transform()->SetLocalPosition(Vector3(0.0f, side * kHalfOpening, 0.0f));
        p->AddComponent<MeshFilter>()->sharedMesh = post;
        p->AddComponent<MeshRenderer>()->SetSharedMaterial(RoadItemMaterial());
        p->AddComponent<MeshCollider>()->sharedMesh = postCollider;

        // A child with no collider, on the post's layer, so it moves and hides with it.
        GameObject* lampGo = GameObject::Create("Lamp");
        lampGo->layer = RoadLayers::GatePost;
        lampGo->transform()->SetParent(p->transform(), false);
        lampGo->AddComponent<MeshFilter>()->sharedMesh = lampMesh;
        auto* lr = lampGo->AddComponent<MeshRenderer>();
        lr->SetSharedMaterial(GateLampMaterial());
        lr->receiveShadows = false;

        GameObject* s = GameObject::Create(side < 0 ? "Fake Shadow L" : "Fake Shadow R");
        s->transform()->SetParent(root->transform(), false);
        s->transform()->SetLocalPosition(Vector3(0.0f, side * kHalfOpening, 0.0f));
        s->AddComponent<MeshFilter>()->sharedMesh = shadow;
        auto* sr = s->AddComponent<MeshRenderer>();
        sr->SetSharedMaterial(FakeShadowMaterial());
        sr->shadowCastingMode = ShadowCastingMode::Off;
        sr->receiveShadows = false;
    }
    return root;
}

}  // namespace rl
