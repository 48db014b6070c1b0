/*
 * Runs the life of objects and components: waking, starting, per-frame callbacks, routines, scene
 * loads and destruction. One State, reached through S(), holds the work lists, and Tick drives
 * them in a fixed order: physics steps, Update, routines, LateUpdate, rendering, then queued
 * destruction and a queued scene load. Callbacks may create or destroy things in the middle of a
 * walk, so new behaviours wait in pendingBehaviours and destroy requests wait in queues for
 * FlushDestroyed. The lists hold raw pointers, so a component or object must leave them before it
 * is freed. Nothing here takes a lock.
 */
#include "platform/core/engine.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/core/log.h"

namespace rl {

namespace {

// One started routine. stopped only marks it for removal; running says its frame is inside
// Advance, and such a frame must not be freed. So a routine that stops itself or destroys its
// owner goes later, once Advance has returned.
struct RoutineSlot {
    Routine routine;
    Component* owner = nullptr;
    uint32_t id = 0;
    bool stopped = false;
    bool running = false;

    // Slots are kept once made: starting a routine in a steady-state frame (a score pop-up)
    // takes nothing from the heap. Routines live on the main thread only.
    static void* operator new(std::size_t size) {
#if !defined(__SANITIZE_ADDRESS__)
        // A free slot's own memory holds the link to the next one. Under the address sanitizer
        // this reuse is left out, so slots really return to the heap and a late access to one can
        // be detected.
        if (size == sizeof(RoutineSlot) && freeSlots) {
            void* p = freeSlots;
            freeSlots = freeSlots->next;
            return p;
        }
#endif
        // At least the size of a link, because operator delete may later write a FreeSlot into
        // this block.
        return ::operator new(std::max(size, sizeof(FreeSlot)));
    }
    static void operator delete(void* p, std::size_t size) noexcept {
#if !defined(__SANITIZE_ADDRESS__)
        // The block becomes the head of the list and the next slot made takes it first.
        if (size == sizeof(RoutineSlot)) {
            auto* f = static_cast<FreeSlot*>(p);
            f->next = freeSlots;
            freeSlots = f;
            return;
        }
#endif
        (void)size;
        ::operator delete(p);
    }

private:
    struct FreeSlot {
        FreeSlot* next;
    };
    [[maybe_unused]] static inline FreeSlot* freeSlots = nullptr;  // unused under the address sanitizer
};

struct SceneEntry {
    SceneManager::Builder builder;
    // -1 keeps the scene out of the lookup by number; it can still be loaded by name.
    int buildIndex = -1;
};

// Owns the routine slots and the scene registry. The object and component pointers here are plain
// references: the destroy functions below clear them out before anything is freed.
struct State {
    std::vector<Component*> behaviours;   // sorted by (execution order, creation order)
    std::vector<Component*> pendingBehaviours;
    std::vector<Component*> pendingAwake;  // created inside a construction scope
    std::vector<GameObject*> destroyObjects;
    std::vector<Component*> destroyComponents;
    // Held by pointer so that a slot keeps its address when a running routine starts another and
    // the vector grows.
    std::vector<std::unique_ptr<RoutineSlot>> routines;
    uint32_t nextRoutineId = 1;
    // Above zero while some routine is inside Advance. The list may grow then, but nothing may be
    // erased from it, since RunRoutines walks it by index.
    int routineDepth = 0;

