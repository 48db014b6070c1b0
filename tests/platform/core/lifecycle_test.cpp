/*
 * Checks when the engine calls component callbacks and how long objects, references and routines
 * live. Small recording components append to the shared g_calls or count in their own fields; Step
 * then runs whole frames and the tests compare what was gathered. Each comparison of the full log
 * depends on g_calls having been cleared at the right moment. Waking, disabling and activation
 * take effect at once unless a ConstructionScope is open, while destruction and scene loads wait
 * for the end of a frame, so many checks come in pairs around a Step.
 */
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "platform/core/log.h"

namespace rl::test {
namespace {

// Shared by all recorders, so the entries show the order between objects as well as within one.
std::vector<std::string> g_calls;

class Recorder : public Component {
public:
    // Read when a callback fires. On an active object outside a ConstructionScope, Awake and
    // OnEnable run inside AddComponent and are logged as "r" before a new id can be assigned.
    std::string id = "r";
    void Awake() override { g_calls.push_back(id + ".Awake"); }
    void OnEnable() override { g_calls.push_back(id + ".OnEnable"); }
    void Start() override { g_calls.push_back(id + ".Start"); }
    void FixedUpdate() override { g_calls.push_back(id + ".FixedUpdate"); }
    void Update() override { g_calls.push_back(id + ".Update"); }
    void LateUpdate() override { g_calls.push_back(id + ".LateUpdate"); }
    void OnDisable() override { g_calls.push_back(id + ".OnDisable"); }
    void OnDestroy() override { g_calls.push_back(id + ".OnDestroy"); }
};

// A type of its own, because execution order is set per type: it can be moved ahead without moving
// Recorder.
class Early : public Recorder {};

// Creates another recorder from its Update on the given frame.
class Spawner : public Component {
public:
    int onFrame = 2;
    void Update() override {
        // Testing for equality rather than "at least" makes it spawn once, not on each later
        // frame.
        if (Time::frameCount() == onFrame) {
            auto* r = GameObject::Create("late")->AddComponent<Recorder>();
            r->id = "late";  // Awake and OnEnable already ran with the default id
        }
    }
};

using LifecycleTest = EngineTest;

TEST_F(LifecycleTest, CallbacksRunInEngineOrderAcrossAFrame) {
    g_calls.clear();
    {
        // Holds back Awake until the block closes, so the id is in place when the first callback
        // is logged.
        ConstructionScope scope;
        auto* r = GameObject::Create("a")->AddComponent<Recorder>();
        r->id = "a";
    }
    // 0.02 s frame: exactly one physics step before Update.
    Step(1, 0.02f);
    std::vector<std::string> expected = {"a.Awake", "a.OnEnable", "a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"};
    EXPECT_EQ(g_calls, expected);

    g_calls.clear();
    GameObject* go = GameObject::FindFirstObjectByType<Recorder>()->gameObject();
    Object::Destroy(go);
    EXPECT_TRUE(g_calls.empty()) << "destroy waits for the end of the frame";
    Step(1, 0.0f);  // no physics step in a zero-length frame
    // An object waiting for destruction still gets the rest of its frame. Start is absent because
    // it ran in the first frame, and OnDisable comes before OnDestroy.
    expected = {"a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"};
    EXPECT_EQ(g_calls, expected);
}

TEST_F(LifecycleTest, ObjectCreatedMidFrameStartsBeforeItsFirstUpdate) {
    g_calls.clear();
    // The spawner exists before the first Step, so it sees frame 1 pass without a match and acts
    // in the second.
    GameObject::Create("spawner")->AddComponent<Spawner>()->onFrame = 2;
    Step(1, 0.0f);
    Step(1, 0.0f);  // frame 2: created during Update
    // Awake and OnEnable at creation; Start before its first LateUpdate; no Update that frame.
    std::vector<std::string> expected = {"r.Awake", "r.OnEnable", "late.Start", "late.LateUpdate"};
    EXPECT_EQ(g_calls, expected);
    g_calls.clear();
    Step(1, 0.0f);
    // Start is not repeated; from its second frame on the object runs like any other.
    expected = {"late.Update", "late.LateUpdate"};
    EXPECT_EQ(g_calls, expected);
}

TEST_F(LifecycleTest, ActivationWakesLateAndExecutionOrderSortsAwake) {
    g_calls.clear();
    // Lower values go first: "e" is created after "x" but wakes before it.
    SetExecutionOrder<Early>(-100);
    {
        ConstructionScope scope;
        GameObject::Create("x")->AddComponent<Recorder>()->id = "x";
        GameObject::Create("e")->AddComponent<Early>()->id = "e";
        GameObject* hidden = GameObject::Create("h");
        // Switched off before the component is added, so closing the scope doesn't wake it.
        hidden->SetActive(false);
        hidden->AddComponent<Recorder>()->id = "h";
    }
    // Each component gets Awake and OnEnable as a pair before the next one wakes; it is not all
    // Awakes followed by all OnEnables.
    std::vector<std::string> expected = {"e.Awake", "e.OnEnable", "x.Awake", "x.OnEnable"};
    EXPECT_EQ(g_calls, expected);
    g_calls.clear();
    GameObject::Find("x");  // inactive objects are not found
    EXPECT_EQ(GameObject::Find("h"), nullptr);
    Step(1, 0.0f);
    // Drops what "x" and "e" logged in that frame, leaving only the calls made by the activation.
    g_calls.clear();
    // Find skips inactive objects, so the hidden one is reached by walking over all of them.
    Engine::ForEachObject([](GameObject* go) {
        if (go->name == "h") go->SetActive(true);
    });
    expected = {"h.Awake", "h.OnEnable"};
    EXPECT_EQ(g_calls, expected);
    // The order belongs to the type and not to this test's objects, so it is put back for whatever
    // runs next.
    SetExecutionOrder<Early>(0);
}

class Ticker : public Component {
public:
    int updates = 0;
    int routineSteps = 0;
    // Start runs once in a component's life, so a routine begun here isn't begun again when the
    // object is switched back on.
    void Start() override { StartCoroutine(Run()); }
    void Update() override { ++updates; }
    // Runs up to its first wait as soon as it is started, then once per frame, so the count equals
    // the frames lived: 3 after three Steps.
    Routine Run() {
        for (;;) {
            ++routineSteps;
            co_await NextFrame{};
        }
    }
};

TEST_F(LifecycleTest, DeactivatingAParentStopsChildrenCallbacksAndRoutines) {
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child");
    child->transform()->SetParent(parent->transform());
    auto* t = child->AddComponent<Ticker>();
    g_calls.clear();
    auto* rec = child->AddComponent<Recorder>();
    rec->id = "c";
    Step(3);
    EXPECT_EQ(t->updates, 3);
    EXPECT_EQ(t->routineSteps, 3);
    EXPECT_EQ(Engine::RunningRoutineCount(t), 1);

    parent->SetActive(false);
    // Only the parent's own flag changed. The child keeps its flag and is inactive through the
    // hierarchy, which is why it can return with the parent.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    // Checked without a Step in between: the disable reaches children inside SetActive itself.
    EXPECT_EQ(g_calls.back(), "c.OnDisable");
    EXPECT_EQ(Engine::RunningRoutineCount(t), 0);
    Step(3);
    EXPECT_EQ(t->updates, 3);
    EXPECT_EQ(t->routineSteps, 3);

    parent->SetActive(true);
    EXPECT_EQ(g_calls.back(), "c.OnEnable");
    Step(2);
    // The three updates from before plus two new ones; the frames spent inactive add nothing.
    EXPECT_EQ(t->updates, 5);
    EXPECT_EQ(t->routineSteps, 3) << "routines do not come back on reactivation";
}

TEST_F(LifecycleTest, DestroyIsDeferredAndWeakReferencesEmpty) {
    GameObject* root = GameObject::Create("root");
    GameObject* child = GameObject::Create("child");
    child->transform()->SetParent(root->transform());
    Ref<GameObject> rootRef = root;
    Ref<Ticker> tickerRef = child->AddComponent<Ticker>();
    Ref<Transform> childTransform = child->transform();
    Step(1);
    Object::Destroy(root);
    // Destroy only queues the object, so references still resolve until the frame ends.
    EXPECT_TRUE(rootRef);
    EXPECT_TRUE(tickerRef);
    Step(1);
    EXPECT_FALSE(rootRef);
    // Only the root was destroyed by name; the child, its component and its transform went with
    // it, and their references emptied too.
    EXPECT_FALSE(tickerRef);
    EXPECT_FALSE(childTransform);
    EXPECT_EQ(tickerRef.get(), nullptr);

    // Parent and child both destroyed, the parent first: the child goes with it, once.
    GameObject* p2 = GameObject::Create("p2");
    GameObject* c2 = GameObject::Create("c2");
    c2->transform()->SetParent(p2->transform());
    Ref<GameObject> c2Ref = c2;
    Object::Destroy(p2);
    // The child is now queued twice, once by itself and once through its parent, and must be freed
    // only once.
    Object::Destroy(c2);
    Step(1);
    EXPECT_FALSE(c2Ref);

    // A lone component can go while its object stays.
    GameObject* keep = GameObject::Create("keep");
    Ref<Ticker> t2 = keep->AddComponent<Ticker>();
    Object::Destroy(t2.get());
    Step(1);
    EXPECT_FALSE(t2);
    EXPECT_EQ(keep->GetComponent<Ticker>(), nullptr);
}

// Carries one field of each kind that cloning has to treat differently: a plain value, a reference
// into the template, one out of it, and references inside a container.
class Holder : public Component {
public:
    int speed = 3;
    Ref<GameObject> wheel;         // inside the template: points at the copy's wheel
    Ref<GameObject> outside;       // outside the template: stays
    std::vector<Ref<Holder>> self;
    bool WantsFrameCallbacks() const override { return false; }
};

TEST_F(LifecycleTest, InstantiateCopiesFieldsAndRemapsInternalReferences) {
    GameObject* outside = GameObject::Create("outside");
    GameObject* tmpl = GameObject::CreateTemplate("car");
    GameObject* wheel = GameObject::Create("wheel");
    wheel->transform()->SetParent(tmpl->transform(), false);
    wheel->transform()->SetLocalPosition({1, 2, 3});
    // Created as an ordinary object, it became part of the template by being parented to it.
    EXPECT_TRUE(wheel->isTemplate());
    auto* h = tmpl->AddComponent<Holder>();
    h->speed = 42;
    h->wheel = wheel;
    h->outside = outside;
    // A reference to the component itself, held in a vector: the clone's entry must point at the
    // clone, so remapping has to reach into containers.
    h->self.push_back(h);
    EXPECT_EQ(GameObject::FindFirstObjectByType<Holder>(), nullptr) << "templates are not in the scene";

    GameObject* copy = GameObject::Instantiate(tmpl);
    auto* ch = copy->GetComponent<Holder>();
    ASSERT_NE(ch, nullptr);
    EXPECT_NE(ch, h);
    EXPECT_EQ(ch->speed, 42);
    ASSERT_TRUE(ch->wheel);
    // The reference has to lead to the copy's own child. Left as it was, it would point at the
    // template's wheel, and moving one would not move the other.
    EXPECT_EQ(ch->wheel.get(), copy->transform()->GetChild(0)->gameObject());
    EXPECT_EQ(ch->wheel->transform()->localPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(ch->outside.get(), outside);
    EXPECT_EQ(ch->self[0].get(), ch);
    EXPECT_TRUE(ch->state().awoken);
    // Cloning wakes the copy at once but leaves the template asleep.
    EXPECT_FALSE(h->state().awoken);
}

TEST_F(LifecycleTest, ComponentLookupsHonourInactiveFlag) {
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    b->transform()->SetParent(a->transform());
    auto* t = b->AddComponent<Ticker>();
    EXPECT_EQ(a->GetComponentInChildren<Ticker>(), t);
    // The upward search begins at the component's own object, so it finds b's transform and not
    // a's.
    EXPECT_EQ(t->GetComponentInParent<Transform>(), b->transform());
    b->SetActive(false);
    EXPECT_EQ(a->GetComponentInChildren<Ticker>(), nullptr);
    EXPECT_EQ(a->GetComponentInChildren<Ticker>(true), t);
    EXPECT_EQ(GameObject::FindFirstObjectByType<Ticker>(), nullptr);
    // The flag that includes inactive objects applies to the scene-wide search as well as to the
    // search in children.
    EXPECT_EQ(GameObject::FindFirstObjectByType<Ticker>(true), t);
}

TEST_F(LifecycleTest, SceneLoadKeepsSurvivorsAndNotifies) {
    int builds = 0;
    // The builder runs on each load and counts in a local captured by reference, so it may only
    // run while this test is active.
    SceneManager::Register("TestScene", [&] {
        ++builds;
        GameObject::Create("scenery")->AddComponent<Ticker>();
    });
    std::vector<std::string> loaded;
    SceneManager::sceneLoaded().Subscribe([&](Scene& s) { loaded.push_back(s.name()); });
    ASSERT_TRUE(SceneManager::LoadScene("TestScene"));
    // LoadScene only accepts the request; the scene is built when this frame ends.
    Step(1);
    Ref<Ticker> scenery = GameObject::FindFirstObjectByType<Ticker>();
    GameObject* keeper = GameObject::Create("keeper");
    Ref<Ticker> kept = keeper->AddComponent<Ticker>();
    // Exempts the keeper from the clearing that the second load does; the scenery has no such mark
    // and goes.
    Object::DontDestroyOnLoad(keeper);
    Step(2);

    ASSERT_TRUE(SceneManager::LoadScene("TestScene"));
    EXPECT_TRUE(scenery) << "the load happens at the end of the frame";
    Step(1);
    EXPECT_EQ(builds, 2);
    EXPECT_FALSE(scenery);
    ASSERT_TRUE(kept);
    // Two frames before the second load was asked for and one in which it happened: the load comes
    // after that frame's updates and doesn't reset the component.
    EXPECT_EQ(kept->updates, 3);
    EXPECT_EQ(loaded, (std::vector<std::string>{"TestScene", "TestScene"}));
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "TestScene");
    LogCapture log;
    // An unknown name is refused at once, with an error naming it, so no Step is needed to see the
    // failure.
    EXPECT_FALSE(SceneManager::LoadScene("Nowhere"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Nowhere"));
}

}  // namespace
}  // namespace rl::test

namespace rl::test {
namespace {

class PauseListener : public Component {
public:
    std::vector<bool> seen;
    void OnApplicationPause(bool paused) override { seen.push_back(paused); }
};

TEST_F(LifecycleTest, AppPauseAndResumeReachAwakeComponentsOnce) {
    auto* a = GameObject::Create("a")->AddComponent<PauseListener>();
    GameObject* hidden = GameObject::Create("hidden");
    // Inactive before the component is added, so that component never wakes.
    hidden->SetActive(false);
    auto* b = hidden->AddComponent<PauseListener>();
    Step(1);
    Engine::SetApplicationPaused(true);
    Engine::SetApplicationPaused(true);  // no second notice
    Engine::SetApplicationPaused(false);
    // Three calls give two notices: the repeated pause changes nothing and is dropped.
    EXPECT_EQ(a->seen, (std::vector<bool>{true, false}));
    EXPECT_TRUE(b->seen.empty()) << "never awakened";
}

}  // namespace
}  // namespace rl::test
