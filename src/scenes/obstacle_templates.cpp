// Obstacle templates: a striped barrier, a row of cones and a stack of crates, bright
// enough to read as hazards from far down the road. Each stands on its root's origin
// with one box collider on the obstacle layer. They are modelled with x across the road,
// y up and z along it, then turned into the road item frame (local z away from the surface).
#include <string>

#include "platform/physics/box_collider.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "run/obstacle.h"
#include "scenes/model_builder.h"
#include "scenes/road_templates.h"
#include "world/road_layers.h"

namespace rl {

namespace {

// Model axes (x across, y up, z along) to the item's (x along, y across, z up).
Vector3 ToItem(const Vector3& m) { return Vector3(m.z, m.x, m.y); }

GameObject* MakeObstacle(const std::string& name, const ModelBuilder& b, const Vector3& colliderCenter,
                         const Vector3& colliderSize, const ModelBuilder* far = nullptr) {
    GameObject* root = GameObject::Create(name);
    root->layer = RoadLayers::Obstacle;
    auto* box = root->AddComponent<BoxCollider>();
    box->center = ToItem(colliderCenter);
    box->size = ToItem(colliderSize);
    root->AddComponent<Obstacle>();
    GameObject* model = GameObject::Create("Model");
    model->layer = RoadLayers::Obstacle;
    model->transform()->SetParent(root->transform(), false);
    model->AddComponent<MeshFilter>()->sharedMesh = b.Build(name);
    auto* r = model->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(RoadItemMaterial());
    if (far) {
        r->lodMesh = far->Build(name + " far");
        r->lodDistance = RoadItemLodDistance;
    }
    return root;
}

GameObject* Barrier() {
    ModelBuilder b;
    b.SetFrame(RoadItemFrame());
    const Color concrete(0.72f, 0.72f, 0.7f, 1.0f), red(0.9f, 0.1f, 0.08f, 1.0f), white(0.97f, 0.97f, 0.95f, 1.0f);
    b.Box({0, 0.22f, 0}, {2.5f, 0.44f, 0.8f}, concrete);
    b.Box({0, 0.58f, 0}, {2.46f, 0.3f, 0.5f}, concrete);
    // Red and white panels across the top, readable at any distance.
    for (int i = 0; i < 6; ++i) {
        const float x = -1.25f + 0.2083f + static_cast<float>(i) * 0.4167f;
        b.Box({x, 0.92f, 0}, {0.4167f, 0.4f, 0.34f}, (i % 2) ? white : red, {0, 0, 0});
    }
    for (float side : {-1.0f, 1.0f}) b.Box({side * 1.05f, 1.2f, 0}, {0.16f, 0.16f, 0.16f}, Color(1.0f, 0.7f, 0.05f, 1.0f));
    return MakeObstacle("Barrier", b, {0, 0.64f, 0}, {2.5f, 1.28f, 0.8f});
}

GameObject* ConeRow() {
    ModelBuilder b;
    b.SetFrame(RoadItemFrame());
    const Color orange(1.0f, 0.42f, 0.05f, 1.0f), white(0.98f, 0.98f, 0.96f, 1.0f), base(0.08f, 0.08f, 0.09f, 1.0f);
    for (float x : {-0.95f, 0.0f, 0.95f}) {
        b.Box({x, 0.04f, 0}, {0.56f, 0.08f, 0.56f}, base);
        b.Cone({x, 0.08f, 0}, 0.26f, 0.86f, orange, 12, false);  // its base sits on the foot
        // A white band part way up: a short cylinder just proud of the cone's surface.
        b.Cylinder({x, 0.42f, 0}, {x, 0.54f, 0}, 0.165f, white);
    }
    // A striped bar resting on the cones ties the row together.
    for (int i = 0; i < 5; ++i) {
        const float x = -1.1f + 0.22f + static_cast<float>(i) * 0.44f;
        b.Box({x, 0.72f, 0}, {0.44f, 0.1f, 0.08f}, (i % 2) ? white : orange);
    }
    return MakeObstacle("Cone row", b, {0, 0.47f, 0}, {2.5f, 0.94f, 0.56f});
}

GameObject* CrateStack() {
    ModelBuilder b, far;
    b.SetFrame(RoadItemFrame());
    far.SetFrame(RoadItemFrame());
    const Color wood(0.66f, 0.45f, 0.22f, 1.0f), edge(0.38f, 0.24f, 0.1f, 1.0f), stencil(0.95f, 0.8f, 0.2f, 1.0f);
    auto crate = [&](const Vector3& c, float s) {
        b.Box(c, Vector3(s), wood);
        for (float dy : {-1.0f, 1.0f})
            for (float dz : {-1.0f, 1.0f}) b.Box(c + Vector3(0, dy, dz) * (s * 0.46f), {s + 0.02f, 0.09f, 0.09f}, edge);
        for (float dx : {-1.0f, 1.0f})
            for (float dz : {-1.0f, 1.0f}) b.Box(c + Vector3(dx, 0, dz) * (s * 0.46f), {0.09f, s + 0.02f, 0.09f}, edge);
        b.Box(c + Vector3(0, 0, -s * 0.5f - 0.005f), {s * 0.45f, s * 0.2f, 0.02f}, stencil);
        far.Box(c, Vector3(s), wood);  // far away the battens are under a pixel wide
    };
    crate({-0.5f, 0.45f, 0}, 0.9f);
    crate({0.5f, 0.45f, 0}, 0.9f);
    crate({0.0f, 1.3f, 0}, 0.8f);
    return MakeObstacle("Crate stack", b, {0, 0.85f, 0}, {1.92f, 1.7f, 0.92f}, &far);
}

}  // namespace

std::vector<GameObject*> BuildObstacleTemplates() {
    TemplateScope scope;
    return {Barrier(), ConeRow(), CrateStack()};
}

}  // namespace rl
