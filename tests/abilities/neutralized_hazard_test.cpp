// Hazards made harmless: colliders off at once, a pop, and everything back when pooled.
#include <gtest/gtest.h>

#include "abilities/neutralized_hazard.h"
#include "platform/physics/physics_fixture.h"
#include "platform/tween/tween_module.h"
#include "world/obstacle.h"
#include "world/ai_car.h"

namespace rl::test {
namespace {

// The fixture adds the tween module to the physics fixture, as the pop is animated while the
// collider switch is not. TearDown undoes this in reverse, so the module is gone before the base
// fixture shuts down.
class NeutralizedHazardTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        Engine::AddModule(TweenModule::Instance());
    }
    void TearDown() override {
        Engine::RemoveModule(TweenModule::Instance());
        PhysicsTest::TearDown();
    }
    // A hazard with two colliders of its own and one on a child; `offCollider` starts disabled.
    GameObject* MakeHazard(BoxCollider** offCollider = nullptr) {
        GameObject* h = GameObject::Create("Barrier");
        h->AddComponent<Obstacle>();
        h->AddComponent<BoxCollider>();
        h->AddComponent<BoxCollider>()->center = Vector3(0.0f, 1.0f, 0.0f);
        GameObject* child = GameObject::Create("Lamp");
        child->transform()->SetParent(h->transform(), false);
        auto* off = child->AddComponent<BoxCollider>();
        // This collider is off beforehand, so a restore that simply enabled everything would count
        // 3 instead of 2.
        off->SetEnabled(false);
        if (offCollider) *offCollider = off;
        // A scale other than 1 tells a restored scale from one merely reset to 1.
        h->transform()->SetLocalScale(Vector3(2.0f));
        return h;
    }
    static int Enabled(GameObject* go) {
        std::vector<Collider*> all;
        go->GetComponentsInChildren<Collider>(all, true);
        int n = 0;
        for (Collider* c : all) n += c->enabled();
        return n;
    }
};

TEST_F(NeutralizedHazardTest, PopsOnceAndComesBackWholeFromItsPool) {
    BoxCollider* off = nullptr;
    GameObject* h = MakeHazard(&off);
    EXPECT_EQ(Enabled(h), 2);
    NeutralizedHazard::Neutralize(h, 0.3f);
    EXPECT_TRUE(NeutralizedHazard::IsNeutralized(h));
    EXPECT_EQ(Enabled(h), 0);
    // A second call, even with another duration, changes nothing.
    NeutralizedHazard::Neutralize(h, 5.0f);
    // Only the two colliders that were on are recorded; the lamp's is left out and so stays off
    // later.
    EXPECT_EQ(h->GetComponent<NeutralizedHazard>()->disabledColliders.size(), 2u);
    Step(3, 0.02f);  // mid-swell
    EXPECT_GT(h->transform()->localScale().x, 2.0f);
    // With the 0.06 s before, 0.66 s have passed. Had the second call's 5 s replaced the 0.3 s,
    // the scale would not be near zero yet.
    Step(30, 0.02f);  // 0.3 s is long gone
    EXPECT_NEAR(h->transform()->localScale().x, 0.0f, 1e-4f);
    EXPECT_TRUE(h->activeSelf());
    // Deactivated mid-pop, then placed again: full scale, the same colliders on, no others.
    GameObject* h2 = MakeHazard(&off);
    NeutralizedHazard::Neutralize(h2, 1.0f);
    Step(10, 0.02f);
    // Switching the object off and on stands for a return to the pool and a new placement, 0.2 s
    // into a 1 s pop.
    h2->SetActive(false);
    h2->SetActive(true);
    EXPECT_FALSE(NeutralizedHazard::IsNeutralized(h2));
    EXPECT_EQ(h2->transform()->localScale(), Vector3(2.0f));
    EXPECT_EQ(Enabled(h2), 2);
    // The second MakeHazard call pointed `off` at the new hazard's lamp.
    EXPECT_FALSE(off->enabled());
    // This reaches 0.8 s of the 1 s pop, so a tween that had survived the deactivation would still
    // be changing the scale.
    Step(30, 0.02f);
    EXPECT_EQ(h2->transform()->localScale(), Vector3(2.0f));
    // And it can be neutralised again.
    NeutralizedHazard::Neutralize(h2, 0.2f);
    EXPECT_EQ(Enabled(h2), 0);
}

TEST_F(NeutralizedHazardTest, InactiveHazardIsLeftAlone) {
    GameObject* h = MakeHazard();
    h->SetActive(false);
    NeutralizedHazard::Neutralize(h, 0.3f);
    // The call returns without even adding its component.
    EXPECT_EQ(h->GetComponent<NeutralizedHazard>(), nullptr);
    NeutralizedHazard::Neutralize(nullptr, 0.3f);
    EXPECT_FALSE(NeutralizedHazard::IsNeutralized(nullptr));
}

TEST_F(NeutralizedHazardTest, WhilePausedTheCollidersGoAtOnceAndThePopWaits) {
    GameObject* h = MakeHazard();
    Time::SetTimeScale(0.0f);
    NeutralizedHazard::Neutralize(h, 0.3f);
    EXPECT_EQ(Enabled(h), 0);
    // These 0.6 s of steps are twice the pop's length, yet the scale must not move at time scale
    // 0.
    Step(30, 0.02f);
    EXPECT_EQ(h->transform()->localScale(), Vector3(2.0f));
    Time::SetTimeScale(1.0f);
    Step(30, 0.02f);
    EXPECT_NEAR(h->transform()->localScale().x, 0.0f, 1e-4f);
}

// The collider's nearest marked ancestor is the cargo's Obstacle, but the search must go on up to
// the AICar, so that the whole van is treated as one hazard.
TEST_F(NeutralizedHazardTest, HazardRootPrefersTheTrafficCar) {
    GameObject* traffic = GameObject::Create("Van");
    traffic->AddComponent<AICar>();
    GameObject* part = GameObject::Create("Cargo");
    part->transform()->SetParent(traffic->transform(), false);
    part->AddComponent<Obstacle>();
    GameObject* deep = GameObject::Create("Door");
    deep->transform()->SetParent(part->transform(), false);
    auto* c = deep->AddComponent<BoxCollider>();
    EXPECT_EQ(NeutralizedHazard::FindHazardRoot(c), traffic);
    GameObject* barrier = MakeHazard();
    EXPECT_EQ(NeutralizedHazard::FindHazardRoot(barrier->transform()->children()[0]->gameObject()), barrier);
    EXPECT_EQ(NeutralizedHazard::FindHazardRoot(GameObject::Create("Road")->AddComponent<BoxCollider>()), nullptr);
    // The cast selects the Component overload, as a bare nullptr would fit either pointer type.
    EXPECT_EQ(NeutralizedHazard::FindHazardRoot(static_cast<const Component*>(nullptr)), nullptr);
}

}  // namespace
}  // namespace rl::test
