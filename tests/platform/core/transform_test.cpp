/*
 * Checks the poses that Transform reports through a hierarchy: conversions between local and world
 * space, reparenting, sibling order, and world poses kept from one read to the next. Simple cases
 * compare against numbers worked out by hand, within a tolerance. The kept poses are compared
 * exactly with a recomputation up the parent chain after a series of changes. The last test needs
 * two components that work together during destruction and leave their findings in a global, which
 * outlives both objects.
 */
#include <functional>
#include <string>
#include <vector>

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
    // The parent scales (0, 0, 1) to (0, 0, 2), its 90 degree turn about Y brings that to (2, 0,
    // 0), and its position adds 10 on x.
    ExpectNear(c->position(), {12, 0, 0});
    ExpectNear(p->InverseTransformPoint(c->position()), {0, 0, 1});
    // A direction takes the parent's rotation but not its scale, so the length stays 1;
    // TransformVector below takes both and gives 2.
    ExpectNear(p->TransformDirection({0, 0, 1}), {1, 0, 0});
    ExpectNear(p->InverseTransformDirection({1, 0, 0}), {0, 0, 1});
    ExpectNear(p->TransformVector({0, 0, 1}), {2, 0, 0});

    // With true the world pose stays and the local values are rewritten, so the child takes over
    // the parent's scale of 2 as its own.
    c->SetParent(nullptr, true);
    ExpectNear(c->position(), {12, 0, 0});
    ExpectNear(c->lossyScale(), {2, 2, 2});
    c->SetParent(p, true);
    ExpectNear(c->localPosition(), {0, 0, 1});
    // With false the local values stay and the world pose gives way: local (0, 0, 1) without a
    // parent is world (0, 0, 1).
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
    EXPECT_EQ(p->Find("a"), a);
    EXPECT_TRUE(a->IsChildOf(p));
}

// The world pose worked out from the local poses up the chain, every time.
Matrix4 WorldFromScratch(const Transform* t) {
    // Scale applies first, then rotation, then translation. The results are compared to the bit,
    // so the grouping of these products matters as well as their order: float rounding depends on
    // both.
    Matrix4 m = glm::translate(Matrix4(1.0f), t->localPosition()) * glm::mat4_cast(t->localRotation()) *
                glm::scale(Matrix4(1.0f), t->localScale());
    return t->parent() ? WorldFromScratch(t->parent()) * m : m;
}
Quaternion RotationFromScratch(const Transform* t) {
    return t->parent() ? RotationFromScratch(t->parent()) * t->localRotation() : t->localRotation();
}
// Scales multiply axis by axis and rotations in between are ignored: (3, 3, 3) above (1, 2, 0.5)
// gives (3, 6, 1.5).
Vector3 ScaleFromScratch(const Transform* t) {
    return t->parent() ? ScaleFromScratch(t->parent()) * t->localScale() : t->localScale();
}

