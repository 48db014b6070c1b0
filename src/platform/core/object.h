#pragma once
// Scene objects, components and weak references.
//
// Everything the game holds on to across frames is a Ref<T>: a weak handle that
// reads as empty once its target has been destroyed, so a missing collaborator is
// skipped instead of followed into freed memory.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/routine.h"

namespace rl {

class Object;
class GameObject;
class Component;
class Transform;
class Scene;

// Shared by an object and every handle to it; outlives the object while handles exist.
struct Life {
    int refs = 1;
    bool alive = true;
};

class Object {
public:
    Object();
    // Copying an object (cloning a template) gives the copy its own identity.
    Object(const Object& other);
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    std::string name;

    bool IsAlive() const { return life_->alive; }
    Life* life() const { return life_; }
    uint64_t InstanceId() const { return id_; }

    // Marks the object (or component) for destruction at the end of the frame.
    static void Destroy(Object* obj);
    static void Destroy(GameObject* obj);
    static void Destroy(Component* comp);
    // Keeps a root object alive across scene loads.
    static void DontDestroyOnLoad(GameObject* obj);

private:
    Life* life_;
    uint64_t id_;
};

// Non-template part of Ref<T>, so handles can be remapped when a template is cloned.
class RefBase {
public:
    RefBase() = default;
    explicit RefBase(Object* o) { Assign(o); }
    RefBase(const RefBase& o);
    RefBase(RefBase&& o) noexcept : obj_(o.obj_), life_(o.life_) { o.obj_ = nullptr; o.life_ = nullptr; }
    RefBase& operator=(const RefBase& o) {
        if (this != &o) Assign(o.Target());
        return *this;
    }
    RefBase& operator=(RefBase&& o) noexcept {
        if (this != &o) {
            Release();
            obj_ = o.obj_;
            life_ = o.life_;
            o.obj_ = nullptr;
            o.life_ = nullptr;
        }
        return *this;
    }
    ~RefBase() { Release(); }

    Object* Target() const { return (life_ && life_->alive) ? obj_ : nullptr; }
    void Reset() { Release(); }
    void Assign(Object* o);

private:
    void Release();
    Object* obj_ = nullptr;
    Life* life_ = nullptr;
};

template <class T>
class Ref : public RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : RefBase(static_cast<Object*>(p)) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& o) : RefBase(static_cast<Object*>(o.get())) {}

    Ref& operator=(T* p) {
        Assign(static_cast<Object*>(p));
        return *this;
    }
    Ref& operator=(std::nullptr_t) {
        Reset();
        return *this;
    }

    T* get() const { return static_cast<T*>(Target()); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
};

// Lifecycle state of a component; kept apart so copies of a component start fresh.
struct ComponentState {
    bool awoken = false;
    bool started = false;
    bool enabledCalled = false;  // OnEnable ran and OnDisable has not yet
    bool destroyPending = false;
    bool registered = false;
    uint64_t seq = 0;            // creation order, for stable dispatch
};

class Collider;
struct Collision;

class Component : public Object {
public:
    Component() = default;
    Component(const Component& o);
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;

    // Only behaviours can be switched off; for other components this stays true.
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool isActiveAndEnabled() const;

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent(bool includeInactive = false) const;

    const std::string& tag() const;
    bool CompareTag(const std::string& t) const;

    // Timed routines owned by this component; they stop when its object is
    // deactivated or destroyed.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(RoutineHandle h);
    void StopAllCoroutines();

    // Execution order of this component's type; lower runs first.
    int ExecutionOrder() const { return executionOrder_; }

    // --- callbacks, in the order the engine calls them ---
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

    // Whether the engine dispatches per-frame callbacks to this component at all.
    // Components that never update (transforms, colliders, meshes) say no.
    virtual bool WantsFrameCallbacks() const { return true; }

    ComponentState& state() { return state_; }
    const ComponentState& state() const { return state_; }

private:
    friend class GameObject;
    friend class Engine;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    int executionOrder_ = 0;
    Component* (*clone_)(const Component&) = nullptr;
    ComponentState state_;
};