    Scene active;
    Scene persistent;
    std::vector<GameObject*> templates;  // template roots of the active scene
    std::map<std::string, SceneEntry> registry;
    std::string pendingLoad;
    bool hasPendingLoad = false;
    bool booted = false;
    Event<Scene&> sceneLoaded;
};

State& S() {
    // Built on first use, so scenes can be registered from static initialisers whichever file's
    // run first.
    static State s;
    return s;
}

std::vector<void (*)()>& Hooks(StartupWave w) {
    // The wave's value is the index, so the values of StartupWave must stay 0 and 1.
    static std::vector<void (*)()> waves[2];
    return waves[static_cast<int>(w)];
}

// seq breaks ties, so components of equal execution order run in the order they were created.
bool OrderLess(const Component* a, const Component* b) {
    if (a->ExecutionOrder() != b->ExecutionOrder()) return a->ExecutionOrder() < b->ExecutionOrder();
    return a->state().seq < b->state().seq;
}

// Inserts each newcomer at its sorted place: orders -10, 0, 5 and a newer 0 become -10, 0, 0, 5
// with the newer 0 second. Call it only between walks of behaviours, because an insertion shifts
// the entries after it and an index loop would visit one twice.
void MergePendingBehaviours() {
    State& s = S();
    if (s.pendingBehaviours.empty()) return;
    for (Component* c : s.pendingBehaviours) {
        auto it = std::upper_bound(s.behaviours.begin(), s.behaviours.end(), c, OrderLess);
        s.behaviours.insert(it, c);
    }
    s.pendingBehaviours.clear();
}

// Looks at the component's own flag alone. Components of an object that is merely queued for
// destruction still count as live and keep their callbacks until DestroyTree marks them.
bool Live(const Component* c) { return c && !c->state().destroyPending; }

// Frees the frames of stopped routines, so what they hold is released while their
// owners still exist. Not while a routine runs: the scheduler walks the list then.
void ReleaseStoppedRoutines() {
    State& s = S();
    if (s.routineDepth > 0) return;
    // The routines that stay keep their order, and so the order in which they run. One that is
    // stopped but still running stays until a later sweep.
    auto firstDead = std::stable_partition(s.routines.begin(), s.routines.end(),
                                           [](auto& r) { return !r->stopped || r->running; });
    if (firstDead == s.routines.end()) return;
    // Moved out first: a frame's destructor may start another routine.
    std::vector<std::unique_ptr<RoutineSlot>> dead(std::make_move_iterator(firstDead),
                                                   std::make_move_iterator(s.routines.end()));
    s.routines.erase(firstDead, s.routines.end());
    // The list is whole again by now, so destructors that start or stop routines find no empty
    // slots in it.
    dead.clear();
}

// Children of an object, copied before a walk whose callbacks may reparent them.
// One buffer used as a stack, so activation changes allocate nothing once warm.
std::vector<Transform*>& ChildWalkStack() {
    static std::vector<Transform*> stack;
    return stack;
}

// Each walk uses its own stretch of the shared stack: an outer walk over three children holds 0 to
// 2, a nested one over two holds 3 and 4 and cuts back to 3. Entries are read by index because a
// nested walk may make the vector reallocate.
template <class F>
void ForEachChildStill(Transform* parent, F&& visit) {
    auto& stack = ChildWalkStack();
    const size_t begin = stack.size();
    stack.insert(stack.end(), parent->children().begin(), parent->children().end());
    const size_t end = stack.size();
    for (size_t i = begin; i < end; ++i) {
        Transform* child = stack[i];
        // One that left during an earlier sibling's callback is no longer walked from here.
        auto& now = parent->children();
        // Compares addresses only, so a child freed by an earlier callback is skipped without
        // being touched.
        if (std::find(now.begin(), now.end(), child) == now.end()) continue;
        visit(child->gameObject());
    }
    stack.resize(begin);
}

}  // namespace

// ---- scenes ----

void SceneManager::Register(const std::string& name, Builder builder, int buildIndex) {
    // Registering a name again replaces its builder and index.
    S().registry[name] = SceneEntry{std::move(builder), buildIndex};
}

bool SceneManager::Exists(const std::string& name) { return S().registry.count(name) > 0; }

// Only notes the request; Tick loads at the end of the frame, when no list is being walked. If
// several are made in one frame, the last one wins.
bool SceneManager::LoadScene(const std::string& name) {
    if (!Exists(name)) {
        Log::Error("Scene \"" + name + "\" is not in the build");
        return false;
    }
    S().pendingLoad = name;
    S().hasPendingLoad = true;
    return true;
}

bool SceneManager::LoadScene(int buildIndex) {
    // The test for >= 0 keeps a request for -1 from matching the scenes that have no index. The
    // map is sorted by name, so of two scenes with one index the first by name is taken.
    for (auto& [name, e] : S().registry)
        if (e.buildIndex == buildIndex && buildIndex >= 0) return LoadScene(name);
    Log::Error("No scene with build index " + std::to_string(buildIndex));
    return false;
}

// The address stays the same across loads; only the contents change.
Scene* SceneManager::GetActiveScene() { return &S().active; }
Event<Scene&>& SceneManager::sceneLoaded() { return S().sceneLoaded; }

void RegisterStartupHook(StartupWave wave, void (*hook)()) { Hooks(wave).push_back(hook); }

ConstructionScope::ConstructionScope() { ++Engine::constructionDepth_; }
ConstructionScope::~ConstructionScope() {
    // Only the outermost scope wakes the components. The depth is already 0 then, so what an Awake
    // creates on an active object is woken at once.
    if (--Engine::constructionDepth_ == 0) Engine::FlushPendingAwake();
}

// ---- roots ----

void Engine::AddRoot(GameObject* go) {
    State& s = S();
    // Templates belong to no scene, so ForEachObject does not reach them.
    if (go->isTemplate_) {
        s.templates.push_back(go);
        go->scene_ = nullptr;
        return;
    }
    // An object already marked persistent stays so when it becomes a root again; any other joins
    // the active scene.
    Scene& scene = (go->scene_ == &s.persistent) ? s.persistent : s.active;
    go->scene_ = &scene;
    scene.roots_.push_back(go);
}

// Tries all three lists, since erasing a pointer that is not there does nothing.
void Engine::RemoveRoot(GameObject* go) {
    State& s = S();
    std::erase(s.templates, go);
    std::erase(s.active.roots_, go);
    std::erase(s.persistent.roots_, go);
}

void Engine::MoveToPersistent(GameObject* go) {
    State& s = S();
    if (go->scene_ == &s.persistent || go->isTemplate_) return;
    std::erase(s.active.roots_, go);
    go->scene_ = &s.persistent;
    s.persistent.roots_.push_back(go);
}

// An object queued for destruction hides its whole subtree. fn must not change the child list of
// an object being walked, because the loop iterates over it directly.
void Engine::WalkTree(GameObject* go, const std::function<void(GameObject*)>& fn) {
    if (go->destroyPending_) return;
    fn(go);
    for (Transform* c : go->transform()->children()) WalkTree(c->gameObject(), fn);
}

void Engine::ForEachObject(const std::function<void(GameObject*)>& fn) {
    auto walk = [&fn](GameObject* go) { WalkTree(go, fn); };
    State& s = S();
    // By index, so that fn may add roots.
    for (size_t i = 0; i < s.active.roots_.size(); ++i) walk(s.active.roots_[i]);
    for (size_t i = 0; i < s.persistent.roots_.size(); ++i) walk(s.persistent.roots_[i]);
}

// ---- component lifecycle ----

void Engine::RegisterComponent(Component* c) {
    State& s = S();
    c->state_.registered = true;
    // Queued even on an inactive object; RunPendingStarts passes over it until OnEnable has been
    // called.
    if (c->WantsFrameCallbacks()) s.pendingBehaviours.push_back(c);
    // During construction Awake waits until the scope closes, so it can rely on objects and
    // references the builder sets up later.
    if (constructionDepth_ > 0) {
        s.pendingAwake.push_back(c);
        return;
    }
    if (c->gameObject()->activeInHierarchy()) AwakeAndEnable(c);
}

// Each flag is set before its callback, so a callback that leads back here cannot run Awake or
// OnEnable twice. The state is read afresh after Awake, which may have disabled or destroyed the
// component.
void Engine::AwakeAndEnable(Component* c) {
    if (!c->state_.awoken) {
        c->state_.awoken = true;
        c->Awake();
    }
    if (!Live(c)) return;
    if (c->enabled() && c->gameObject()->activeInHierarchy() && !c->state_.enabledCalled) {
        c->state_.enabledCalled = true;
        c->OnEnable();
    }
}

void Engine::FlushPendingAwake() {
    State& s = S();
    // Callbacks can queue more, so it takes batches until none is left. A component on an inactive
    // object is dropped here and woken by EnableTree when the object is activated. One queued
    // twice does no harm, as its flags are already set.
    while (!s.pendingAwake.empty()) {
        std::vector<Component*> batch;
        batch.swap(s.pendingAwake);
        std::stable_sort(batch.begin(), batch.end(), OrderLess);
        for (Component* c : batch)
            if (Live(c) && c->gameObject()->activeInHierarchy()) AwakeAndEnable(c);
    }
}

void Engine::EnableTree(GameObject* go) {
    if (constructionDepth_ > 0) {
        // The scope wakes what it holds when it closes; objects from before it join in.
        for (auto& c : go->components_)
            if (c->state_.registered && Live(c.get())) S().pendingAwake.push_back(c.get());
        ForEachChildStill(go->transform(), [](GameObject* child) {
            if (child->activeSelf_) EnableTree(child);
        });
        return;
    }
    // Index loops: a callback may add components or children.
    for (size_t i = 0; i < go->components_.size(); ++i) {
        Component* c = go->components_[i].get();
        // A callback may have switched the object off again; the remaining components and the
        // children must then stay asleep.
        if (!go->activeInHierarchy()) return;
        if (Live(c)) AwakeAndEnable(c);
    }
    ForEachChildStill(go->transform(), [](GameObject* child) {
        if (child->activeSelf_) EnableTree(child);
    });
}

// The reverse of EnableTree, except that awoken stays set, so a later activation calls OnEnable
// but not Awake. Routines are stopped for good and do not resume.
void Engine::DisableTree(GameObject* go) {
    for (size_t i = 0; i < go->components_.size(); ++i) {
        Component* c = go->components_[i].get();
        StopAllRoutines(c);
        if (c->state_.enabledCalled) {
            c->state_.enabledCalled = false;
            c->OnDisable();
        }
    }
    ForEachChildStill(go->transform(), [](GameObject* child) {
        // A child that is switched off itself was already disabled, so its subtree is left alone.
        if (child->activeSelf_) DisableTree(child);
    });
}

void Engine::OnHierarchyActivationChanged(GameObject* go, bool nowActive) {
    if (nowActive) EnableTree(go);
    else DisableTree(go);
}

// Switching off a single component calls OnDisable but leaves its routines running; only
// DisableTree and destruction stop them.
void Engine::OnComponentEnabledChanged(Component* c) {
    if (c->gameObject()->isTemplate() || !c->state_.registered) return;
    if (!c->gameObject()->activeInHierarchy()) return;
    if (c->enabled()) {
        if (constructionDepth_ == 0) AwakeAndEnable(c);
        else S().pendingAwake.push_back(c);
    } else if (c->state_.enabledCalled) {
        c->state_.enabledCalled = false;
        c->OnDisable();
    }
}

// ---- destruction ----

void Engine::RequestDestroy(GameObject* go) {
    if (go->destroyPending_) return;
    // Templates are destroyed on the spot, without waiting for the end of the frame.
    if (go->isTemplate_) {
        DestroyNow(go);
        return;
    }
    go->destroyPending_ = true;
    S().destroyObjects.push_back(go);
}

void Engine::RequestDestroy(Component* c) {
    if (dynamic_cast<Transform*>(c)) {
        Log::Error("A transform cannot be destroyed on its own; destroy its object instead");
        return;
    }
    if (c->state_.destroyPending) return;
    // From here Live is false, so frame callbacks cease at once, while the memory stays valid
    // until FlushDestroyed.
    c->state_.destroyPending = true;
    S().destroyComponents.push_back(c);
}

namespace {
// Lists a parent before its children; DestroyTree deletes in the reverse order.
void CollectTree(GameObject* go, std::vector<GameObject*>& out) {
    out.push_back(go);
    for (Transform* c : go->transform()->children()) CollectTree(c->gameObject(), out);
}
}  // namespace

// Works in stages that must keep their order: run the callbacks while the whole tree is still
// allocated, unlink it from objects that stay, clear it from the work lists, and only then free
// it.
void Engine::DestroyTree(GameObject* go) {
    std::vector<GameObject*> tree;
    CollectTree(go, tree);
    // Marked before the first callback, so members can be told from outsiders afterwards even if a
    // callback moves them.
    for (GameObject* g : tree) g->inDestroy_ = true;
    if (go->activeInHierarchy() && !go->isTemplate_) DisableTree(go);
    for (GameObject* g : tree) {
        g->destroyPending_ = true;
        for (size_t i = 0; i < g->components_.size(); ++i) {
            Component* c = g->components_[i].get();
            StopAllRoutines(c);
            c->state_.destroyPending = true;
            // OnDestroy goes only to components that had their Awake. Clearing awoken first keeps
            // it from being called a second time.
            if (c->state_.awoken && !g->isTemplate_ && c->state_.registered) {
                c->state_.awoken = false;
                c->OnDestroy();
            }
        }
    }
    // Anything OnDestroy started on these components is stopped too, and components
    // added by the callbacks go with their objects.
    for (GameObject* g : tree)
        for (auto& c : g->components_) {
            StopAllRoutines(c.get());
            c->state_.destroyPending = true;
        }
    ReleaseStoppedRoutines();
    // Callbacks may have moved members of the tree elsewhere or hung other objects under
    // it: the members still go, and nothing that stays may point at them.
    std::vector<GameObject*> strays;
    for (GameObject* g : tree) {
        Transform* t = g->transform();
        std::erase_if(t->children_, [&strays](Transform* k) {
            if (k->gameObject()->inDestroy_) return false;
            strays.push_back(k->gameObject());
            return true;
        });
        // The root's own link is needed until the end and is cut just before the deletion.
        if (g == go) continue;
        if (Transform* p = t->parent_; p && !p->gameObject()->inDestroy_) std::erase(p->children_, t);
        else if (!p) RemoveRoot(g);
    }
    // Outsiders become roots for the moment, so that they do not point at a freed parent. The
    // world cache depended on that parent and is dropped.
    for (GameObject* k : strays) {
        k->transform()->parent_ = nullptr;
        k->transform()->DropWorldCache();
        AddRoot(k);
    }
    State& s = S();
    // Reads the owner through the component, so these sweeps must come before the deletion below.
    auto dying = [](Component* c) { return c->gameObject()->inDestroy_; };
    std::erase_if(s.behaviours, dying);
    std::erase_if(s.pendingBehaviours, dying);
    std::erase_if(s.pendingAwake, dying);
    std::erase_if(s.destroyComponents, dying);
    // Descendants queued on their own go now, with this tree.
    std::erase_if(s.destroyObjects, [&tree](GameObject* g) { return std::find(tree.begin(), tree.end(), g) != tree.end(); });
    if (Transform* p = go->transform()->parent()) std::erase(p->children_, go->transform());
    else RemoveRoot(go);
    // Children first, so nothing points at a freed parent.
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) delete *it;
    // Objects hung under the tree while it went are destroyed after it, as its children would be.
    for (GameObject* k : strays) RequestDestroy(k);
}