// World poses are kept between changes; every change above an object shows in its pose at
// once, to the bit.
TEST_F(TransformTest, KeptWorldPoseFollowsEveryChangeAboveIt) {
    Transform* root = GameObject::Create("root")->transform();
    Transform* mid = GameObject::Create("mid")->transform();
    Transform* leaf = GameObject::Create("leaf")->transform();
    Transform* other = GameObject::Create("other")->transform();
    mid->SetParent(root, false);
    leaf->SetParent(mid, false);
    mid->SetLocalPosition({0.3f, 1.7f, -2.0f});
    leaf->SetLocalPosition({1.0f, 0.0f, 4.0f});
    leaf->SetLocalRotation(Euler(10, 20, 30));
    other->SetPosition({-5, 2, 9});
    // The changes build on one another, so their order matters: the scale set on other has no
    // child to reach until mid, with leaf below it, is hung there by the next change.
    const std::vector<std::function<void()>> changes = {
        [&] { root->SetPosition({1.5f, -2.0f, 7.25f}); },
        [&] { root->Rotate({0.0f, 0.0f, 33.0f}); },
        [&] { mid->SetLocalScale({1.0f, 2.0f, 0.5f}); },
        [&] { root->Translate({0.0f, 0.0f, -0.51f}); },
        [&] { mid->SetParent(other, true); },
        [&] { mid->SetParent(nullptr, false); },
        [&] { mid->SetParent(root, false); },
        [&] { leaf->SetPositionAndRotation({2, 3, 4}, Euler(5, 6, 7)); },
        [&] { other->SetLocalScale(Vector3(3.0f)); },
        [&] { mid->SetParent(other, false); },
        [&] { other->SetRotation(Euler(90, 0, 0)); },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        // Reading the poses first gives the engine something to keep; without this a pose left
        // stale by the change could go unnoticed.
        for (Transform* t : {root, mid, leaf, other}) (void)t->position(), (void)t->rotation(), (void)t->lossyScale();
        changes[i]();
        for (Transform* t : {root, mid, leaf, other}) {
            SCOPED_TRACE(t->gameObject()->name + " after change " + std::to_string(i));
            EXPECT_EQ(t->localToWorldMatrix(), WorldFromScratch(t));
            EXPECT_EQ(t->rotation(), RotationFromScratch(t));
            EXPECT_EQ(t->lossyScale(), ScaleFromScratch(t));
            // Worked out as the parent's matrix times the local point, because reading it from the
            // object's own matrix could round differently and fail an exact comparison.
            const Vector3 position = t->parent() ? Vector3(WorldFromScratch(t->parent()) * Vector4(t->localPosition(), 1.0f))
                                                 : t->localPosition();
            EXPECT_EQ(t->position(), position);
        }
    }
}

// Hangs another object under its own while it is destroyed; the engine turns that one loose
// and destroys it after.
class AdoptsWhileDestroyed : public Component {
public:
    // Must be set before the owner is destroyed, since OnDestroy uses it unchecked.
    Transform* stray = nullptr;
    void OnDestroy() override {
        // Keeping the local values puts the stray at (16, 4, -2) under the test's parent. The
        // reads that follow ask for its pose there, so one kept by mistake would differ from its
        // own (1, 2, 3) once it is loose.
        stray->SetParent(transform(), false);
        (void)stray->localToWorldMatrix(), (void)stray->rotation(), (void)stray->lossyScale();
    }
};

// What the loose object sees of itself as it goes.
struct LoosePose {
    // The starting values of world and expected differ, as do those of rotation and local, so a
    // pose that was never recorded cannot pass as a match.
    bool seen = false, parentless = false;
    Matrix4 world{0.0f}, expected{1.0f};
    Quaternion rotation{0.0f, 0.0f, 0.0f, 0.0f}, local{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 scale{0.0f};
} g_loose;

class RecordsPoseWhenDestroyed : public Component {
public:
    void OnDestroy() override {
        const Transform* t = transform();
        g_loose.seen = true;
        g_loose.parentless = t->parent() == nullptr;
        g_loose.world = t->localToWorldMatrix();
        g_loose.expected = WorldFromScratch(t);
        g_loose.rotation = t->rotation();
        g_loose.local = t->localRotation();
        g_loose.scale = t->lossyScale();
    }
};

TEST_F(TransformTest, ObjectTurnedLooseFromADestroyedParentStandsAtItsOwnPose) {
    g_loose = LoosePose{};
    GameObject* parent = GameObject::Create("parent");
    parent->transform()->SetPositionAndRotation({10, 0, 0}, Euler(0, 90, 0));
    parent->transform()->SetLocalScale(Vector3(2.0f));
    GameObject* stray = GameObject::Create("stray");
    stray->transform()->SetPosition({1, 2, 3});
    stray->AddComponent<RecordsPoseWhenDestroyed>();
    parent->AddComponent<AdoptsWhileDestroyed>()->stray = stray->transform();
    Step(1);
    Object::Destroy(parent);
    Step(2);
    ASSERT_TRUE(g_loose.seen);
    EXPECT_TRUE(g_loose.parentless);
    EXPECT_EQ(g_loose.world, g_loose.expected);
    EXPECT_EQ(g_loose.rotation, g_loose.local);
    EXPECT_EQ(g_loose.scale, Vector3(1.0f));
}

}  // namespace
}  // namespace rl::test
