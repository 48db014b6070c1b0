/*
 * Checks how local and world space convert through a parent that is moved, turned and scaled, and
 * how reparenting keeps either the world or the local pose. The second test covers sibling order
 * and the refusal of cycles.
 */
#include "engine_fixture.h"

namespace rl::test {
namespace {

using TransformTest = EngineTest;

void ExpectNear(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(TransformTest, HierarchyConversionsAndReparenting) {
    Transform* p = GameObject::Create("p")->transform();
    Transform* c = GameObject::Create("c")->transform();
    p->SetPosition({10, 0, 0});
    p->SetRotation(Euler(0, 90, 0));
    p->SetLocalScale(Vector3(2.0f));
    c->SetParent(p, false);
    c->SetLocalPosition({0, 0, 1});
    // The local point is scaled to (0, 0, 2), turned to (2, 0, 0) and then moved by 10, in that
    // order.
    ExpectNear(c->position(), {12, 0, 0});
    ExpectNear(p->InverseTransformPoint(c->position()), {0, 0, 1});
    // A direction is only rotated and keeps its length, while TransformVector below also applies
    // the scale of 2.
    ExpectNear(p->TransformDirection({0, 0, 1}), {1, 0, 0});
    ExpectNear(p->InverseTransformDirection({1, 0, 0}), {0, 0, 1});
    ExpectNear(p->TransformVector({0, 0, 1}), {2, 0, 0});

    // Passing true keeps the world pose, so the inherited scale of 2 moves into the child. Passing
    // false, as at the end, keeps the local values, and (0, 0, 1) becomes the world position.
    c->SetParent(nullptr, true);
    ExpectNear(c->position(), {12, 0, 0});
    ExpectNear(c->lossyScale(), {2, 2, 2});
    c->SetParent(p, true);
    ExpectNear(c->localPosition(), {0, 0, 1});
    c->SetParent(nullptr, false);
    ExpectNear(c->position(), {0, 0, 1});
}

TEST_F(TransformTest, SiblingOrderAndCycles) {
    Transform* p = GameObject::Create("p")->transform();
    Transform* a = GameObject::Create("a")->transform();
    Transform* b = GameObject::Create("b")->transform();
    a->SetParent(p);
    b->SetParent(p);
    EXPECT_EQ(b->GetSiblingIndex(), 1);
    b->SetAsFirstSibling();
    EXPECT_EQ(p->GetChild(0), b);
    EXPECT_EQ(a->GetSiblingIndex(), 1);
    p->SetParent(a);  // refused: a is p's child
    EXPECT_EQ(p->parent(), nullptr);
    // The refused call must also leave the existing link from p to a intact.
    EXPECT_EQ(p->Find("a"), a);
    EXPECT_TRUE(a->IsChildOf(p));
}

}  // namespace
}  // namespace rl::test