// Taken off the queue first, so the next flush does not meet a freed object.
void Engine::DestroyNow(GameObject* go) {
    std::erase(S().destroyObjects, go);
    DestroyTree(go);
}

// Repeats until both queues are empty, because OnDisable and OnDestroy may ask for more.
// Components go before objects in each round.
void Engine::FlushDestroyed() {
    State& s = S();
    while (!s.destroyComponents.empty() || !s.destroyObjects.empty()) {
        if (!s.destroyComponents.empty()) {
            std::vector<Component*> batch;
            batch.swap(s.destroyComponents);
            for (Component* c : batch) {
                StopAllRoutines(c);
                if (c->state_.enabledCalled) {
                    c->state_.enabledCalled = false;
                    c->OnDisable();
                }
                if (c->state_.awoken) c->OnDestroy();
                // Once more, for routines that OnDisable or OnDestroy has just started.
                StopAllRoutines(c);
            }
            ReleaseStoppedRoutines();
            std::erase_if(s.behaviours, [&](Component* c) { return std::find(batch.begin(), batch.end(), c) != batch.end(); });
            std::erase_if(s.pendingBehaviours,
                          [&](Component* c) { return std::find(batch.begin(), batch.end(), c) != batch.end(); });
            std::erase_if(s.pendingAwake, [&](Component* c) { return std::find(batch.begin(), batch.end(), c) != batch.end(); });
            for (Component* c : batch) c->gameObject()->RemoveComponentNow(c);
        }
        if (!s.destroyObjects.empty()) {
            // One at a time from the front, since DestroyTree itself takes other members of the
            // tree off this queue.
            GameObject* go = s.destroyObjects.front();
            s.destroyObjects.erase(s.destroyObjects.begin());
            // A child whose ancestor is also going is destroyed with it.
            bool ancestorGoing = false;
            for (Transform* p = go->transform()->parent(); p; p = p->parent())
                if (std::find(s.destroyObjects.begin(), s.destroyObjects.end(), p->gameObject()) != s.destroyObjects.end())
                    ancestorGoing = true;
            // The object is already off the queue; its ancestor's turn takes it along.
            if (ancestorGoing) continue;
            DestroyTree(go);
        }
    }
}

