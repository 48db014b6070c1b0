// Obstacle templates: a chevron barrier, a row of cones and a stack of crates, bright
// enough to read as hazards from far down the road, textured from the road items' atlas. Each stands on its root's origin
// with one box collider on the obstacle layer. They are modelled with x across the road,
// y up and z along it, then turned into the road item frame (local z away from the surface).
#include <string>

#include "platform/physics/box_collider.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "world/obstacle.h"
#include "art/model_builder.h"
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

using ProceduralTextures::Tile;

GameObject* Barrier() {
    ModelBuilder b;
    b.SetFrame(RoadItemFrame());
    const Color white(1.0f, 1.0f, 1.0f, 1.0f), amber(1.0f, 0.7f, 0.05f, 1.0f);
    // A cast-concrete foot with chamfered edges and a chevron board on top.
    b.SetTile(Tile::Concrete);
    b.BevelBox({0, 0.22f, 0}, {2.5f, 0.44f, 0.8f}, 0.08f, white);
    b.BevelBox({0, 0.58f, 0}, {2.46f, 0.3f, 0.5f}, 0.06f, Color(0.92f, 0.92f, 0.9f, 1.0f));
    b.SetTile(Tile::Chevrons);
    for (float x : {-0.625f, 0.625f}) b.Box({x, 0.92f, 0}, {1.25f, 0.4f, 0.34f}, white);
    b.SetTile(Tile::Plain);
    for (float side : {-1.0f, 1.0f}) b.BevelBox({side * 1.05f, 1.2f, 0}, {0.18f, 0.16f, 0.18f}, 0.03f, amber);
    return MakeObstacle("Barrier", b, {0, 0.64f, 0}, {2.5f, 1.28f, 0.8f});
}

GameObject* ConeRow() {
    ModelBuilder b;
    b.SetFrame(RoadItemFrame());
    const Color white(1.0f, 1.0f, 1.0f, 1.0f);
    for (float x : {-0.95f, 0.0f, 0.95f}) {
        b.SetTile(Tile::Rubber);
        b.BevelBox({x, 0.04f, 0}, {0.56f, 0.08f, 0.56f}, 0.025f, white);
        // Orange plastic with its reflective band painted on: the band needs no cylinder.
        b.SetTile(Tile::ConeBands);
        b.Cone({x, 0.08f, 0}, 0.26f, 0.86f, white, 12, false);  // its base sits on the foot
    }
    // A hazard-striped bar resting on the cones ties the row together.
    b.SetTile(Tile::Hazard);
    for (float x : {-0.55f, 0.55f}) b.Box({x, 0.72f, 0}, {1.1f, 0.1f, 0.08f}, white);
    return MakeObstacle("Cone row", b, {0, 0.47f, 0}, {2.5f, 0.94f, 0.56f});
}

GameObject* CrateStack() {
    ModelBuilder b, far;
    b.SetFrame(RoadItemFrame());
    far.SetFrame(RoadItemFrame());
    const Color edge(0.42f, 0.28f, 0.13f, 1.0f), stencil(0.95f, 0.8f, 0.2f, 1.0f);
    far.SetTile(Tile::Wood);
    auto crate = [&](const Vector3& c, float s, float tone) {
        b.SetTile(Tile::Wood);
        b.Box(c, Vector3(s), Color(tone, tone, tone, 1.0f));
        b.SetTile(Tile::Plain);
        for (float dy : {-1.0f, 1.0f})
            for (float dz : {-1.0f, 1.0f}) b.Box(c + Vector3(0, dy, dz) * (s * 0.46f), {s + 0.02f, 0.09f, 0.09f}, edge);
        for (float dx : {-1.0f, 1.0f})
            for (float dz : {-1.0f, 1.0f}) b.Box(c + Vector3(dx, 0, dz) * (s * 0.46f), {0.09f, s + 0.02f, 0.09f}, edge);
        b.Box(c + Vector3(0, 0, -s * 0.5f - 0.005f), {s * 0.45f, s * 0.2f, 0.02f}, stencil);
        far.Box(c, Vector3(s), Color(tone, tone, tone, 1.0f));  // far away the battens are under a pixel wide
    };
    crate({-0.5f, 0.45f, 0}, 0.9f, 1.0f);
    crate({0.5f, 0.45f, 0}, 0.9f, 0.9f);
    crate({0.0f, 1.3f, 0}, 0.8f, 0.95f);
    return MakeObstacle("Crate stack", b, {0, 0.85f, 0}, {1.92f, 1.7f, 0.92f}, &far);
}

}  // namespace

std::vector<GameObject*> BuildObstacleTemplates() {
    TemplateScope scope;
    return {Barrier(), ConeRow(), CrateStack()};
}

}  // namespace rl
