#pragma once
// A fresh engine and physics settings per test, stepped one physics step per frame.
#include <memory>

#include "engine_fixture.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace rl::test {

// A bumpy tube like a road piece: `lanes` rings around the z axis (the last one lies on the first,
// a hair apart, as cos and sin of 2 pi leave it), `rows` segments of pi along it, the surface
// pushed in by up to a unit; `phase` moves the bumps.
inline void BumpyTube(Mesh& m, int lanes, int rows, float phase) {
    const float r = lanes * 0.5f;
    std::vector<Vector3> v;
    std::vector<uint32_t> t;
    for (int i = 0; i <= lanes; ++i) {
        const float a = 2.0f * Mathf::PI * float(i) / float(lanes);
        for (int j = 0; j <= rows; ++j) {
            Vector3 p(r * std::cos(a), r * std::sin(a), Mathf::PI * float(j));
            const float bump = 0.5f + 0.5f * std::sin(0.4f * p.z + phase + 0.9f * p.x) * std::cos(0.3f * p.y - phase);
            p -= Vector3(p.x, p.y, 0.0f) / r * bump;
            v.push_back(p);
        }
    }
    for (int i = 0; i < lanes; ++i)
        for (int j = 0; j < rows; ++j) {
            const uint32_t a = uint32_t(i * (rows + 1) + j), b = a + uint32_t(rows + 1);
            t.insert(t.end(), {a, a + 1, b, a + 1, b + 1, b});
        }
    m.SetVertices(v);
    m.SetTriangles(t);
}

class PhysicsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Physics::ResetSettings();
        PhysicsWorld::Get();
    }
    void TearDown() override {
        EngineTest::TearDown();
        Physics::ResetSettings();
    }
    // One frame of 0.02 s is exactly one physics step.
    static void Steps(int n) { Step(n, 0.02f); }

    // A flat grid in the xz plane facing up: cells x cells quads of `cell` metres, centred on the origin.
    static std::shared_ptr<Mesh> Grid(int cellsX, int cellsZ, float cell, float y = 0.0f) {
        auto m = std::make_shared<Mesh>();
        m->name = "grid";
        std::vector<Vector3> v;
        std::vector<uint32_t> t;
        for (int z = 0; z <= cellsZ; ++z)
            for (int x = 0; x <= cellsX; ++x)
                v.emplace_back((float(x) - cellsX * 0.5f) * cell, y, (float(z) - cellsZ * 0.5f) * cell);
        auto at = [&](int x, int z) { return uint32_t(z * (cellsX + 1) + x); };
        for (int z = 0; z < cellsZ; ++z)
            for (int x = 0; x < cellsX; ++x) {
                // Wound so the face normal, cross(b - a, c - a), points up.
                t.insert(t.end(), {at(x, z), at(x, z + 1), at(x + 1, z)});
                t.insert(t.end(), {at(x + 1, z), at(x, z + 1), at(x + 1, z + 1)});
            }
        m->SetVertices(v);
        m->SetTriangles(t);
        return m;
    }

    static GameObject* Ground(std::shared_ptr<Mesh> mesh, const std::string& name = "World piece") {
        GameObject* go = GameObject::Create(name);
        go->AddComponent<MeshCollider>()->sharedMesh = std::move(mesh);
        return go;
    }

    static GameObject* Box(const Vector3& pos, const Vector3& size, bool body, bool trigger = false,
                           const std::string& name = "box") {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(pos);
        auto* c = go->AddComponent<BoxCollider>();
        c->size = size;
        c->isTrigger = trigger;
        if (body) go->AddComponent<Rigidbody>();
        return go;
    }
};

}  // namespace rl::test