// Sets the execution order of a component type (negative runs earlier).
void SetExecutionOrderForType(const std::type_info& type, int order);
int ExecutionOrderForType(const std::type_info& type);
template <class T> void SetExecutionOrder(int order) { SetExecutionOrderForType(typeid(T), order); }

class GameObject : public Object {
public:
    // Creates an object in the active scene (or, while templates are being built, as a template).
    static GameObject* Create(const std::string& name = "GameObject");
    // Creates a template: never awakened or updated; clone it with Instantiate.
    static GameObject* CreateTemplate(const std::string& name);
    // Clones an object and its children with the field values of their components.
    static GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
    static GameObject* Instantiate(const GameObject* original, const struct Pose& pose, Transform* parent = nullptr);
    // The first active component of a type in the loaded scenes (or nullptr).
    template <class T> static T* FindFirstObjectByType(bool includeInactive = false);
    static GameObject* Find(const std::string& name);

    ~GameObject() override;

    Transform* transform() const { return transform_; }
    std::string tag = "Untagged";
    int layer = 0;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);
    bool CompareTag(const std::string& t) const { return tag == t; }
    bool isTemplate() const { return isTemplate_; }
    Scene* scene() const { return scene_; }

    template <class T, class... Args> T* AddComponent(Args&&... args);
    template <class T> T* GetComponent() const;
    template <class T> void GetComponents(std::vector<T*>& out) const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <class T> T* GetComponentInParent(bool includeInactive = false) const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class Object;
    friend class Engine;
    friend class Transform;
    friend class Scene;
    GameObject();
    Component* AttachComponent(std::unique_ptr<Component> c, const std::type_info& type);
    void RemoveComponentNow(Component* c);
    static GameObject* Clone(const GameObject* original, const struct Pose* pose, Transform* parent);

    Transform* transform_ = nullptr;
    bool activeSelf_ = true;
    bool isTemplate_ = false;
    bool destroyPending_ = false;
    bool inDestroy_ = false;  // its tree is being torn down right now
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
};

// ---- template bodies ----

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    if constexpr (std::is_copy_constructible_v<T>) {
        static_cast<Component*>(raw)->clone_ = [](const Component& src) -> Component* {
            return new T(static_cast<const T&>(src));
        };
    }
    AttachComponent(std::move(c), typeid(T));
    return raw;
}

namespace detail {
// The component as a T, or nullptr. Nothing derives from a final type, so for one its exact type
// answers: far cheaper than a dynamic_cast, which searches the class tree comparing type names
// (the interface asks for its layout components on every object every frame).
template <class T>
T* ComponentAs(Component* c) {
    if constexpr (std::is_final_v<T>) return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
    else return dynamic_cast<T*>(c);
}
}  // namespace detail

template <class T>
T* GameObject::GetComponent() const {
    for (auto& c : components_)
        if (auto* t = detail::ComponentAs<T>(c.get()); t && !c->state().destroyPending) return t;
    return nullptr;
}

template <class T>
void GameObject::GetComponents(std::vector<T*>& out) const {
    for (auto& c : components_)
        if (auto* t = detail::ComponentAs<T>(c.get()); t && !c->state().destroyPending) out.push_back(t);
}

template <class T>
T* Component::GetComponent() const { return gameObject_->GetComponent<T>(); }
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const { return gameObject_->GetComponentInChildren<T>(includeInactive); }
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const { return gameObject_->GetComponentInParent<T>(includeInactive); }

}  // namespace rl

#include "platform/core/transform.h"

namespace rl {

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform_->children())
        if (T* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    GetComponents<T>(out);
    for (Transform* child : transform_->children())
        child->gameObject()->GetComponentsInChildren<T>(out, includeInactive);
}

template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
    for (const Transform* t = transform_; t; t = t->parent()) {
        GameObject* go = t->gameObject();
        if (!includeInactive && !go->activeInHierarchy()) continue;
        if (T* c = go->GetComponent<T>()) return c;
    }
    return nullptr;
}

}  // namespace rl
