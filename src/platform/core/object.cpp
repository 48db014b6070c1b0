/*
 * Keeps object identity and lifetime, weak handles and the cloning of object trees. An Object and
 * the handles aimed at it share one counted Life record; the destructor marks it dead, so Target()
 * turns null while the record lasts until its final holder lets go. Destruction requests,
 * registration and activation changes are passed on to Engine. Cloning depends on its order: build
 * the tree, copy components while recording their handles, redirect those handles, then attach and
 * register the copies.
 */
#include "platform/core/object.h"

#include <algorithm>
#include <typeindex>
#include <unordered_map>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace rl {

namespace {
uint64_t g_nextId = 1;
uint64_t g_nextSeq = 1;

// Built on first use, so a type can set its order during static initialisation without depending
// on which source file is initialised first.
std::unordered_map<std::type_index, int>& ExecutionOrders() {
    static std::unordered_map<std::type_index, int> orders;
    return orders;
}
}  // namespace

// While a template is being cloned, every copied handle is recorded here so it can be
// pointed at the clone of its target afterwards.
thread_local std::vector<RefBase*>* t_cloneRecorder = nullptr;

// ---- Object ----

Object::Object() : life_(new Life), id_(g_nextId++) {}
// The new Life starts at one reference, held by the object itself, so handles to the source do not
// follow the copy.
Object::Object(const Object& other) : name(other.name), life_(new Life), id_(g_nextId++) {}

Object::~Object() {
    // Handles must read as empty before the object's own reference goes. With two handles left the
    // count falls from 3 to 2, and the later release of the second one frees the record.
    life_->alive = false;
    if (--life_->refs == 0) delete life_;
}

void Object::Destroy(Object* obj) {
    if (!obj) return;
    if (auto* go = dynamic_cast<GameObject*>(obj)) Destroy(go);
    else if (auto* c = dynamic_cast<Component*>(obj)) Destroy(c);
}
void Object::Destroy(GameObject* obj) {
    if (obj) Engine::RequestDestroy(obj);
}
void Object::Destroy(Component* comp) {
    if (comp) Engine::RequestDestroy(comp);
}
void Object::DontDestroyOnLoad(GameObject* obj) {
    // The root is moved, so passing a child keeps its whole tree.
    if (obj) Engine::MoveToPersistent(obj->transform()->root()->gameObject());
}

// ---- RefBase ----

RefBase::RefBase(const RefBase& o) {
    // Going through Target() makes a copy of a dead handle empty. Copy construction is what gets
    // recorded; Assign alone leaves no entry for the remapping in Clone.
    Assign(o.Target());
    if (t_cloneRecorder) t_cloneRecorder->push_back(this);
}

void RefBase::Assign(Object* o) {
    Life* newLife = o ? o->life() : nullptr;
    if (newLife) ++newLife->refs;
    Release();
    obj_ = o;
    life_ = newLife;
}

void RefBase::Release() {
    // Frees the record only when the object is already gone, since a living object holds a
    // reference of its own. Clearing both pointers makes a repeated call harmless.
    if (life_ && --life_->refs == 0) delete life_;
    life_ = nullptr;
    obj_ = nullptr;
}

// ---- Component ----

Component::Component(const Component& o)
    : Object(o), gameObject_(nullptr), enabled_(o.enabled_), executionOrder_(o.executionOrder_), clone_(o.clone_) {}

Component::~Component() = default;

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

// Needs an attached component: unlike transform(), this does not check for a null gameObject_.
const std::string& Component::tag() const { return gameObject_->tag; }
bool Component::CompareTag(const std::string& t) const { return gameObject_->tag == t; }

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    Engine::OnComponentEnabledChanged(this);
}

bool Component::isActiveAndEnabled() const { return enabled_ && gameObject_ && gameObject_->activeInHierarchy(); }

RoutineHandle Component::StartCoroutine(Routine routine) { return Engine::StartRoutine(this, std::move(routine)); }
void Component::StopCoroutine(RoutineHandle h) { Engine::StopRoutine(h); }
void Component::StopAllCoroutines() { Engine::StopAllRoutines(this); }

// AttachComponent reads the order once, so set it before adding components of the type; those
// already attached keep their old value, and clones inherit it.
void SetExecutionOrderForType(const std::type_info& type, int order) { ExecutionOrders()[std::type_index(type)] = order; }
int ExecutionOrderForType(const std::type_info& type) {
    auto& m = ExecutionOrders();
    auto it = m.find(std::type_index(type));
    return it == m.end() ? 0 : it->second;
}

// ---- GameObject ----

GameObject::GameObject() {
    // The transform bypasses AttachComponent: it is not registered here, keeps seq 0 and counts as
    // awoken from the start. It is also the first entry in components_.
    auto t = std::make_unique<Transform>();
    transform_ = t.get();
    transform_->gameObject_ = this;
    transform_->state_.awoken = true;
    components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(const std::string& name) {
    auto* go = new GameObject();
    go->name = name;
    // Set before any component is added, because AttachComponent registers components only on
    // non-templates.
    go->isTemplate_ = Engine::buildingTemplates();
    Engine::AddRoot(go);
    return go;
}

GameObject* GameObject::CreateTemplate(const std::string& name) {
    Engine::BeginTemplates();
    GameObject* go = Create(name);
    Engine::EndTemplates();
    return go;
}

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = transform_; t; t = t->parent())
        if (!t->gameObject()->activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    // Compares the effective state, not just the flag: switching a child under an inactive parent
    // gives false before and after, so the engine is not told.
    bool was = activeInHierarchy();
    activeSelf_ = active;
    bool now = activeInHierarchy();
    if (was != now && !isTemplate_) Engine::OnHierarchyActivationChanged(this, now);
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> c, const std::type_info& type) {
    Component* raw = c.get();
    raw->gameObject_ = this;
    raw->executionOrder_ = ExecutionOrderForType(type);
    raw->state_.seq = g_nextSeq++;
    components_.push_back(std::move(c));
    if (!isTemplate_) Engine::RegisterComponent(raw);
    return raw;
}

