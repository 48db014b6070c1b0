// The wreck: what is copied into it, how far it is lifted, and the revive that removes it.
#include <gtest/gtest.h>

#include "car/car.h"
#include "platform/physics/physics_fixture.h"
#include "platform/physics/sphere_collider.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/primitives.h"

namespace rl::test {
namespace {

// Builds a road and a car from primitive meshes, so that a test can call FallApart and read the
// result through lastWreck. No frame has run for the car that MakeCar returns, so the tests step
// once before they break it. The lowest mesh point is at world height bottom, which lets the lift
// be checked with plain numbers.
class WreckTest : public PhysicsTest {
protected:
    // A road at y = 0 and a car whose lowest mesh point lies `bottom` above it (negative: below).
    Car* MakeCar(float bottom, bool withWheels) {
        ConstructionScope scope;
        Ground(Grid(8, 8, 4.0f));
        GameObject* root = GameObject::Create("Car");
        root->tag = "Player";
        // The pivot stands at y = 1, so a local height h ends at 1 + h. With bottom = 0.5 the
        // chassis centre is at local 0, world 1, and its lower face at 0.5.
        root->transform()->SetPosition(Vector3(0.0f, 1.0f, 0.0f));
        auto* rb = root->AddComponent<Rigidbody>();
        rb->mass = 1000.0f;
        rb->isKinematic = true;
        auto* car = root->AddComponent<Car>();
        car->rb = rb;
        GameObject* visual = GameObject::Create("Body");
        visual->transform()->SetParent(root->transform(), false);
        car->visualRoot = visual->transform();
        // A 1 unit cube whose bottom sits `bottom` above the road.
        Part(PrimitiveType::Cube, "Chassis", visual->transform(), Vector3(0.0f, bottom - 0.5f, 0.0f));
        Part(PrimitiveType::Cube, "Roof", visual->transform(), Vector3(0.0f, bottom + 0.5f, 0.0f));
        if (withWheels) {
            for (int i = 0; i < 2; ++i) {
                GameObject* w = GameObject::Create(i ? "Wheel L" : "Wheel R");
                w->transform()->SetParent(visual->transform(), false);
                w->transform()->SetLocalPosition(Vector3(i ? -0.8f : 0.8f, bottom - 0.6f, 1.0f));  // 0.1 above the bottom
                Part(PrimitiveType::Sphere, "Tyre", w->transform(), Vector3(0.0f), 0.6f);
                Part(PrimitiveType::Cube, "Rim", w->transform(), Vector3(0.0f), 0.3f);
                car->wheelMeshes.emplace_back(w->transform());
            }
        }
        // Effects are never copied.
        GameObject* grass = GameObject::Create("Grass");
        // The grass hangs under the visual root like the body parts and is registered in
        // grassEffects. Were it copied, the names under Body would show it.
        grass->transform()->SetParent(visual->transform(), false);
        Part(PrimitiveType::Cube, "Spray", grass->transform(), Vector3(0.0f, 5.0f, 0.0f));
        car->grassEffects[0] = grass->transform();
        return car;
    }
    // A mesh part without a collider; the car's pivot is 1 above the road.
    static void Part(PrimitiveType type, const char* name, Transform* parent, const Vector3& local, float scale = 1.0f) {
        GameObject* go = Primitives::Create(type, name);
        go->transform()->SetParent(parent, false);
        go->transform()->SetLocalPosition(local);
        go->transform()->SetLocalScale(Vector3(scale));
        // The primitive's own collider goes, so a collider found on the wreck cannot stem from the
        // mesh parts.
        if (auto* c = go->GetComponent<Collider>()) Object::Destroy(c);
    }
    // Lists direct children only, in their order, so a comparison also catches an extra or
    // misplaced piece.
    static std::vector<std::string> Names(Transform* t) {
        std::vector<std::string> out;
        for (Transform* c : t->children()) out.push_back(c->gameObject()->name);
        return out;
    }
};

TEST_F(WreckTest, BodyAndWheelsBecomeSeparatePiecesWithoutTheEffects) {
    Car* car = MakeCar(0.5f, true);
    Steps(1);
    car->FallApart();
    GameObject* wreck = car->lastWreck.get();
    ASSERT_NE(wreck, nullptr);
    EXPECT_EQ(wreck->name, "Car wreck");
    EXPECT_FALSE(car->gameObject()->activeSelf());
    // The wheels are named by their place in wheelMeshes, not after the source objects Wheel R and
    // Wheel L.
    EXPECT_EQ(Names(wreck->transform()), (std::vector<std::string>{"Body", "Wheel 0", "Wheel 1"}));
    Transform* body = wreck->transform()->children()[0];
    EXPECT_EQ(Names(body), (std::vector<std::string>{"Chassis", "Roof"}));
    EXPECT_EQ(Names(wreck->transform()->children()[1]), (std::vector<std::string>{"Tyre", "Rim"}));
    EXPECT_NE(body->gameObject()->GetComponent<BoxCollider>(), nullptr);
    EXPECT_NE(wreck->transform()->children()[1]->gameObject()->GetComponent<SphereCollider>(), nullptr);
    auto* bodyRb = body->gameObject()->GetComponent<Rigidbody>();
    ASSERT_NE(bodyRb, nullptr);
    EXPECT_FLOAT_EQ(bodyRb->mass, 800.0f);
    EXPECT_EQ(bodyRb->collisionDetectionMode, CollisionDetectionMode::ContinuousDynamic);
    EXPECT_FLOAT_EQ(wreck->transform()->children()[1]->gameObject()->GetComponent<Rigidbody>()->mass, 50.0f);
    EXPECT_EQ(body->gameObject()->GetComponent<BoxCollider>()->sharedMaterial->name, "Car wreck");
    // The pieces ignore one another, so they do not burst apart from inside each other.
    std::vector<Collider*> colliders;
    wreck->GetComponentsInChildren<Collider>(colliders, true);
    ASSERT_EQ(colliders.size(), 3u);
    EXPECT_TRUE(Physics::GetIgnoreCollision(colliders[0], colliders[1]));
    EXPECT_TRUE(Physics::GetIgnoreCollision(colliders[1], colliders[2]));
    // It tumbles on: forward and up at first, then down onto the road.
    Steps(3);
    EXPECT_GT(bodyRb->velocity().z, 3.0f);
    Steps(300);
    // By now six seconds have passed at 0.02 s a step. The road lies at y = 0, so a body that had
    // dropped through it would be far below -0.5.
    EXPECT_GT(body->position().y, -0.5f);
}

TEST_F(WreckTest, CarWithoutWheelMeshesBreaksIntoOneBody) {
    Car* car = MakeCar(0.5f, false);
    Steps(1);
    car->FallApart();
    ASSERT_TRUE(car->lastWreck);
    EXPECT_EQ(Names(car->lastWreck->transform()), (std::vector<std::string>{"Body"}));
}

TEST_F(WreckTest, WreckIsLiftedOnlyToStandJustAboveTheRoad) {
    struct Case {
        float bottom;  // lowest mesh point over the road
        float lift;
    };
    // The lift is what is missing to a clearance of 0.05, and 0 once that is reached: a bottom of
    // -0.3 needs 0.05 + 0.3 = 0.35, a bottom of 0 needs 0.05, and 0.4 needs none.
    for (Case c : {Case{-0.3f, 0.35f}, {0.05f, 0.0f}, {0.4f, 0.0f}, {0.0f, 0.05f}}) {
        SCOPED_TRACE(c.bottom);
        // MakeCar adds a road and a car on each pass, so every case starts afresh instead of
        // beside the previous road and wreck.
        Engine::ResetForTests();
        Physics::ResetSettings();
        Car* car = MakeCar(c.bottom, false);
        Steps(1);
        car->FallApart();
        ASSERT_TRUE(car->lastWreck);
        // The height of the wreck's root is the lift itself: without a lift it reads 0, although
        // the car's pivot is at 1.
        EXPECT_NEAR(car->lastWreck->transform()->position().y, c.lift, 1e-4f);
    }
}

TEST_F(WreckTest, ReviveRemovesTheWreckAndPutsTheCarOnItsStartPose) {
    Car* car = MakeCar(0.5f, true);
    Steps(1);
    const Vector3 start = car->transform()->position();
    car->FallApart();
    // A Ref can still be asked about the wreck after its destruction; the colliders collected
    // below are raw pointers and cannot.
    Ref<GameObject> wreck = car->lastWreck;
    std::vector<Collider*> pieces;
    wreck->GetComponentsInChildren<Collider>(pieces, true);
    ASSERT_GE(pieces.size(), 2u);
    Steps(120);  // tumbled far off
    EXPECT_TRUE(Physics::GetIgnoreCollision(pieces[0], pieces[1]));
    // Hidden first, so the renderer check at the end shows that Revive turns the model back on.
    car->SetModelVisible(false);
    car->Revive();
    // Read before the next step, after which the wreck is gone and these pointers with it. Revive
    // itself has to end the ignoring.
    EXPECT_FALSE(Physics::GetIgnoreCollision(pieces[0], pieces[1]));
    Steps(1);
    EXPECT_FALSE(wreck);
    EXPECT_FALSE(car->lastWreck);
    EXPECT_TRUE(car->gameObject()->activeSelf());
    EXPECT_NEAR(car->transform()->position().x, start.x, 1e-4f);
    EXPECT_NEAR(car->transform()->position().z, start.z, 1e-4f);
    EXPECT_TRUE(car->VisualRoot()->GetComponentInChildren<MeshRenderer>()->enabled());
}

// Without meshes FallApart has nothing to copy. With no ragdoll set it leaves lastWreck empty but
// still switches the car off; after a Revive, and with a template set, the wreck is made from that
// template.
TEST_F(WreckTest, NoMeshesFallBackToTheTemplateOrNothing) {
    Car* car = MakeCar(0.5f, false);
    for (Transform* t : car->VisualRoot()->children()) Object::Destroy(t->gameObject());
    Steps(1);
    car->FallApart();
    EXPECT_FALSE(car->lastWreck);
    EXPECT_FALSE(car->gameObject()->activeSelf());
    car->Revive();
    GameObject* tpl = GameObject::CreateTemplate("Ragdoll");
    car->ragdoll = tpl;
    Steps(1);
    car->FallApart();
    ASSERT_TRUE(car->lastWreck);
    // rfind from position 0 tests for a prefix, so the instance may carry a suffix after the
    // template's name.
    EXPECT_EQ(car->lastWreck->name.rfind("Ragdoll", 0), 0u);
}

}  // namespace
}  // namespace rl::test
