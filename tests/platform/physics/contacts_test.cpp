// Trigger and collision callbacks: who hears about which pair, and how often.
#include <gtest/gtest.h>

#include <functional>

#include "physics_fixture.h"
#include "platform/physics/collision.h"
#include "platform/physics/sphere_collider.h"

namespace rl::test {
namespace {

// Makes one collider meet another and checks, through counters kept on both objects, which trigger
// and collision callbacks arrive. The tests build boxes and spheres, attach a recording component,
// advance the world in 0.02 s steps and then read the counters. These only count up, so the table
// tests reset the engine and make new objects for each row. The final test swaps the recorder for
// a component that deactivates its own object inside the callback, to see that the other callbacks
// of the run still arrive once each.
struct Counts {
    int triggerEnter = 0, triggerStay = 0, triggerExit = 0;
    int collisionEnter = 0, collisionStay = 0, collisionExit = 0;
    // Null until the first enter. Trigger and collision enters both write it and exits leave it
    // alone, so it can still be checked after the pair has separated.
    Collider* lastOther = nullptr;
    // Held as a copy, because the tests read its contacts and velocity long after the callback has
    // returned.
    Collision lastCollision;
};

class Recorder final : public Component {
public:
    Counts c;
    void OnTriggerEnter(Collider& o) override { ++c.triggerEnter; c.lastOther = &o; }
    void OnTriggerStay(Collider&) override { ++c.triggerStay; }
    void OnTriggerExit(Collider&) override { ++c.triggerExit; }
    void OnCollisionEnter(const Collision& col) override {
        ++c.collisionEnter;
        c.lastOther = col.collider;
        c.lastCollision = col;
    }
    void OnCollisionStay(const Collision&) override { ++c.collisionStay; }
    void OnCollisionExit(const Collision&) override { ++c.collisionExit; }
};

class ContactsTest : public PhysicsTest {};

// A falling or moving `mover` meets a `target`; the table says which callbacks each side gets.
struct PairCase {
    const char* name;
    // The kinematic flag counts only when the same side has a body; without one there is no
    // Rigidbody to set it on.
    bool moverBody, moverKinematic, moverTrigger;
    bool targetBody, targetKinematic, targetTrigger;
    // One expectation serves both sides, since the two recorders must end with the same enter
    // counts.
    bool expectTrigger, expectCollision;
};

// The rows add up to this: a trigger on either side turns the meeting into a trigger report, which
// needs a body on at least one side, kinematic or not. Two solids report a collision only if one
// of them is dynamic.
TEST_F(ContactsTest, WhichPairsReportFollowsTheBodyAndTriggerRules) {
    const PairCase cases[] = {
        {"dynamic onto static solid", true, false, false, false, false, false, false, true},
        {"dynamic onto kinematic solid", true, false, false, true, true, false, false, true},
        {"dynamic through static trigger", true, false, false, false, false, true, true, false},
        {"dynamic trigger through static solid", true, false, true, false, false, false, true, false},
        {"kinematic through static trigger", true, true, false, false, false, true, true, false},
        {"kinematic through kinematic trigger", true, true, false, true, true, true, true, false},
        {"kinematic into static solid", true, true, false, false, false, false, false, false},
        {"kinematic into kinematic solid", true, true, false, true, true, false, false, false},
        {"static through static trigger", false, false, false, false, false, true, false, false},
    };
    for (const PairCase& pc : cases) {
        SCOPED_TRACE(pc.name);
        // SetUp runs once for the whole table, yet the rows reuse the same two positions, so the
        // reset has to happen here.
        Engine::ResetForTests();
        // The target fills y from -0.5 to 0.5 and the mover's underside starts at 2.5, so the pair
        // begins 2 m apart and the enter is a real change of state.
        GameObject* target = Box(Vector3(0.0f), Vector3(2.0f, 1.0f, 2.0f), pc.targetBody, pc.targetTrigger, "target");
        if (pc.targetBody) target->GetComponent<Rigidbody>()->isKinematic = pc.targetKinematic;
        GameObject* mover = Box(Vector3(0.0f, 3.0f, 0.0f), Vector3(1.0f), pc.moverBody, pc.moverTrigger, "mover");
        auto* tr = target->AddComponent<Recorder>();
        auto* mr = mover->AddComponent<Recorder>();
        Rigidbody* rb = mover->GetComponent<Rigidbody>();
        if (rb) rb->isKinematic = pc.moverKinematic;
        // Gives the world one step with both objects in their starting, separate poses before the
        // movement begins.
        Steps(1);
        // Move down through the target and out the other side.
        for (int i = 0; i < 60; ++i) {
            // Runs from y = 2.9 down to -3.0. The two boxes overlap while y is between 1 and -1,
            // about 19 steps, which leaves room for stay callbacks and for a clean exit below.
            Vector3 p(0.0f, 3.0f - 0.1f * float(i + 1), 0.0f);
            // The movement must suit the kind of mover: a plain collider is placed through its
            // transform, a kinematic body is driven by MovePosition, and a dynamic body is pushed
            // once and then left to the solver. Even without gravity, 5 m/s over 1.2 s covers 6 m,
            // enough to pass right through a trigger.
            if (!rb) mover->transform()->SetPosition(p);
            else if (pc.moverKinematic) rb->MovePosition(p);
            else if (i == 0) rb->SetVelocity(Vector3(0.0f, -5.0f, 0.0f));
            Steps(1);
        }
        int trig = pc.expectTrigger ? 1 : 0;
        int coll = pc.expectCollision ? 1 : 0;
        EXPECT_EQ(mr->c.triggerEnter, trig);
        EXPECT_EQ(tr->c.triggerEnter, trig);
        EXPECT_EQ(mr->c.collisionEnter, coll);
        EXPECT_EQ(tr->c.collisionEnter, coll);
        // Exits are checked for trigger pairs only; a dynamic mover that lands on a solid target
        // is stopped by it and does not leave.
        if (pc.expectTrigger) {
            EXPECT_EQ(mr->c.triggerExit, 1);
            EXPECT_EQ(tr->c.triggerExit, 1);
            EXPECT_GT(tr->c.triggerStay, 0);
            EXPECT_EQ(tr->c.lastOther, mover->GetComponent<BoxCollider>());
            EXPECT_EQ(mr->c.lastOther, target->GetComponent<BoxCollider>());
        }
    }
}

TEST_F(ContactsTest, CollisionTellsEachSideAboutTheOther) {
    GameObject* ground = Box(Vector3(0.0f, -0.5f, 0.0f), Vector3(10.0f, 1.0f, 10.0f), false, false, "ground");
    GameObject* ball = GameObject::Create("ball");
    ball->transform()->SetPosition(Vector3(0.0f, 2.0f, 0.0f));
    ball->AddComponent<SphereCollider>()->radius = 0.5f;
    auto* rb = ball->AddComponent<Rigidbody>();
    auto* gr = ground->AddComponent<Recorder>();
    auto* br = ball->AddComponent<Recorder>();
    // The ball's underside falls 1.5 m, which takes about 28 steps and ends near 5.4 m/s. The
    // remaining 30 or so steps supply the stay callbacks counted below.
    Steps(60);
    ASSERT_EQ(br->c.collisionEnter, 1);
    ASSERT_EQ(gr->c.collisionEnter, 1);
    const Collision& seenByBall = br->c.lastCollision;
    EXPECT_EQ(seenByBall.gameObject, ground);
    // The ground has no Rigidbody, so this is null while gameObject still names the ground.
    EXPECT_EQ(seenByBall.rigidbody, nullptr);
    EXPECT_GT(seenByBall.contactCount, 0);
    EXPECT_GT(seenByBall.GetContact(0).normal.y, 0.9f);  // from the ground towards the ball
    EXPECT_LT(seenByBall.relativeVelocity.y, -3.0f);    // the ball was falling onto it
    const Collision& seenByGround = gr->c.lastCollision;
    EXPECT_EQ(seenByGround.rigidbody, rb);
    // The same contact seen from the other side has its normal flipped: it points towards whoever
    // receives the callback.
    EXPECT_LT(seenByGround.GetContact(0).normal.y, -0.9f);
    EXPECT_GT(gr->c.collisionStay, 10);
    EXPECT_EQ(gr->c.collisionExit, 0);
}

TEST_F(ContactsTest, TriggerOnAChildOfABodyReportsToTheChildAndTheBody) {
    Physics::SetGravity(Vector3(0.0f));
    GameObject* car = Box(Vector3(0.0f, 0.0f, -5.0f), Vector3(1.0f), true, false, "car");
    GameObject* sensor = GameObject::Create("sensor");
    // The sensor has no Rigidbody of its own and sits at the car's centre, so it reports as part
    // of the car's body.
    sensor->transform()->SetParent(car->transform(), false);
    auto* s = sensor->AddComponent<SphereCollider>();
    s->isTrigger = true;
    s->radius = 1.5f;
    GameObject* coin = Box(Vector3(0.0f, 3.0f, 0.0f), Vector3(0.5f), false, true, "coin");
    auto* carRec = car->AddComponent<Recorder>();
    auto* sensorRec = sensor->AddComponent<Recorder>();
    auto* coinRec = coin->AddComponent<Recorder>();
    car->GetComponent<Rigidbody>()->SetVelocity(Vector3(0.0f, 0.0f, 5.0f));
    // At 5 m/s for 2 s the car goes from z = -5 to z = 5, passing under the coin at z = 0.
    Steps(100);
    // The sensor (radius 1.5) passes 3 m below the coin: nothing. Then the coin is put where
    // the sensor reaches it but the car's own box does not.
    EXPECT_EQ(coinRec->c.triggerEnter, 0);
    // Sideways the coin's near face is 0.95 m from the car's centre: inside the sensor's 1.5 m but
    // beyond the box's 0.5 m. The 3 m ahead is what the car covers in the next 30 steps.
    coin->transform()->SetPosition(car->transform()->position() + Vector3(1.2f, 0.0f, 3.0f));
    Steps(30);
    EXPECT_EQ(sensorRec->c.triggerEnter, 1);
    EXPECT_EQ(carRec->c.triggerEnter, 1);  // the body's object hears its child's trigger
    EXPECT_EQ(coinRec->c.triggerEnter, 1);
    // The coin is told of the sensor's collider, not of the car's box, although the car's body
    // carries both.
    EXPECT_EQ(coinRec->c.lastOther, s);
}

TEST_F(ContactsTest, IgnoredPairsAndLayersReportNothingAndPassThrough) {
    struct Case {
        const char* name;
        std::function<void(GameObject* ground, GameObject* box)> ignore;
    } cases[] = {
        {"pair ignored",
         [](GameObject* g, GameObject* b) { Physics::IgnoreCollision(g->GetComponent<Collider>(), b->GetComponent<Collider>()); }},
        {"layers ignored",
         [](GameObject* g, GameObject* b) {
             g->layer = 8;
             b->layer = 9;
             // The layers are given in the opposite order to the objects, and the pair ignore in
             // the last row is swapped too, so the order of the arguments must not matter.
             Physics::IgnoreLayerCollision(9, 8);
         }},
        {"ignored after touching",
         [](GameObject* g, GameObject* b) {
             Steps(60);  // resting on the ground first
             Physics::IgnoreCollision(b->GetComponent<Collider>(), g->GetComponent<Collider>());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::ResetForTests();
        Physics::ResetSettings();
        GameObject* ground = Box(Vector3(0.0f, -0.5f, 0.0f), Vector3(10.0f, 1.0f, 10.0f), false, false, "ground");
        GameObject* box = Box(Vector3(0.0f, 1.0f, 0.0f), Vector3(1.0f), true);
        auto* gr = ground->AddComponent<Recorder>();
        c.ignore(ground, box);
        // Read after the ignore has run: the first two rows have no enters yet, while the last has
        // already landed during its own 60 steps.
        int entersBefore = gr->c.collisionEnter;
        Steps(60);
        // Free fall over 1.2 s is about 7 m, so a box that meets nothing ends far below -2. In the
        // last row this also requires a box already at rest to start falling again.
        EXPECT_LT(box->transform()->position().y, -2.0f);
        EXPECT_EQ(gr->c.collisionEnter, entersBefore);
        // Fails only when there are stays without an earlier enter; the last row is let off
        // because it gathered its stays while resting.
        EXPECT_EQ(gr->c.collisionStay > 0 && entersBefore == 0, false);
    }
    Physics::IgnoreLayerCollision(8, 9);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 10));
    // The mask has one bit per layer, so ignoring layer 9 must clear bit 9 in the mask of layer 8.
    EXPECT_EQ(Physics::GetLayerCollisionMask(8) & (1 << 9), 0);
    Physics::IgnoreLayerCollision(8, 40);  // refused with a warning, nothing changes
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 40));
}

TEST_F(ContactsTest, DisablingAColliderInItsCallbackIsSafe) {
    Physics::SetGravity(Vector3(0.0f));
    struct Collector final : public Component {
        void OnTriggerEnter(Collider&) override {
            ++hits;
            gameObject()->SetActive(false);  // a pickup switching itself off
        }
        int hits = 0;
    };
    GameObject* car = Box(Vector3(0.0f, 0.0f, -3.0f), Vector3(1.0f), true, false, "car");
    std::vector<Collector*> coins;
    for (int i = 0; i < 5; ++i) {
        // Coins 0.1 m apart against a car that moves 0.2 m a step mean that several are first
        // touched in the same step, so one coin switches off while others still await their
        // callback.
        GameObject* coin = Box(Vector3(0.0f, 0.0f, float(i) * 0.1f), Vector3(0.5f), false, true, "coin");
        coins.push_back(coin->AddComponent<Collector>());
    }
    car->GetComponent<Rigidbody>()->SetVelocity(Vector3(0.0f, 0.0f, 10.0f));
    Steps(60);
    // The coins were deactivated, not destroyed, so these pointers can still be read.
    for (Collector* c : coins) EXPECT_EQ(c->hits, 1);
}

}  // namespace
}  // namespace rl::test
