// Contacts that start and stop over and over (traffic passing the car) must not touch the heap
// once the world has seen them once: Bullet makes and frees collision algorithms, pair caches
// and child arrays at every start and stop, and those blocks have to be reused.
#include <gtest/gtest.h>

#include "physics_fixture.h"
#include "platform/core/alloc_counter.h"
#include "platform/physics/sphere_collider.h"

namespace rl::test {
namespace {

class ContactCounter final : public Component {
public:
    int enters = 0, exits = 0;
    void OnTriggerEnter(Collider&) override { ++enters; }
    void OnTriggerExit(Collider&) override { ++exits; }
    void OnCollisionEnter(const Collision&) override { ++enters; }
    void OnCollisionExit(const Collision&) override { ++exits; }
};

// How a body's colliders are laid out; each layout meets Bullet through a different algorithm.
enum class Layout {
    CentredBox,     // one collider at the body's origin
    OffsetBox,      // one collider off the origin (the car body)
    BoxAndSphere,   // two colliders, one on a child object
    BoxAndTrigger,  // a solid box and a wider trigger around it (a near-miss sensor)
};

void Build(GameObject* go, Layout layout) {
    auto* box = go->AddComponent<BoxCollider>();
    box->size = Vector3(1.0f);
    switch (layout) {
        case Layout::CentredBox: break;
        case Layout::OffsetBox: box->center = Vector3(0.0f, 0.5f, 0.0f); break;
        case Layout::BoxAndSphere: {
            GameObject* child = GameObject::Create("part");
            child->transform()->SetParent(go->transform(), false);
            child->transform()->SetLocalPosition(Vector3(0.0f, 0.0f, 1.2f));
            child->AddComponent<SphereCollider>()->radius = 0.5f;
            break;
        }
        case Layout::BoxAndTrigger: {
            GameObject* child = GameObject::Create("sensor");
            child->transform()->SetParent(go->transform(), false);
            auto* sensor = child->AddComponent<BoxCollider>();
            sensor->size = Vector3(4.0f, 1.0f, 2.0f);
            sensor->isTrigger = true;
            break;
        }
    }
}

struct Case {
    const char* name;
    Layout stand, visitor;
    bool standDynamic;
};

class SteadyAllocationsTest : public PhysicsTest {};

TEST_F(SteadyAllocationsTest, ContactsStartingAndStoppingAllocateNothingOnceWarm) {
    const Case cases[] = {
        {"kinematic box through a dynamic centred box", Layout::CentredBox, Layout::CentredBox, true},
        {"kinematic box through a dynamic offset box", Layout::OffsetBox, Layout::CentredBox, true},
        {"offset box through a dynamic two-collider body", Layout::BoxAndSphere, Layout::OffsetBox, true},
        {"two-collider bodies through each other", Layout::BoxAndSphere, Layout::BoxAndSphere, true},
        {"kinematic box through a kinematic body's trigger", Layout::BoxAndTrigger, Layout::CentredBox, false},
        {"sensor body sweeping a dynamic two-collider body", Layout::BoxAndSphere, Layout::BoxAndTrigger, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::ResetForTests();
        PhysicsWorld::Get();
        // The stand holds still (frozen, no gravity) so every pass is the same pass.
        GameObject* stand = GameObject::Create("stand");
        Build(stand, c.stand);
        auto* standBody = stand->AddComponent<Rigidbody>();
        standBody->useGravity = false;
        standBody->isKinematic = !c.standDynamic;
        standBody->constraints = RigidbodyConstraints::FreezeAll;
        auto* counter = stand->AddComponent<ContactCounter>();

        GameObject* visitor = GameObject::Create("visitor");
        visitor->transform()->SetPosition(Vector3(-6.0f, 0.0f, 0.0f));
        Build(visitor, c.visitor);
        auto* visitorBody = visitor->AddComponent<Rigidbody>();
        visitorBody->isKinematic = true;

        // Across the stand and back: contacts start and stop twice per cycle.
        auto cycle = [&] {
            for (int dir : {1, -1})
                for (int i = 1; i <= 40; ++i) {
                    visitorBody->MovePosition(Vector3(float(dir) * (-6.0f + 0.3f * float(i)), 0.0f, 0.0f));
                    Steps(1);
                }
        };
        cycle();  // the first pass sizes every pool and buffer
        cycle();
        int enters = counter->enters, exits = counter->exits;
        uint64_t before = AllocCounter::Count();
        for (int k = 0; k < 3; ++k) cycle();
        uint64_t allocs = AllocCounter::Count() - before;

        // Each pass starts and stops at least one pair (a layout with two colliders may make more).
        EXPECT_GE(counter->enters - enters, 6);
        EXPECT_EQ(counter->exits - exits, counter->enters - enters);
        EXPECT_EQ(allocs, 0u);
        EXPECT_NEAR(stand->transform()->position().x, 0.0f, 1e-4f) << "the stand was meant to hold still";
    }
}

}  // namespace
}  // namespace rl::test
