#pragma once
// The frame loop, scenes and the lifecycle bookkeeping of components.
//
// Frame order: input -> physics steps (FixedUpdate, then the step, then contacts)
// -> Update -> timed routines -> tweens -> LateUpdate -> render -> deferred
// destruction -> a requested scene load.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/event.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/core/time.h"

namespace rl {

// A backend or service that hooks into the frame (input, physics, tweens, render, audio).
class EngineModule {
public:
    virtual ~EngineModule() = default;
    virtual const char* ModuleName() const = 0;
    virtual void BeginFrame() {}                  // before anything else: poll input
    virtual void PhysicsStep(float /*dt*/) {}     // after each round of FixedUpdate
    virtual void AfterRoutines() {}               // after timed routines: tweens
    virtual void Render() {}                      // after LateUpdate
    virtual void EndFrame() {}                    // after deferred destruction
    virtual void SceneUnloaded() {}               // the old scene's objects are gone
    virtual void Shutdown() {}
};

class Scene {
public:
    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    bool isLoaded() const { return loaded_; }
    const std::vector<GameObject*>& rootObjects() const { return roots_; }

private:
    friend class Engine;
    friend class GameObject;
    friend class Transform;
    std::string name_;
    int buildIndex_ = -1;
    bool loaded_ = false;
    std::vector<GameObject*> roots_;
};

class SceneManager {
public:
    using Builder = std::function<void()>;
    // Registers a scene built in code; scenes registered with an index are in the build list.
    static void Register(const std::string& name, Builder builder, int buildIndex = -1);
    static bool Exists(const std::string& name);
    // Loads at the end of this frame, replacing the current scene. False if unknown.
    static bool LoadScene(const std::string& name);
    static bool LoadScene(int buildIndex);
    static Scene* GetActiveScene();
    // Raised after a scene has been built and awakened.
    static Event<Scene&>& sceneLoaded();
};

// Start-up hooks run once per process before the first scene, in two waves.
enum class StartupWave { SubsystemRegistration = 0, BeforeSceneLoad = 1 };
void RegisterStartupHook(StartupWave wave, void (*hook)());
struct StartupHookRegistrar {
    StartupHookRegistrar(StartupWave wave, void (*hook)()) { RegisterStartupHook(wave, hook); }
};

// While one of these lives, new components are not awakened: wire references first,
// then they wake together (in execution order) when the scope closes, as a loaded scene does.
class ConstructionScope {
public:
    ConstructionScope();
    ~ConstructionScope();
    ConstructionScope(const ConstructionScope&) = delete;
    ConstructionScope& operator=(const ConstructionScope&) = delete;
};

class Engine {
public:
    // Runs the start-up hooks and loads the first scene (the given name, or build index 0).
    static void Boot(const std::string& firstScene = "");
    // One frame with the given real (unscaled) frame time.
    static void Tick(float unscaledDt);
    // Destroys every object, module state and scene; used at exit and between tests.
    static void Shutdown();
    // Clears all state so a test starts from a fresh process (modules are kept).
    static void ResetForTests();

    static void AddModule(EngineModule* module);
    static void RemoveModule(EngineModule* module);
    template <class T> static T* GetModule() {
        for (EngineModule* m : modules_)
            if (auto* t = dynamic_cast<T*>(m)) return t;
        return nullptr;
    }

    static void SetApplicationPaused(bool paused);
    static bool applicationPaused() { return appPaused_; }
    // Raised after the components heard of a pause or resume; process-wide services
    // (the preferences store) listen here. Kept across ResetForTests.
    static Event<bool>& applicationPauseChanged();
    static void Quit() { quitRequested_ = true; }
    static bool quitRequested() { return quitRequested_; }

    // Visits every live, non-template object of every loaded scene.
    static void ForEachObject(const std::function<void(GameObject*)>& fn);

    // Routines.
    static RoutineHandle StartRoutine(Component* owner, Routine routine);
    static void StopRoutine(RoutineHandle h);
    static void StopAllRoutines(Component* owner);
    static int RunningRoutineCount(const Component* owner = nullptr);

    // Hooks used by the object model.
    static void RegisterComponent(Component* c);
    static void OnHierarchyActivationChanged(GameObject* go, bool nowActive);
    static void OnComponentEnabledChanged(Component* c);
    static void RequestDestroy(GameObject* go);
    static void RequestDestroy(Component* c);
    static void DestroyNow(GameObject* go);
    static void AddRoot(GameObject* go);
    static void RemoveRoot(GameObject* go);
    static void MoveToPersistent(GameObject* go);
    static bool buildingTemplates() { return templateDepth_ > 0; }
    static void BeginTemplates() { ++templateDepth_; }
    static void EndTemplates() { --templateDepth_; }

private:
    friend class SceneManager;
    friend class ConstructionScope;
    static void AwakeAndEnable(Component* c);
    static void RunPendingStarts();
    static void FlushPendingAwake();
    static void FlushDestroyed();
    static void PerformSceneLoad();
    static void DispatchFixedUpdate();
    static void DispatchUpdate();
    static void DispatchLateUpdate();
    static void RunRoutines();
    static void DisableTree(GameObject* go);
    static void WalkTree(GameObject* go, const std::function<void(GameObject*)>& fn);
    static void EnableTree(GameObject* go);
    static void DestroyTree(GameObject* go);

    static inline std::vector<EngineModule*> modules_;
    static inline bool appPaused_ = false;
    static inline bool quitRequested_ = false;
    static inline int constructionDepth_ = 0;
    static inline int templateDepth_ = 0;
    static inline float fixedAccumulator_ = 0.0f;
};

// The first enabled component of a type in the loaded scenes.
template <class T>
T* GameObject::FindFirstObjectByType(bool includeInactive) {
    T* found = nullptr;
    Engine::ForEachObject([&](GameObject* go) {
        if (found || (!includeInactive && !go->activeInHierarchy())) return;
        if (T* t = go->GetComponent<T>()) found = t;
    });
    return found;
}

}  // namespace rl

#define RL_CONCAT_INNER(a, b) a##b
#define RL_CONCAT(a, b) RL_CONCAT_INNER(a, b)
// Registers a function to run at process start, before the first scene.
#define RL_STARTUP_HOOK(wave, fn) \
    static ::rl::StartupHookRegistrar RL_CONCAT(rl_startup_hook_, __LINE__)(::rl::StartupWave::wave, fn)