// ---- routines ----

RoutineHandle Engine::StartRoutine(Component* owner, Routine routine) {
    if (!routine.Valid()) return {};
    if (!owner || !owner->gameObject() || !owner->gameObject()->activeInHierarchy()) {
        Log::Warning("A routine cannot start on an inactive object");
        return {};
    }
    State& s = S();
    auto slot = std::make_unique<RoutineSlot>();
    slot->routine = std::move(routine);
    slot->owner = owner;
    slot->id = s.nextRoutineId++;
    // Remains valid while Advance adds slots, because the vector moves the owning pointers and not
    // the slots.
    RoutineSlot* raw = slot.get();
    s.routines.push_back(std::move(slot));
    // A routine runs at once up to its first wait.
    raw->running = true;
    ++s.routineDepth;
    bool alive = raw->routine.Advance();
    --s.routineDepth;
    raw->running = false;
    if (!alive) raw->stopped = true;
    // Set when the routine finished or was stopped from inside its own first stretch. The id is
    // copied because the erase may free the slot. The handle returned then matches no slot once
    // that is swept, so StopRoutine with it does nothing.
    if (raw->stopped) {
        uint32_t id = raw->id;
        if (s.routineDepth == 0) std::erase_if(s.routines, [](auto& r) { return r->stopped && !r->running; });
        return {id};
    }
    return {raw->id};
}

