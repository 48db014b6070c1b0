// Bodies on a real physics world: resting, teleports, templates, forces.
#include <gtest/gtest.h>

#include "physics_fixture.h"
#include "platform/core/log.h"
#include "platform/physics/sphere_collider.h"

namespace rl::test {
namespace {

// Runs rigid bodies through landing, teleports, forces, cloning, interpolation and sleep, and
// compares the pose on the object's transform with the one the body holds. Code may write either
// side: a transform set between steps moves the body, and a step writes the simulated pose back to
// the transform. A change therefore usually needs a step before it can be checked. Tests that
// measure velocity or exact travel turn gravity off first, so that the expected numbers contain
// nothing else.
class RigidbodyTest : public PhysicsTest {};

TEST_F(RigidbodyTest, BoxDroppedOnStaticMeshComesToRestOnIt) {
    Ground(Grid(20, 20, 1.0f));
    GameObject* box = Box(Vector3(0.3f, 3.0f, -0.4f), Vector3(1.0f), true);
    auto* rb = box->GetComponent<Rigidbody>();
    // The box falls 2.5 m in about 36 steps; the rest of the 3 s is time to settle. A unit cube at
    // rest on y = 0 has its centre at 0.5.
    Steps(150);
    Vector3 p = box->transform()->position();
    EXPECT_NEAR(p.y, 0.5f, 0.03f);
    // Landing at 7 m/s on the triangle edges may nudge and turn it a little; it must stay flat and near.
    EXPECT_LT(glm::distance(Vector2(p.x, p.z), Vector2(0.3f, -0.4f)), 0.3f);
    EXPECT_GT(box->transform()->up().y, 0.999f);
    EXPECT_LT(glm::length(rb->velocity()), 0.05f);
    Steps(50);  // and it stays
    EXPECT_LT(glm::distance(box->transform()->position(), p), 0.01f);
    // The transform and the body agree.
    EXPECT_NEAR(glm::distance(rb->position(), box->transform()->position()), 0.0f, 1e-5f);
}

TEST_F(RigidbodyTest, StaticColliderTeleportedUnderARestingBoxDragsNothing) {
    GameObject* floor = Box(Vector3(0.0f, -0.5f, 0.0f), Vector3(40.0f, 1.0f, 40.0f), false);
    GameObject* box = Box(Vector3(0.0f, 0.5f, 0.0f), Vector3(1.0f), true);
    Steps(30);
    // The floor shifts by at most 0.3 * 49 = 14.7 m and is 20 m long on each side of its centre,
    // so the box always has floor under it. If the jumps counted as surface speed, friction would
    // carry the box along z.
    for (int i = 0; i < 100; ++i) {
        // 15 m/s under the box, jumping back every 50 steps as a road piece is recycled.
        floor->transform()->SetPosition(Vector3(0.0f, -0.5f, -0.3f * float(i % 50)));
        Steps(1);
    }
    Vector3 p = box->transform()->position();
    EXPECT_NEAR(p.z, 0.0f, 0.02f);
    EXPECT_NEAR(p.y, 0.5f, 0.03f);
}

TEST_F(RigidbodyTest, CodeMovingADynamicBodyTeleportsItAndKinematicBodiesFollowTheirObject) {
    GameObject* a = Box(Vector3(0.0f, 10.0f, 0.0f), Vector3(1.0f), true);
    Physics::SetGravity(Vector3(0.0f));
    Steps(2);
    a->transform()->SetPosition(Vector3(5.0f, 10.0f, 0.0f));
    Steps(1);
    EXPECT_NEAR(a->transform()->position().x, 5.0f, 1e-4f);
    // Transform and body are both checked: the step must neither pull the object back to the old
    // simulated pose nor leave the body behind.
    EXPECT_NEAR(a->GetComponent<Rigidbody>()->position().x, 5.0f, 1e-4f);

    GameObject* k = Box(Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f), true);
    k->GetComponent<Rigidbody>()->isKinematic = true;
    Steps(1);
    k->transform()->SetPosition(Vector3(0.0f, 0.0f, 7.0f));
    Steps(1);
    RaycastHit hit;
    // The ray comes down at z = 7, where only a collider that followed its object can be hit; at
    // the old place the box ended at z = 0.5.
    ASSERT_TRUE(Physics::Raycast(Vector3(0.0f, 5.0f, 7.0f), Vector3(0.0f, -1.0f, 0.0f), hit, 10.0f));
    EXPECT_EQ(hit.collider, k->GetComponent<BoxCollider>());
}

TEST_F(RigidbodyTest, ForceModesChangeVelocityByTheirDefinition) {
    Physics::SetGravity(Vector3(0.0f));
    struct Case {
        ForceMode mode;
        Vector3 push;
        // Force and Impulse are divided by the mass, Force and Acceleration are multiplied by the
        // step time. This gives 1, 2, 5 and 3 m/s.
        float expectedSpeed;  // after one 0.02 s step, mass 2
    } cases[] = {
        {ForceMode::Force, Vector3(100, 0, 0), 100.0f / 2.0f * 0.02f},
        {ForceMode::Acceleration, Vector3(100, 0, 0), 100.0f * 0.02f},
        {ForceMode::Impulse, Vector3(10, 0, 0), 10.0f / 2.0f},
        {ForceMode::VelocityChange, Vector3(3, 0, 0), 3.0f},
    };
    for (const Case& c : cases) {
        GameObject* go = Box(Vector3(0.0f, 50.0f, 0.0f), Vector3(1.0f), true);
        auto* rb = go->GetComponent<Rigidbody>();
        rb->mass = 2.0f;
        rb->angularDrag = 0.0f;
        Steps(1);
        rb->AddForce(c.push, c.mode);
        Steps(1);
        EXPECT_NEAR(rb->velocity().x, c.expectedSpeed, 1e-3f) << int(c.mode);
        Steps(1);  // forces do not carry over to the next step
        EXPECT_NEAR(rb->velocity().x, c.expectedSpeed, 1e-3f) << int(c.mode);
        // The next row puts its box in the same place, so this one has to be gone first or the two
        // would overlap and push each other. The step after it gives the removal a frame to
        // happen.
        Object::Destroy(go);
        Steps(1);
    }
}

TEST_F(RigidbodyTest, ForceAtAnOffsetPointSpinsTheBody) {
    Physics::SetGravity(Vector3(0.0f));
    GameObject* go = Box(Vector3(0.0f), Vector3(1.0f), true);
    auto* rb = go->GetComponent<Rigidbody>();
    Steps(1);
    // The torque is the arm crossed with the push: (1, 0, 0) x (0, 0, 10) = (0, -10, 0). The point
    // may lie outside the box, since only its offset from the centre of mass counts.
    rb->AddForceAtPosition(Vector3(0, 0, 10), Vector3(1, 0, 0), ForceMode::Impulse);
    Steps(1);
    // Pushing +z at +x turns the body about -y.
    EXPECT_LT(rb->angularVelocity().y, -0.1f);
    EXPECT_GT(rb->velocity().z, 0.0f);
}

TEST_F(RigidbodyTest, ClonesOfATemplateGetBodiesOfTheirOwn) {
    Ground(Grid(10, 10, 2.0f));
    GameObject* tpl = GameObject::CreateTemplate("crate");
    tpl->AddComponent<BoxCollider>();
    tpl->AddComponent<Rigidbody>()->mass = 5.0f;
    GameObject* a = GameObject::Instantiate(tpl);
    a->transform()->SetPosition(Vector3(-2.0f, 2.0f, 0.0f));
    GameObject* b = GameObject::Instantiate(tpl);
    b->transform()->SetPosition(Vector3(2.0f, 4.0f, 0.0f));
    Steps(20);
    // After 0.4 s both crates are still in the air. Removing one must not disturb the other, which
    // goes on to land and rest at its own x.
    Object::Destroy(a);
    Steps(150);
    EXPECT_NEAR(b->transform()->position().y, 0.5f, 0.03f);
    EXPECT_NEAR(b->transform()->position().x, 2.0f, 0.02f);
    // The template only serves as a pattern for the clones and must not have a body in the world
    // itself.
    EXPECT_FALSE(tpl->GetComponent<Rigidbody>()->registered());
}

TEST_F(RigidbodyTest, ColliderAddedBeforeItsBodyMovesWithTheBody) {
    GameObject* go = GameObject::Create("late body");
    go->transform()->SetPosition(Vector3(0.0f, 5.0f, 0.0f));
    auto* col = go->AddComponent<SphereCollider>();
    Steps(1);
    EXPECT_EQ(col->attachedRigidbody(), nullptr);
    auto* rb = go->AddComponent<Rigidbody>();
    // The collider finds its new body as soon as the component is added, with no step in between;
    // after the removal below, the link is checked once a step has run.
    EXPECT_EQ(col->attachedRigidbody(), rb);
    Steps(10);
    EXPECT_LT(go->transform()->position().y, 5.0f);
    Object::Destroy(rb);
    Steps(1);
    EXPECT_EQ(col->attachedRigidbody(), nullptr);
    float y = go->transform()->position().y;
    Steps(10);
    // Without a body the collider is static again, so gravity no longer moves it.
    EXPECT_FLOAT_EQ(go->transform()->position().y, y);
}

TEST_F(RigidbodyTest, InterpolatedBodyShowsAnInBetweenPoseButStepsFromItsOwn) {
    Physics::SetGravity(Vector3(0.0f));
    GameObject* go = Box(Vector3(0.0f), Vector3(1.0f), true);
    auto* rb = go->GetComponent<Rigidbody>();
    rb->interpolation = RigidbodyInterpolation::Interpolate;
    Steps(1);
    rb->SetVelocity(Vector3(10.0f, 0.0f, 0.0f));
    // Step is called directly because the frame length matters here; Steps would make each frame
    // exactly one physics step.
    Step(1, 0.02f);    // one step: x = 0.2
    Step(1, 0.01f);    // no step; half way between 0 and 0.2 is shown
    EXPECT_NEAR(go->transform()->position().x, 0.1f, 1e-3f);
    EXPECT_NEAR(rb->position().x, 0.2f, 1e-3f);
    Step(1, 0.01f);    // a step from the body's own pose, not from the shown one
    // 0.2 + 0.2 = 0.4. Had the step started from the displayed 0.1, the result would be 0.3.
    EXPECT_NEAR(rb->position().x, 0.4f, 1e-3f);
}

TEST_F(RigidbodyTest, SleepingBodyStaysUntilWokenOrPushed) {
    Physics::SetGravity(Vector3(0.0f, -9.81f, 0.0f));
    GameObject* go = Box(Vector3(0.0f, 5.0f, 0.0f), Vector3(1.0f), true);
    auto* rb = go->GetComponent<Rigidbody>();
    Steps(1);
    rb->Sleep();
    Steps(1);
    EXPECT_TRUE(rb->IsSleeping());
    Steps(10);
    float y = go->transform()->position().y;
    // Awake, the box would have fallen about 0.2 m in ten steps, four times this tolerance. The
    // margin covers the small drop made before Sleep was called.
    EXPECT_NEAR(y, 5.0f, 0.05f);
    rb->WakeUp();
    Steps(10);
    EXPECT_FALSE(rb->IsSleeping());
    EXPECT_LT(go->transform()->position().y, y - 0.05f);
}

TEST_F(RigidbodyTest, BrokenMeshIsReportedAndCollidesWithNothing) {
    // Must exist before the mesh is used, so that the error is captured.
    LogCapture log;
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "broken";
    mesh->SetVertices(std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
    // Three vertices allow indices 0 to 2, so the 7 makes the mesh unusable.
    mesh->SetTriangles(std::vector<uint32_t>{0, 2, 7});
    Ground(mesh);
    GameObject* box = Box(Vector3(0.2f, 1.0f, 0.2f), Vector3(0.2f), true);
    Steps(30);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "triangle index past its vertices"));
    // Free fall over 0.6 s takes the box from 1.0 to about -0.8; a working collider at y = 0 would
    // have held it at 0.1.
    EXPECT_LT(box->transform()->position().y, -0.5f);
}

}  // namespace
}  // namespace rl::test