void GameObject::RemoveComponentNow(Component* c) {
    auto it = std::find_if(components_.begin(), components_.end(), [c](auto& p) { return p.get() == c; });
    if (it != components_.end()) components_.erase(it);
}

namespace {

// Copies the tree depth first, without components other than transforms. Both the object and its
// transform enter the map, so handles to either can be redirected later.
void CloneTree(const GameObject* src, GameObject* dst, std::unordered_map<const Object*, Object*>& map,
               std::vector<GameObject*>& created, const GameObject* copyRoot) {
    map[src] = dst;
    map[src->transform()] = dst->transform();
    created.push_back(dst);
    dst->name = src->name;
    dst->tag = src->tag;
    dst->layer = src->layer;
    Transform* st = src->transform();
    Transform* dt = dst->transform();
    dt->SetLocalPosition(st->localPosition());
    dt->SetLocalRotation(st->localRotation());
    dt->SetLocalScale(st->localScale());
    for (size_t i = 0; i < st->children().size(); ++i) {
        Transform* child = st->children()[i];
        // A clone placed inside its own original is not part of what it copies.
        if (child->gameObject() == copyRoot) continue;
        GameObject* copy = GameObject::Create(child->gameObject()->name);
        copy->transform()->SetParent(dt, false);
        // The clone's root is already inactive, so this stores the flag without notifying the
        // engine.
        if (!child->gameObject()->activeSelf()) copy->SetActive(false);
        CloneTree(child->gameObject(), copy, map, created, copyRoot);
    }
}

}  // namespace

GameObject* GameObject::Instantiate(const GameObject* original, Transform* parent) {
    return Clone(original, nullptr, parent);
}

GameObject* GameObject::Instantiate(const GameObject* original, const Pose& pose, Transform* parent) {
    return Clone(original, &pose, parent);
}

GameObject* GameObject::Clone(const GameObject* original, const Pose* pose, Transform* parent) {
    if (!original) {
        Log::Error("Instantiate called with an empty template");
        return nullptr;
    }
    // Build the copy inactive and unawakened, point its handles at the copies, then wake it.
    ConstructionScope scope;
    GameObject* root = Create(original->name);
    root->activeSelf_ = false;
    if (parent) root->transform()->SetParent(parent, false);

    std::unordered_map<const Object*, Object*> map;
    std::vector<GameObject*> created;
    CloneTree(original, root, map, created, root);
    // Placed before anything wakes, so Awake and OnEnable see where the copy is.
    if (pose) root->transform()->SetPositionAndRotation(pose->position, pose->rotation);

    // Components are copied after the whole tree exists, so handles can find their targets.
    std::vector<RefBase*> recorded;
    std::vector<std::pair<GameObject*, const GameObject*>> pairs;
    pairs.reserve(created.size());
    for (auto& [from, to] : map)
        if (auto* g = dynamic_cast<const GameObject*>(from)) pairs.emplace_back(static_cast<GameObject*>(to), g);
    // Iteration order of the map is unspecified. Ids rise with creation, so sorting puts parents
    // before children and gives the copies a repeatable seq order.
    std::sort(pairs.begin(), pairs.end(), [](auto& a, auto& b) { return a.first->InstanceId() < b.first->InstanceId(); });

    std::vector<std::pair<GameObject*, Component*>> newComponents;
    t_cloneRecorder = &recorded;
    for (auto& [dst, src] : pairs) {
        for (auto& c : src->components()) {
            if (dynamic_cast<Transform*>(c.get())) continue;
            // AddComponent leaves clone_ null for types that are not copy constructible.
            if (!c->clone_) {
                Log::Error("A component of \"" + src->name + "\" cannot be copied and was left out");
                continue;
            }
            Component* copy = c->clone_(*c);
            map[c.get()] = copy;
            newComponents.emplace_back(dst, copy);
        }
    }
    t_cloneRecorder = nullptr;
    for (RefBase* r : recorded) {
        // Waits until all copies exist, since a handle may point at a component copied later. A
        // handle to a child inside the original moves to the cloned child; one to an object
        // outside the tree is not in the map and keeps its target.
        auto it = map.find(r->Target());
        if (it != map.end()) r->Assign(it->second);
    }
    for (auto& [dst, copy] : newComponents) {
        copy->gameObject_ = dst;
        copy->state_ = ComponentState{};
        copy->state_.seq = g_nextSeq++;
        dst->components_.emplace_back(copy);
        // A copy hung under a template is part of that template: it waits for its own clone.
        if (!dst->isTemplate_) Engine::RegisterComponent(copy);
    }
    // Written directly rather than through SetActive, so no activation change is reported; the
    // copy ends up with the original's own flag.
    root->activeSelf_ = true;
    if (!original->activeSelf()) root->activeSelf_ = false;
    return root;
}


GameObject* GameObject::Find(const std::string& name) {
    GameObject* found = nullptr;
    Engine::ForEachObject([&](GameObject* go) {
        // The walk is not cut short here, so the check on found keeps the first match.
        if (!found && go->name == name && go->activeInHierarchy()) found = go;
    });
    return found;
}

}  // namespace rl