// Only marks the routine, which makes it callable from inside any routine, even the one being
// stopped.
void Engine::StopRoutine(RoutineHandle h) {
    for (auto& r : S().routines)
        if (r->id == h.id) r->stopped = true;
}

void Engine::StopAllRoutines(Component* owner) {
    for (auto& r : S().routines)
        if (r->owner == owner) r->stopped = true;
}

// A null owner counts the routines of all owners.
int Engine::RunningRoutineCount(const Component* owner) {
    int n = 0;
    for (auto& r : S().routines)
        if (!r->stopped && (!owner || r->owner == owner)) ++n;
    return n;
}

void Engine::RunRoutines() {
    State& s = S();
    ++s.routineDepth;
    const size_t n = s.routines.size();  // routines started now wait for the next frame
    for (size_t i = 0; i < n; ++i) {
        RoutineSlot* r = s.routines[i].get();
        if (r->stopped) continue;
        r->running = true;
        if (!r->routine.Advance()) r->stopped = true;
        r->running = false;
    }
    --s.routineDepth;
    // Sweeps after the walk, so the indexes above stay true while routines stop one another.
    std::erase_if(s.routines, [](auto& r) { return r->stopped; });
}

// ---- dispatch ----

void Engine::RunPendingStarts() {
    MergePendingBehaviours();
    State& s = S();
    for (size_t i = 0; i < s.behaviours.size(); ++i) {
        Component* c = s.behaviours[i];
        // A component that is disabled before its first frame keeps started false and gets Start
        // once it is enabled. One created during this loop waits for the next call, as it is not
        // merged yet.
        if (c->state_.started || !Live(c) || !c->state_.enabledCalled) continue;
        c->state_.started = true;
        c->Start();
    }
}

