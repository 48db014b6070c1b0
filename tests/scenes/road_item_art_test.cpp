#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine_fixture.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/collider.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/texture.h"
#include "art/procedural_textures.h"
#include "scenes/road_templates.h"
#include "world/traffic_tuning.h"

namespace rl::test {
namespace {

class RoadItemArtTest : public EngineTest {};

// What keeps the road's items cheap to draw: every body shares the one textured material,
// every car's glowing tail lamps are the same mesh under one lamp material, and no lamp
// adds a collider.
TEST_F(RoadItemArtTest, TrafficLampsBatchAcrossPaintsAndAddNoColliders) {
    ConstructionScope scope;
    std::set<const Mesh*> allLampMeshes;
    for (GameObject* car : BuildTrafficTemplates(TrafficTuning{})) {
        SCOPED_TRACE(car->name);
        std::vector<MeshRenderer*> renderers;
        car->GetComponentsInChildren<MeshRenderer>(renderers, true);
        int lamps = 0;
        for (MeshRenderer* r : renderers) {
            const std::string& name = r->gameObject()->name;
            if (name == "Tail lamps") {
                ++lamps;
                EXPECT_EQ(r->sharedMaterial(), TailLampMaterial());
                EXPECT_EQ(r->gameObject()->GetComponent<Collider>(), nullptr);
                const Mesh* mesh = r->gameObject()->GetComponent<MeshFilter>()->sharedMesh.get();
                ASSERT_NE(mesh, nullptr);
                EXPECT_GT(mesh->vertexCount(), 0);
                // The lamps are at the back of the car, where the player sees them, and
                // inside its width.
                const Bounds world = r->bounds();
                const Vector3 back = car->transform()->InverseTransformPoint(world.max());
                EXPECT_LT(back.z, 0.0f);
                const Vector3 lo = car->transform()->InverseTransformPoint(world.min());
                auto* box = car->GetComponent<BoxCollider>();
                EXPECT_NEAR(lo.z, box->center.z - box->size.z * 0.5f, 0.35f);
                EXPECT_LT(std::max(std::fabs(lo.x), std::fabs(back.x)), box->size.x * 0.5f + 0.05f);
                allLampMeshes.insert(mesh);
            } else if (name == "Body") {
                EXPECT_EQ(r->sharedMaterial(), RoadItemMaterial());
            }
        }
        EXPECT_EQ(lamps, 1);
        std::vector<Collider*> colliders;
        car->GetComponentsInChildren<Collider>(colliders, true);
        ASSERT_EQ(colliders.size(), 1u);
        EXPECT_EQ(colliders[0]->gameObject(), car);
    }
    EXPECT_EQ(allLampMeshes.size(), 1u);
    EXPECT_GT(TailLampMaterial()->GetColor("_EmissionColor").r, 0.0f);
    EXPECT_EQ(RoadItemMaterial()->mainTexture, ProceduralTextures::RoadItemAtlas());
}

TEST_F(RoadItemArtTest, GatePostLampsGlowAndKeepOffThePhysics) {
    ConstructionScope scope;
    GameObject* gate = BuildGateTemplate();
    std::vector<MeshRenderer*> renderers;
    gate->GetComponentsInChildren<MeshRenderer>(renderers, true);
    int lamps = 0;
    for (MeshRenderer* r : renderers) {
        if (r->gameObject()->name != "Lamp") continue;
        ++lamps;
        EXPECT_EQ(r->sharedMaterial(), GateLampMaterial());
        EXPECT_EQ(r->gameObject()->GetComponent<Collider>(), nullptr);
    }
    EXPECT_EQ(lamps, 2);
    std::vector<Collider*> colliders;
    gate->GetComponentsInChildren<Collider>(colliders, true);
    EXPECT_EQ(colliders.size(), 3u);  // the trigger and the two posts, as before
}

}  // namespace
}  // namespace rl::test
