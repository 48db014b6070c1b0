// Lifecycle edge cases a game hits: hierarchies changed from inside callbacks,
// templates nested in templates, clones placed at a pose, routine frames that
// outlive their owner.
#include <string>
#include <vector>

#include "engine_fixture.h"

namespace rl::test {
namespace {

std::vector<std::string> g_log;

class Probe : public Component {
public:
    std::string id = "p";
    Vector3 awakePosition{-1.0f};
    Vector3 enablePosition{-1.0f};
    int updates = 0;
    void Awake() override {
        awakePosition = transform()->position();
        g_log.push_back(id + ".Awake");
    }
    void OnEnable() override {
        enablePosition = transform()->position();
        g_log.push_back(id + ".OnEnable");
    }
    void OnDisable() override { g_log.push_back(id + ".OnDisable"); }
    void Update() override { ++updates; }
};

// A pooled item: leaves for the pool's root as soon as it is switched off or on.
class ReturnsToPool : public Component {
public:
    Transform* pool = nullptr;
    bool onEnable = false;
    void OnEnable() override {
        if (onEnable && pool) transform()->SetParent(pool, false);
    }
    void OnDisable() override {
        if (!onEnable && pool) transform()->SetParent(pool, false);
    }
};

class Looper : public Component {
public:
    bool WantsFrameCallbacks() const override { return false; }
    int steps = 0;
    Routine Loop() {
        for (;;) {
            ++steps;
            co_await NextFrame{};
        }
    }
};

using LifecycleEdgeTest = EngineTest;

// A child that reparents itself from OnEnable/OnDisable must not make its later
// siblings miss the activation change.
TEST_F(LifecycleEdgeTest, SiblingsStillSeeActivationWhenAChildLeavesFromItsCallback) {
    struct Case {
        const char* name;
        bool leaveOnEnable;
    };
    for (Case c : {Case{"leaves on disable", false}, Case{"leaves on enable", true}}) {
        SCOPED_TRACE(c.name);
        Engine::ResetForTests();
        g_log.clear();
        GameObject* pool = GameObject::Create("pool");
        pool->SetActive(false);
        GameObject* parent = GameObject::Create("parent");
        if (c.leaveOnEnable) parent->SetActive(false);
        GameObject* item = GameObject::Create("item");
        item->transform()->SetParent(parent->transform(), false);
        auto* leaver = item->AddComponent<ReturnsToPool>();
        leaver->pool = pool->transform();
        leaver->onEnable = c.leaveOnEnable;
        GameObject* sibling = GameObject::Create("sibling");
        sibling->transform()->SetParent(parent->transform(), false);
        auto* probe = sibling->AddComponent<Probe>();
        probe->id = "s";
        auto* looper = sibling->AddComponent<Looper>();

        if (c.leaveOnEnable) {
            parent->SetActive(true);
            EXPECT_EQ(item->transform()->parent(), pool->transform());
            EXPECT_EQ(g_log, (std::vector<std::string>{"s.Awake", "s.OnEnable"}));
            Step(2);
            EXPECT_EQ(probe->updates, 2);
        } else {
            looper->StartCoroutine(looper->Loop());
            Step(1);
            parent->SetActive(false);
            EXPECT_EQ(item->transform()->parent(), pool->transform());
            EXPECT_EQ(g_log.back(), "s.OnDisable");
            EXPECT_EQ(Engine::RunningRoutineCount(looper), 0) << "a routine kept running on an inactive object";
            int before = looper->steps;
            Step(3);
            EXPECT_EQ(looper->steps, before);
            EXPECT_EQ(probe->updates, 1);
        }
    }
}

// Awake and OnEnable of a clone see where it was placed, as a rigidbody or a
// spawn-point recorder reading its position there expects.
TEST_F(LifecycleEdgeTest, CloneIsPlacedBeforeItWakes) {
    GameObject* tmpl = GameObject::CreateTemplate("crate");
    tmpl->transform()->SetLocalPosition({1, 1, 1});
    tmpl->AddComponent<Probe>();
    GameObject* holder = GameObject::Create("holder");
    holder->transform()->SetPosition({10, 0, 0});

    struct Case {
        const char* name;
        Transform* parent;
        Vector3 at;
    };
    for (Case c : {Case{"at the root", nullptr, {5, 0, -3}}, Case{"under a parent", holder->transform(), {7, 2, 0}}}) {
        SCOPED_TRACE(c.name);
        GameObject* copy = GameObject::Instantiate(tmpl, Pose{c.at, Euler(0, 90, 0)}, c.parent);
        auto* p = copy->GetComponent<Probe>();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(copy->transform()->parent(), c.parent);
        EXPECT_NEAR(glm::length(copy->transform()->position() - c.at), 0.0f, 1e-5f);
        EXPECT_NEAR(glm::length(p->awakePosition - c.at), 0.0f, 1e-5f);
        EXPECT_NEAR(glm::length(p->enablePosition - c.at), 0.0f, 1e-5f);
    }
}

// A template built from another template stays a template: its parts do not wake
// or update until the outer template itself is cloned.
TEST_F(LifecycleEdgeTest, TemplateNestedInATemplateStaysAsleep) {
    g_log.clear();
    GameObject* wheel = GameObject::CreateTemplate("wheel");
    wheel->AddComponent<Probe>()->id = "wheel";
    GameObject* car = GameObject::CreateTemplate("car");
    GameObject* nested = GameObject::Instantiate(wheel, car->transform());
    ASSERT_NE(nested, nullptr);
    EXPECT_TRUE(nested->isTemplate());
    Step(2);
    EXPECT_TRUE(g_log.empty()) << g_log.front();
    EXPECT_EQ(GameObject::FindFirstObjectByType<Probe>(true), nullptr);

    GameObject* live = GameObject::Instantiate(car);
    Step(2);
    EXPECT_EQ(g_log, (std::vector<std::string>{"wheel.Awake", "wheel.OnEnable"}));
    auto* p = live->GetComponentInChildren<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->updates, 2);
    EXPECT_EQ(nested->GetComponent<Probe>()->updates, 0);
}

// What a routine holds is released while its owner still exists, so a local that
// tidies up the owner on the way out never writes to freed memory.
class Flasher : public Component {
public:
    bool WantsFrameCallbacks() const override { return false; }
    bool flashing = false;
    struct Tidy {
        Flasher* owner;
        ~Tidy() { owner->flashing = false; }
    };
    Routine Flash() {
        Tidy tidy{this};
        flashing = true;
        for (;;) co_await NextFrame{};
    }
};

TEST_F(LifecycleEdgeTest, RoutineLocalsAreReleasedBeforeTheirOwnerIsFreed) {
    struct Case {
        const char* name;
        bool destroyObject;
    };
    for (Case c : {Case{"object destroyed", true}, Case{"component destroyed", false}}) {
        SCOPED_TRACE(c.name);
        GameObject* go = GameObject::Create("flasher");
        auto* f = go->AddComponent<Flasher>();
        f->StartCoroutine(f->Flash());
        Step(1);
        EXPECT_TRUE(f->flashing);
        if (c.destroyObject) Object::Destroy(go);
        else Object::Destroy(f);
        Step(1);  // the flush frees the owner; the routine must already be gone
        EXPECT_EQ(Engine::RunningRoutineCount(), 0);
        Step(1);  // nothing left behind to release later
    }
}

// A pooled child that heads back to its pool while its parent is destroyed goes
// with the parent; the pool keeps no pointer to it.
TEST_F(LifecycleEdgeTest, ChildLeavingDuringItsParentsDestructionLeavesNothingDangling) {
    GameObject* pool = GameObject::Create("pool");
    GameObject* parent = GameObject::Create("parent");
    GameObject* item = GameObject::Create("item");
    item->transform()->SetParent(parent->transform(), false);
    item->AddComponent<ReturnsToPool>()->pool = pool->transform();
    Ref<GameObject> itemRef = item;
    Step(1);
    Object::Destroy(parent);
    Step(1);
    EXPECT_FALSE(itemRef);
    EXPECT_EQ(pool->transform()->childCount(), 0);
    pool->transform()->SetPosition({1, 2, 3});  // walks the pool's children
    Step(1);
}

}  // namespace
}  // namespace rl::test

