#include "scenes/pickup_templates.h"

#include <cmath>
#include <memory>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/primitives.h"
#include "art/model_builder.h"
#include "world/coin_pickup.h"

namespace rl {

namespace {

// A hexagonal ring standing in the x-y plane (its hole along z), flat-shaded.
std::shared_ptr<Mesh> HexNutMesh(float outer, float inner, float thickness) {
    std::vector<Vector3> v, n;
    std::vector<uint32_t> t;
    auto quad = [&](Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 normal) {
        uint32_t base = static_cast<uint32_t>(v.size());
        for (const Vector3& p : {a, b, c, d}) {
            v.push_back(p);
            n.push_back(normal);
        }
        uint32_t i[4] = {base, base + 1, base + 2, base + 3};
        // Turned so each face looks along its normal.
        if (glm::dot(glm::cross(b - a, c - a), normal) < 0.0f) std::swap(i[1], i[3]);
        t.insert(t.end(), {i[0], i[1], i[2], i[0], i[2], i[3]});
    };
    const float h = thickness * 0.5f;
    for (int k = 0; k < 6; ++k) {
        float a0 = Mathf::PI / 3.0f * static_cast<float>(k) + Mathf::PI / 6.0f;
        float a1 = a0 + Mathf::PI / 3.0f;
        Vector3 o0(std::cos(a0) * outer, std::sin(a0) * outer, 0), o1(std::cos(a1) * outer, std::sin(a1) * outer, 0);
        Vector3 i0(std::cos(a0) * inner, std::sin(a0) * inner, 0), i1(std::cos(a1) * inner, std::sin(a1) * inner, 0);
        Vector3 f(0, 0, h), b(0, 0, -h);
        quad(o0 + f, o1 + f, i1 + f, i0 + f, Vector3(0, 0, 1));
        quad(o0 + b, i0 + b, i1 + b, o1 + b, Vector3(0, 0, -1));
        Vector3 side = glm::normalize((o0 + o1) * 0.5f);
        quad(o0 + f, o0 + b, o1 + b, o1 + f, side);
        quad(i0 + f, i1 + f, i1 + b, i0 + b, -side);
    }
    auto m = std::make_shared<Mesh>();
    m->name = "Hex nut";
    m->SetVertices(v);
    m->SetNormals(n);
    m->SetTriangles(t);
    m->RecalculateBounds();
    return m;
}

// The coin's disc: the built-in cylinder's size (2 tall, 1 wide) with 14 sides instead of
// 32. Dozens are on screen at once and each is small, so the sides are never seen as
// corners, while every triangle costs a software rasteriser a patch of pixels.
std::shared_ptr<Mesh> CoinMesh(int sides) {
    ModelBuilder b;
    b.Cylinder(Vector3(0, -1, 0), Vector3(0, 1, 0), 0.5f, Color::white(), sides);
    return b.Build(sides < 14 ? "Coin far" : "Coin");
}

GameObject* PickupRoot(const char* name) {
    GameObject* root = GameObject::Create(name);
    root->AddComponent<CoinPickup>();
    return root;
}

void AddModel(GameObject* root, const std::shared_ptr<Mesh>& mesh, const std::shared_ptr<Material>& mat,
              const Vector3& scale, const Vector3& euler, const std::shared_ptr<Mesh>& far = nullptr) {
    GameObject* model = GameObject::Create("Model");
    model->transform()->SetParent(root->transform(), false);
    model->transform()->SetLocalScale(scale);
    model->transform()->SetLocalEulerAngles(euler);
    model->AddComponent<MeshFilter>()->sharedMesh = mesh;
    auto* r = model->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(mat);
    r->shadowCastingMode = ShadowCastingMode::Off;
    if (far) {
        r->lodMesh = far;
        r->lodDistance = RoadItemLodDistance;
    }
}

}  // namespace

GameObject* PickupTemplates::BuildCoin() {
    // The whole tree is template: never awakened or updated until cloned.
    Engine::BeginTemplates();
    GameObject* root = PickupRoot("Coin");
    auto gold = Material::Create(ShaderKind::Lit, "Coin gold");
    gold->SetColor("_BaseColor", Color(1.0f, 0.78f, 0.12f));
    // A disc on its edge, facing along the road, so its spin flashes.
    AddModel(root, CoinMesh(14), gold, Vector3(0.62f, 0.05f, 0.62f), Vector3(90.0f, 0.0f, 0.0f), CoinMesh(7));
    Engine::EndTemplates();
    return root;
}

GameObject* PickupTemplates::BuildNut() {
    Engine::BeginTemplates();
    GameObject* root = PickupRoot("Nut");
    auto steel = Material::Create(ShaderKind::Lit, "Nut steel");
    steel->SetColor("_BaseColor", Color(0.55f, 0.78f, 0.95f));
    AddModel(root, HexNutMesh(0.36f, 0.16f, 0.18f), steel, Vector3(1.0f), Vector3(0.0f));
    Engine::EndTemplates();
    return root;
}

}  // namespace rl

#include "world/coin_spawner.h"
#include "world/world_generator.h"

namespace rl {
CoinSpawner* InstallCoinSpawner(WorldGenerator* generator) {
    if (!generator) return nullptr;
    auto* spawner = generator->gameObject()->AddComponent<CoinSpawner>();
    spawner->coinTemplate = PickupTemplates::BuildCoin();
    spawner->nutTemplate = PickupTemplates::BuildNut();
    generator->coinPlacement = spawner;
    return spawner;
}
}  // namespace rl
