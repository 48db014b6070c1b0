// The score gate template: two striped posts with mesh colliders (which the player's car
// passes through, see RoadLayers::GatePost), a flat "Fake Shadow" at
// the foot of each, and a box trigger between them. The gate's local x runs along the
// road, y across it and z up; the posts are seated on the surface one by one when placed.
#include "platform/physics/box_collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "run/gate.h"
#include "scenes/model_builder.h"
#include "scenes/road_templates.h"
#include "world/road_layers.h"

namespace rl {

namespace {

constexpr float kHalfOpening = 1.45f;
constexpr float kPostHeight = 2.9f;

// A post in its own space: z up from its foot at the origin.
std::shared_ptr<Mesh> PostMesh() {
    ModelBuilder b;
    const Color green(0.1f, 0.85f, 0.35f, 1.0f), white(0.97f, 0.97f, 0.95f, 1.0f), glow(1.0f, 0.95f, 0.4f, 1.0f);
    const float w = 0.24f;
    b.Box({0, 0, 0.08f}, {0.5f, 0.5f, 0.16f}, Color(0.2f, 0.2f, 0.22f, 1.0f));
    const int bands = 6;
    const float bandH = (kPostHeight - 0.16f - 0.3f) / static_cast<float>(bands);
    for (int i = 0; i < bands; ++i)
        b.Box({0, 0, 0.16f + bandH * (static_cast<float>(i) + 0.5f)}, {w, w, bandH}, (i % 2) ? white : green);
    b.Box({0, 0, kPostHeight - 0.15f}, {0.36f, 0.36f, 0.3f}, glow);
    return b.Build("Gate post");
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