namespace rl::test {
namespace {

// A scene being built (or a clone being wired) may switch on objects that existed
// before it; they wake with the rest when the construction ends.
TEST_F(LifecycleEdgeTest, ObjectsSwitchedOnDuringConstructionWakeWhenItEnds) {
    struct Case {
        const char* name;
        bool awakeBefore;     // had been active once before
        bool viaComponent;    // switched on through the component, not the object
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"object that had been awake", true, false, {"p.OnEnable"}},
        {"object never active before", false, false, {"p.Awake", "p.OnEnable"}},
        {"component switched back on", true, true, {"p.OnEnable"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::ResetForTests();
        GameObject* keeper = GameObject::Create("keeper");
        if (!c.awakeBefore) keeper->SetActive(false);
        auto* probe = keeper->AddComponent<Probe>();
        if (c.awakeBefore) {
            if (c.viaComponent) probe->SetEnabled(false);
            else keeper->SetActive(false);
        }
        g_log.clear();
        {
            ConstructionScope scope;
            if (c.viaComponent) probe->SetEnabled(true);
            else keeper->SetActive(true);
            EXPECT_TRUE(g_log.empty()) << "nothing wakes before the construction ends";
        }
        EXPECT_EQ(g_log, c.expected);
        Step(1);
        EXPECT_EQ(probe->updates, 1);
    }
}

}  // namespace
}  // namespace rl::test

namespace rl::test {
namespace {

// Cloning an object under itself (or under one of its own children) copies the
// object once, not the copy that is being built inside it.
TEST_F(LifecycleEdgeTest, CloneUnderItsOwnHierarchyCopiesOnce) {
    struct Case {
        const char* name;
        bool underChild;
    };
    for (Case c : {Case{"under itself", false}, Case{"under its child", true}}) {
        SCOPED_TRACE(c.name);
        Engine::ResetForTests();
        GameObject* tree = GameObject::Create("tree");
        GameObject* branch = GameObject::Create("branch");
        branch->transform()->SetParent(tree->transform(), false);
        branch->AddComponent<Probe>();
        Transform* under = c.underChild ? branch->transform() : tree->transform();
        GameObject* copy = GameObject::Instantiate(tree, under);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->transform()->parent(), under);
        ASSERT_EQ(copy->transform()->childCount(), 1);
        EXPECT_EQ(copy->transform()->GetChild(0)->childCount(), 0);
        std::vector<Probe*> probes;
        tree->GetComponentsInChildren<Probe>(probes);
        EXPECT_EQ(probes.size(), 2u);
    }
}

}  // namespace
}  // namespace rl::test