void Engine::DispatchFixedUpdate() {
    State& s = S();
    for (size_t i = 0; i < s.behaviours.size(); ++i) {
        Component* c = s.behaviours[i];
        // All three dispatch loops check the state just before each call, so a component disabled
        // or destroyed by an earlier one in the same pass is skipped.
        if (c->state_.started && c->state_.enabledCalled && Live(c)) c->FixedUpdate();
    }
}

void Engine::DispatchUpdate() {
    State& s = S();
    for (size_t i = 0; i < s.behaviours.size(); ++i) {
        Component* c = s.behaviours[i];
        if (c->state_.started && c->state_.enabledCalled && Live(c)) c->Update();
    }
}

void Engine::DispatchLateUpdate() {
    State& s = S();
    for (size_t i = 0; i < s.behaviours.size(); ++i) {
        Component* c = s.behaviours[i];
        if (c->state_.started && c->state_.enabledCalled && Live(c)) c->LateUpdate();
    }
}

// ---- frame ----

void Engine::Tick(float unscaledDt) {
    // The negated test also catches NaN, which would otherwise stay in the running times for good.
    if (!(unscaledDt >= 0.0f) || !std::isfinite(unscaledDt)) unscaledDt = 0.0f;
    Time::frameCount_++;
    Time::unscaledDeltaTime_ = unscaledDt;
    Time::unscaledTime_ += unscaledDt;
    // The cap applies before the scale: with a maximum of 0.1 and a scale of 0.5, a 0.4 s frame
    // advances game time by 0.05 s. The unscaled times keep the full 0.4.
    float dt = std::min(unscaledDt, Time::maximumDeltaTime_) * Time::timeScale_;
    Time::deltaTime_ = dt;
    Time::time_ += dt;

    for (size_t i = 0; i < modules_.size(); ++i) modules_[i]->BeginFrame();

    // Physics steps of fixed length, from scaled time; a slow frame runs at most a few.
    constexpr int kMaxStepsPerFrame = 8;
    fixedAccumulator_ += dt;
    int steps = 0;
    const float step = Time::fixedDeltaTime_;
    // With a step of 0.02, a frame of 0.05 s runs two steps and carries 0.01 over. The small
    // tolerance keeps rounding from delaying a step that is due.
    while (fixedAccumulator_ >= step - 1e-6f && steps < kMaxStepsPerFrame) {
        fixedAccumulator_ -= step;
        ++steps;
        Time::fixedTime_ += step;
        Time::inFixedStep_ = true;
        // Inside the loop, so that what one step creates can get its Start before the next step's
        // FixedUpdate.
        RunPendingStarts();
        DispatchFixedUpdate();
        for (size_t i = 0; i < modules_.size(); ++i) modules_[i]->PhysicsStep(step);
        Time::inFixedStep_ = false;
    }
    // Whole steps beyond the limit are dropped, not caught up later. With 0.51 s gathered and a
    // step of 0.02, eight steps leave 0.35 and about 0.01 is kept.
    if (steps == kMaxStepsPerFrame && fixedAccumulator_ > step) fixedAccumulator_ = std::fmod(fixedAccumulator_, step);

    RunPendingStarts();
    DispatchUpdate();
    RunRoutines();
    for (size_t i = 0; i < modules_.size(); ++i) modules_[i]->AfterRoutines();
    // Components made during Update or by a routine get Start and LateUpdate in this same frame;
    // their first Update comes in the next.
    RunPendingStarts();
    DispatchLateUpdate();
    for (size_t i = 0; i < modules_.size(); ++i) modules_[i]->Render();
    // After rendering, so objects destroyed during the frame still exist while the modules draw.
    FlushDestroyed();
    if (S().hasPendingLoad) PerformSceneLoad();
    for (size_t i = 0; i < modules_.size(); ++i) modules_[i]->EndFrame();
}

void Engine::PerformSceneLoad() {
    State& s = S();
    // Cleared before the builder runs, so a LoadScene call made by the new scene is kept for the
    // next frame.
    s.hasPendingLoad = false;
    auto it = s.registry.find(s.pendingLoad);
    if (it == s.registry.end()) return;
    FlushDestroyed();
    // Tear down the old scene; survivors in the persistent scene stay.
    while (!s.active.roots_.empty()) DestroyNow(s.active.roots_.back());
    while (!s.templates.empty()) DestroyNow(s.templates.back());
    // Told once the old objects are gone and before the new ones are built.
    for (EngineModule* m : modules_) m->SceneUnloaded();

    s.active.name_ = it->first;
    s.active.buildIndex_ = it->second.buildIndex;
    s.active.loaded_ = true;
    {
        // Closes before sceneLoaded is raised, so listeners find the scene's active components
        // already awake.
        ConstructionScope scope;
        it->second.builder();
    }
    s.sceneLoaded.Invoke(s.active);
}

void Engine::Boot(const std::string& firstScene) {
    State& s = S();
    // Startup hooks run once per process; a later call only loads a scene.
    if (!s.booted) {
        s.booted = true;
        for (auto hook : Hooks(StartupWave::SubsystemRegistration)) hook();
        for (auto hook : Hooks(StartupWave::BeforeSceneLoad)) hook();
    }
    bool ok = firstScene.empty() ? SceneManager::LoadScene(0) : SceneManager::LoadScene(firstScene);
    // Loads at once, without waiting for the end of a Tick.
    if (ok) PerformSceneLoad();
}

void Engine::SetApplicationPaused(bool paused) {
    if (appPaused_ == paused) return;
    appPaused_ = paused;
    // Brings in components created since the last frame, so they hear of the change too. Being
    // awake is enough: disabled components are called as well.
    MergePendingBehaviours();
    State& s = S();
    for (size_t i = 0; i < s.behaviours.size(); ++i)
        if (s.behaviours[i]->state_.awoken && Live(s.behaviours[i])) s.behaviours[i]->OnApplicationPause(paused);
    applicationPauseChanged().Invoke(paused);
}

Event<bool>& Engine::applicationPauseChanged() {
    static Event<bool> changed;
    return changed;
}

// Modules are called in the order they were added, and adding one twice has no effect. The pointer
// is not owned: the module must outlive its stay in the list.
void Engine::AddModule(EngineModule* module) {
    if (std::find(modules_.begin(), modules_.end(), module) == modules_.end()) modules_.push_back(module);
}

void Engine::RemoveModule(EngineModule* module) { std::erase(modules_, module); }

void Engine::Shutdown() {
    State& s = S();
    MergePendingBehaviours();
    // Everything still exists during OnApplicationQuit. Then the active scene goes before the
    // persistent objects, and the modules shut down last, after the components that may use them.
    for (size_t i = 0; i < s.behaviours.size(); ++i)
        if (s.behaviours[i]->state_.awoken) s.behaviours[i]->OnApplicationQuit();
    FlushDestroyed();
    while (!s.active.roots_.empty()) DestroyNow(s.active.roots_.back());
    while (!s.persistent.roots_.empty()) DestroyNow(s.persistent.roots_.back());
    while (!s.templates.empty()) DestroyNow(s.templates.back());
    s.routines.clear();
    for (EngineModule* m : modules_) m->Shutdown();
}

// Unlike Shutdown, this calls no OnApplicationQuit and leaves the modules installed. Registered
// scenes and the booted flag stay as well, so a later Boot does not run the startup hooks again.
void Engine::ResetForTests() {
    State& s = S();
    FlushDestroyed();
    while (!s.active.roots_.empty()) DestroyNow(s.active.roots_.back());
    while (!s.persistent.roots_.empty()) DestroyNow(s.persistent.roots_.back());
    while (!s.templates.empty()) DestroyNow(s.templates.back());
    s.routines.clear();
    s.behaviours.clear();
    s.pendingBehaviours.clear();
    s.pendingAwake.clear();
    s.hasPendingLoad = false;
    s.active.name_.clear();
    s.active.buildIndex_ = -1;
    s.sceneLoaded.Clear();
    for (EngineModule* m : modules_) m->SceneUnloaded();
    Time::Reset();
    fixedAccumulator_ = 0.0f;
    appPaused_ = false;
    quitRequested_ = false;
    constructionDepth_ = 0;
    templateDepth_ = 0;
}

}  // namespace rl
