/*
 * Steps the Bullet world and keeps it in agreement with the colliders, rigidbodies and transforms
 * of the game. Registering a component only creates a proxy and marks the structure dirty; shapes,
 * compounds and static objects are built at the next sync. A step pushes component state into
 * Bullet, simulates once, reads poses back, then compares this step's touching pairs with the last
 * step's to send enter, stay and exit callbacks. Transform version numbers tell moves made here
 * from moves made by game code, so whatever writes a transform here must record the new version.
 * Bullet's callbacks are plain functions and reach the world through g_impl.
 */
#include "platform/physics/physics_world.h"

#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "platform/core/app.h"
#include "platform/core/app_options.h"
#include "platform/core/assert.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/device/backends.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/bullet_allocator.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics_world_impl.h"
#include "platform/physics/sphere_collider.h"
#include "platform/physics/wheel_collider.h"

namespace rl {

using namespace detail;

namespace {

// Collision filter groups: static colliders never pair with each other in the broadphase.
constexpr int kGroupStatic = 1 << 6;
// Objects tied to a rigidbody join this group and accept everything; objects without one accept
// only this group, so two of those never form a pair.
constexpr int kGroupBody = 1 << 7;
constexpr int kMaskAll = -1;

// Contacts count as touching up to this separation (metres).
constexpr float kContactOffset = 0.01f;
// Smallest size given to a shape, so a zero scale or a flat box still yields a valid one.
constexpr float kMinDimension = 1e-4f;

// The first world constructed takes this slot and a later one does not replace it. g_impl is set
// and cleared together with it.
PhysicsWorld* g_current = nullptr;
PhysicsWorld::Impl* g_impl = nullptr;

// Mirrored (negative) scales count by their size, so the shape dimensions derived from them stay
// positive.
Vector3 AbsScale(const Transform* t) { return glm::abs(t->lossyScale()); }
float MaxComp(const Vector3& v) { return std::max(v.x, std::max(v.y, v.z)); }
// NaN, infinite, negative and tiny values all come out as kMinDimension, because a NaN fails the
// isfinite test and the others fail one of the two conditions.
float Safe(float v) { return std::isfinite(v) && v > kMinDimension ? v : kMinDimension; }

// Scale enters only through TransformPoint, which moves the centre; the returned transform has
// position and rotation alone. The size part of the scale is baked into the shape by BuildShape.
// Mesh and wheel colliders have no centre here and use the transform's origin.
btTransform ColliderWorldPose(const Collider* c) {
    const Transform* t = c->transform();
    Vector3 center(0.0f);
    switch (c->kind()) {
        case ColliderKind::Box: center = static_cast<const BoxCollider*>(c)->center; break;
        case ColliderKind::Sphere: center = static_cast<const SphereCollider*>(c)->center; break;
        case ColliderKind::Capsule: center = static_cast<const CapsuleCollider*>(c)->center; break;
        default: break;
    }
    return ToBt(t->TransformPoint(center), t->rotation());
}

// Gathers what a collider's shape is derived from, so comparing two keys tells whether the shape
// must be built again. Position and rotation are left out on purpose: moving a collider must not
// cost a rebuild. For a mesh, the topology and vertex versions make an edit of the same mesh
// object count as a change.
ShapeKey KeyFor(const Collider* c) {
    ShapeKey k;
    Vector3 s = AbsScale(c->transform());
    switch (c->kind()) {
        case ColliderKind::Box: k.a = static_cast<const BoxCollider*>(c)->size; k.b = s; break;
        case ColliderKind::Sphere: k.a = Vector3(static_cast<const SphereCollider*>(c)->radius); k.b = s; break;
        case ColliderKind::Capsule: {
            auto* cc = static_cast<const CapsuleCollider*>(c);
            k.a = Vector3(cc->radius, cc->height, 0.0f);
            k.b = s;
            k.dir = cc->direction;
            break;
        }
        case ColliderKind::Mesh: {
            auto* mc = static_cast<const MeshCollider*>(c);
            k.b = s;
            if (mc->sharedMesh) {
                k.mesh = mc->sharedMesh.get();
                k.topology = mc->sharedMesh->topologyVersion();
                k.vertices = mc->sharedMesh->vertexVersion();
            }
            break;
        }
        case ColliderKind::Wheel: break;
    }
    return k;
}

// Bullet calls this for each overlapping broadphase pair. Returning early skips the narrowphase,
// so no contacts are produced for pairs the layer, ignore and trigger rules exclude.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (g_impl && !g_impl->NeedsNarrowphase(a, b)) {
        // Rules may have changed while the pair was touching: drop what it remembered.
        if (pair.m_algorithm) {
            // The scratch array keeps its capacity between calls, so clearing old contacts does
            // not normally allocate.
            g_impl->manifoldScratch.resize(0);
            pair.m_algorithm->getAllContactManifolds(g_impl->manifoldScratch);
            for (int i = 0; i < g_impl->manifoldScratch.size(); ++i) g_impl->manifoldScratch[i]->clearManifold();
        }
        return;
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// Returns null when there is no world, no collider behind the object, or no material on it; the
// combine functions are handed that null as it is.
const PhysicMaterial* MaterialOf(const btCollisionObject* o, int index) {
    if (!g_impl) return nullptr;
    ColliderProxy* p = g_impl->ColliderFor(o, index);
    return p ? p->collider->sharedMaterial.get() : nullptr;
}

// Reached only for objects flagged CF_CUSTOM_MATERIAL_CALLBACK, which AddBody and Attach both set.
// It corrects the normal on mesh edges first and then replaces Bullet's own friction and
// restitution with the values combined from the two materials.
bool OnContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int part0, int index0,
                    const btCollisionObjectWrapper* w1, int part1, int index1) {
    // A body sliding over a triangle mesh must not catch on the edges inside a flat surface.
    auto adjust = [&cp](const btCollisionObjectWrapper* mesh, const btCollisionObjectWrapper* other, int part, int index) {
        // A refitted mesh works out a triangle's edge angles when a contact first needs them.
        const btCollisionShape* whole = mesh->getCollisionObject()->getCollisionShape();
        // The wrapper's shape is a single triangle during the callback, so the whole mesh has to
        // be read from the collision object. Edge data must be ready before
        // btAdjustInternalEdgeContacts uses it.
        if (whole->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE)
            if (auto* m = static_cast<MeshShape*>(whole->getUserPointer())) m->PrepareEdges(index);
        btAdjustInternalEdgeContacts(cp, mesh, other, part, index);
    };
    if (w0->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE) adjust(w0, w1, part0, index0);
    else if (w1->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE) adjust(w1, w0, part1, index1);
    const PhysicMaterial* m0 = MaterialOf(w0->getCollisionObject(), index0);
    const PhysicMaterial* m1 = MaterialOf(w1->getCollisionObject(), index1);
    cp.m_combinedFriction = PhysicMaterial::CombinedFriction(m0, m1);
    cp.m_combinedRestitution = PhysicMaterial::CombinedBounciness(m0, m1);
    return true;
}

// A rigidbody's drag slows it by 1 / (1 + dt * drag) each step; the solver wants that as the
// fraction of velocity lost per second.
float StepDamping(float drag, float dt) {
    // The negated test also catches a NaN drag, which then counts as no drag.
    if (!(drag > 0.0f)) return 0.0f;
    float perStep = 1.0f / (1.0f + dt * drag);
    // Bullet multiplies velocity by (1 - damping)^dt, so the per-step factor is raised to 1 / dt
    // to cancel that. With drag 1 and dt 0.02 the step factor is 1 / 1.02 = 0.9804; to the 50th
    // power it is about 0.371, giving a damping of about 0.629, and 0.371^0.02 is 0.9804 again.
    return std::clamp(1.0f - std::pow(perStep, 1.0f / dt), 0.0f, 1.0f);
}

// Walks by index and reads the size again on each pass, because a callback may add components and
// move the list. It stops as soon as a callback deactivates the object, so the remaining
// components hear nothing.
template <class F>
void ForEachComponent(GameObject* go, F&& fn) {
    if (!go || !go->activeInHierarchy()) return;
    auto& comps = go->components();
    for (size_t i = 0; i < comps.size(); ++i) {
        Component* c = comps[i].get();
        // Disabled behaviours hear about contacts too, so they can switch themselves back on.
        if (c->state().awoken && !c->state().destroyPending) fn(c);
        if (!go->activeInHierarchy()) return;
    }
}

// Owns the world that PhysicsWorld::Get makes on demand; it stays empty when the world came from
// CreatePhysics first.
std::unique_ptr<PhysicsWorld> g_lazyWorld;

std::unique_ptr<EngineModule> CreatePhysics(const AppOptions&, std::string&) {
    // Get may have been called before the backends were created. A second world would not become
    // current, so none is made.
    if (g_current) return nullptr;  // something made one already
    return std::make_unique<PhysicsWorld>();
}

}  // namespace

RL_REGISTER_BACKEND(20, "physics", CreatePhysics);

namespace detail {
// Built on first use and independent of any world, so settings can be changed before a world
// exists and survive its end.
Settings& GetSettings() {
    static Settings s;
    return s;
}
}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Impl: construction

PhysicsWorld::Impl::Impl() {
    // Bullet's memory goes through our operator new (so the allocation counter sees it) and
    // its small blocks are recycled.
    BulletAllocator::Install();
    // Bullet's default pools hold 4096 contact manifolds and 4096 collision algorithms, 5 MB
    // written through at once (the menu included). A run has fewer than 40 overlapping pairs
    // and 10 manifolds at a time; past the pools Bullet falls back to BulletAllocator.
    btDefaultCollisionConstructionInfo poolSizes;
    poolSizes.m_defaultMaxPersistentManifoldPoolSize = 512;
    poolSizes.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    config = std::make_unique<btDefaultCollisionConfiguration>(poolSizes);
    dispatcher = std::make_unique<PresizedDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    // Everything on the road moves every step, some 300 colliders. Rather than search its tree
    // for each one's new neighbours as it moves, Bullet finds them all in one pass over the tree
    // before the step's contacts: the same pairs (in another order) for a quarter of the cost.
    broadphase->m_deferedcollide = true;
    solver = std::make_unique<PresizedSolver>();
    world = std::make_unique<SyncedWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    // Later changes of the setting are picked up at the start of each Step. Bodies opt out of
    // world gravity and get their own in SyncBodySettings.
    world->setGravity(ToBt(GetSettings().gravity));
    dispatcher->setNearCallback(&NearCallback);
    // This is one global in Bullet, not a member of the world, which is why the destructor clears
    // it only if it still points at this function.
    gContactAddedCallback = &OnContactAdded;
    queryObject = std::make_unique<btCollisionObject>();
    queryBox = std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
    querySphere = std::make_unique<btSphereShape>(0.5f);
    // Room for 256 pairs and events up front, so ordinary steps do not grow these lists.
    current.reserve(256);
    previous.reserve(256);
    events.reserve(256);
    manifoldScratch.reserve(16);
    ignoredPairs.reserve(64);
}

// World objects are removed before their shapes are deleted, since Bullet still reads the shape
// while removing. Both proxy lists go last, after the components' pointers to them were cleared.
PhysicsWorld::Impl::~Impl() {
    // Leave every component with no handle into a world that is going away.
    for (auto& p : colliders) {
        if (p->object) {
            world->removeCollisionObject(p->object);
            delete p->object;
            p->object = nullptr;
        }
        // A mesh collider's Bullet shape belongs to its MeshShape, which other colliders may
        // share; the other shapes belong to the proxy alone.
        if (!p->mesh) delete p->shape;
        p->shape = nullptr;
        p->collider->proxy_.p = nullptr;
    }
    for (auto& b : bodies) {
        if (b->inWorld) world->removeRigidBody(b->body.get());
        b->rb->proxy_.p = nullptr;
    }
    colliders.clear();
    bodies.clear();
    if (gContactAddedCallback == &OnContactAdded) gContactAddedCallback = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Impl: structure

BodyProxy* PhysicsWorld::Impl::FindBody(const Collider* c) const {
    // The search starts at the collider's own object, so a rigidbody beside it wins over one
    // further up. A Rigidbody that is not registered here is passed over and the walk goes on to
    // its parents.
    for (const Transform* t = c->transform(); t; t = t->parent()) {
        if (Rigidbody* rb = t->gameObject()->GetComponent<Rigidbody>())
            if (rb->proxy_.p) return rb->proxy_.p;
    }
    return nullptr;
}

// Only records the collider; its shape and Bullet object are made by ResolveStructure. Registering
// twice does nothing, and the proxy's index must equal its place in the list for RemoveCollider to
// find it.
void PhysicsWorld::Impl::AddCollider(Collider* c) {
    if (c->proxy_.p) return;
    auto p = std::make_unique<ColliderProxy>();
    p->collider = c;
    p->index = colliders.size();
    c->proxy_.p = p.get();
    if (c->kind() == ColliderKind::Wheel) wheels.push_back(p.get());
    colliders.push_back(std::move(p));
    structureDirty = true;
}

// Removes a collider from the last step's pairs, so no exit event is made for it later. Outside
// delivery the emptied entries are erased at once; during delivery Deliver erases them at the end.
void PhysicsWorld::Impl::ForgetPairs(const ColliderProxy* p) {
    // While contacts are being delivered the events index into `previous`: leave holes instead.
    for (auto& pc : previous)
        if (pc.a == p || pc.b == p) pc.a = pc.b = nullptr;
    if (!delivering) std::erase_if(previous, [](const PairContact& pc) { return pc.a == nullptr; });
}

// The Bullet object goes before the shape it points to, and the remembered pairs go before the
// proxy they point to. The proxy itself dies with the last pop_back.
void PhysicsWorld::Impl::RemoveCollider(Collider* c) {
    ColliderProxy* p = c->proxy_.p;
    if (!p) return;  // not registered with this world: nothing to undo
    Detach(p);
    ForgetPairs(p);
    if (!p->mesh) delete p->shape;
    p->shape = nullptr;
    std::erase(wheels, p);
    c->proxy_.p = nullptr;
    size_t i = p->index;
    RL_ASSERT(i < colliders.size() && colliders[i].get() == p, "a collider proxy's index is its place in the list");
    // The last proxy fills the gap, so removal does not shift the list. Removing index 2 of 5
    // moves proxy 4 to place 2 and rewrites its index to 2. List order is therefore not
    // registration order.
    if (i + 1 != colliders.size()) {
        std::swap(colliders[i], colliders.back());
        colliders[i]->index = i;
    }
    colliders.pop_back();
}

// Creates the Bullet body with an empty compound at the transform's pose and puts it in the world.
// Colliders under it are attached at the next structure pass, which is why structureDirty is set
// at the end.
void PhysicsWorld::Impl::AddBody(Rigidbody* rb) {
    if (rb->proxy_.p) return;
    auto b = std::make_unique<BodyProxy>();
    b->rb = rb;
    b->index = bodies.size();
    b->compound = std::make_unique<btCompoundShape>(true, 4);
    Transform* t = rb->transform();
    btTransform pose = ToBt(t->position(), t->rotation());
    // Mass has a floor, because zero would make the body static for Bullet. The inertia of (1, 1,
    // 1) is a placeholder until SyncMassProps computes one from the compound.
    btRigidBody::btRigidBodyConstructionInfo ci(std::max(rb->mass, 1e-7f), nullptr, b->compound.get(), btVector3(1, 1, 1));
    ci.m_startWorldTransform = pose;
    b->body = std::make_unique<btRigidBody>(ci);
    b->body->setUserPointer(b.get());
    b->body->setUserIndex(kUserBody);
    b->body->setCollisionFlags(b->body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    // Without this flag, adding the body or setting the world's gravity would overwrite the
    // per-body gravity that honours useGravity.
    b->body->setFlags(b->body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b->body->setSleepingThresholds(0.1f, 0.1f);
    // Both poses start equal, so interpolation before the first step has nothing to blend.
    b->currPose = b->prevPose = pose;
    b->kinematic = rb->isKinematic;
    rb->position_ = t->position();
    rb->rotation_ = t->rotation();
    rb->force_ = rb->torque_ = rb->angularAcceleration_ = Vector3(0.0f);
    rb->poseDirty_ = false;
    rb->proxy_.p = b.get();
    b->tfVersion = t->version();
    BodyProxy* raw = b.get();
    bodies.push_back(std::move(b));
    AddBodyToWorld(raw);
    structureDirty = true;
}

// Detaches the colliders while the body still exists, since Detach edits its child list, then
// removes the body and fills its place with the last one as RemoveCollider does. The colliders
// stay registered and find a new owner at the next structure pass.
void PhysicsWorld::Impl::RemoveBody(Rigidbody* rb) {
    BodyProxy* b = rb->proxy_.p;
    if (!b) return;  // not registered with this world: nothing to undo
    // Its colliders go back to being static (or join a body further up) at the next sync.
    // Detach takes each one out of the list; walked from the back, nothing is copied (a
    // pooled traffic car leaves the road in a steady-state frame).
    for (size_t i = b->children.size(); i-- > 0;)
        if (i < b->children.size()) Detach(b->children[i]);
    // Triggers, meshes and wheels point at the body without being in its child list, so they need
    // a pass over all colliders.
    for (auto& p : colliders)
        if (p->body == b) Detach(p.get());
    RemoveBodyFromWorld(b);
    rb->proxy_.p = nullptr;
    rb->sleeping_ = false;
    size_t i = b->index;
    RL_ASSERT(i < bodies.size() && bodies[i].get() == b, "a body proxy's index is its place in the list");
    if (i + 1 != bodies.size()) {
        std::swap(bodies[i], bodies.back());
        bodies[i]->index = i;
    }
    bodies.pop_back();
    structureDirty = true;
}

// Sets the kinematic or dynamic state before the body is added, because Bullet sorts bodies by
// these flags when it takes them in. A body already in the world must be taken out first, as
// SyncKinematicFlag does.
void PhysicsWorld::Impl::AddBodyToWorld(BodyProxy* b) {
    btRigidBody* body = b->body.get();
    int flags = body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (b->kinematic) {
        body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        // Bullet treats zero mass as immovable, so contacts cannot push a kinematic body.
        body->setMassProps(0.0f, btVector3(0, 0, 0));
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
        // A sleeping object's bounds are not refreshed in updateAabbs, so a body moved by code
        // must never fall asleep.
        body->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        body->setCollisionFlags(flags);
        // No valid mass equals -1, since SyncMassProps never goes below 1e-7, so the comparison
        // there is sure to fail.
        b->mass = -1.0f;  // mass properties are set at the next sync
        body->forceActivationState(ACTIVE_TAG);
        body->activate(true);
    }
    world->addRigidBody(body, kGroupBody, kMaskAll);
    b->inWorld = true;
}

void PhysicsWorld::Impl::RemoveBodyFromWorld(BodyProxy* b) {
    if (!b->inWorld) return;
    world->removeRigidBody(b->body.get());
    b->inWorld = false;
}

// Undoes Attach whichever way the collider was attached: it leaves the child list, and an object
// of its own is removed and deleted. The shape is kept, so a following Attach can use it again.
// The compound is only marked here and rebuilt later.
void PhysicsWorld::Impl::Detach(ColliderProxy* p) {
    if (p->childIndex >= 0 && p->body) {
        std::erase(p->body->children, p);
        p->body->childrenDirty = true;
    }
    p->childIndex = -1;
    if (p->object) {
        world->removeCollisionObject(p->object);
        delete p->object;
        p->object = nullptr;
    }
    p->body = nullptr;
}

// Links a collider to its body, if any, in one of three ways. Wheels and colliders without a valid
// shape get only the link; solid primitives on a body become children of its compound; everything
// else gets a collision object of its own. Call Detach first, because earlier links are not undone
// here.
void PhysicsWorld::Impl::Attach(ColliderProxy* p, BodyProxy* b) {
    p->body = b;
    p->parent = p->collider->transform()->parent();
    p->trigger = p->collider->isTrigger;
    if (p->collider->kind() == ColliderKind::Wheel || !p->valid) return;
    // Contact response is a flag of a whole collision object, so a trigger cannot sit in a solid
    // compound. Meshes stay out because Bullet does not support triangle meshes as moving dynamic
    // shapes.
    bool compoundChild = b && !p->trigger && p->collider->kind() != ColliderKind::Mesh;
    if (compoundChild) {
        p->childIndex = static_cast<int>(b->children.size());
        b->children.push_back(p);
        b->childrenDirty = true;
        return;
    }
    // The warned flag limits this to one message per collider, however often it is attached again.
    if (b && !p->trigger && !p->warned && !b->rb->isKinematic) {
        p->warned = true;
        Log::Warning("MeshCollider on a dynamic Rigidbody only follows the body; it does not move it");
    }
    auto* o = new btCollisionObject();
    o->setCollisionShape(p->shape);
    o->setUserPointer(p);
    o->setUserIndex(kUserCollider);
    int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    // On a body the object is moved by code along with its transform, hence kinematic; without a
    // body it is static.
    flags |= b ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (p->trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o->setCollisionFlags(flags);
    // Kept awake for the same reason as a kinematic body: its bounds must follow it.
    if (b) o->forceActivationState(DISABLE_DEACTIVATION);
    btTransform pose = ColliderWorldPose(p->collider);
    o->setWorldTransform(pose);
    o->setInterpolationWorldTransform(pose);
    p->object = o;
    // Recording the version here means PushColliderPoses does not count a newly attached object as
    // moved.
    p->tfVersion = p->collider->transform()->version();
    // Static objects accept only the body group. That loses no trigger events, since PairAllowed
    // wants a body on at least one side of a trigger pair too.
    world->addCollisionObject(o, b ? kGroupBody : kGroupStatic, b ? kMaskAll : kGroupBody);
}

// Builds the shape for the collider's current size and returns whether there is a usable one.
// Wheels never have one. The key is stored even on failure, so it describes the last attempt.
bool PhysicsWorld::Impl::BuildShape(ColliderProxy* p) {
    Collider* c = p->collider;
    ShapeKey k = KeyFor(c);
    Vector3 s = k.b;
    btCollisionShape* shape = nullptr;
    switch (c->kind()) {
        case ColliderKind::Box: {
            // Bullet wants half extents: size (2, 1, 1) at scale (1, 3, 1) gives (1, 1.5, 0.5).
            Vector3 h = glm::abs(k.a * s) * 0.5f;
            shape = new btBoxShape(btVector3(Safe(h.x), Safe(h.y), Safe(h.z)));
            break;
        }
        // A sphere cannot be stretched, so the largest axis decides: radius 0.5 at scale (1, 2, 3)
        // becomes 1.5.
        case ColliderKind::Sphere: shape = new btSphereShape(Safe(std::fabs(k.a.x) * MaxComp(s))); break;
        case ColliderKind::Capsule: {
            int dir = std::clamp(k.dir, 0, 2);
            float along = s[dir];
            // The two axes other than dir, wrapping round with modulo 3. For dir 1 they are 2 and
            // 0, and the larger scale widens the capsule.
            float across = std::max(s[(dir + 1) % 3], s[(dir + 2) % 3]);
            float r = Safe(std::fabs(k.a.x) * across);
            // Bullet's capsule height leaves out the round caps, while the collider's height
            // includes them. Height 2, radius 0.5, direction 1 and scale (2, 3, 1) give r = 1 and
            // h = 6 - 2 = 4. A capsule shorter than its diameter gets 0 and becomes a sphere.
            float h = std::max(0.0f, std::fabs(k.a.y) * along - 2.0f * r);
            if (dir == 0) shape = new btCapsuleShapeX(r, h);
            else if (dir == 2) shape = new btCapsuleShapeZ(r, h);
            else shape = new btCapsuleShape(r, h);
            break;
        }
        case ColliderKind::Mesh: {
            auto* mc = static_cast<MeshCollider*>(c);
            p->key = k;
            // The assignment lets go of the previous MeshShape, and the return skips the delete
            // below because the MeshShape owns its Bullet shape.
            p->mesh = MeshShapeFor(mc->sharedMesh, s);
            p->shape = p->mesh ? p->mesh->shape() : nullptr;
            return p->shape != nullptr;
        }
        case ColliderKind::Wheel: p->key = k; return false;
    }
    // The new shape was allocated while the old one still existed, so their addresses differ.
    // RefreshColliderShapes relies on that when it compares pointers to detect a replaced shape.
    if (!p->mesh) delete p->shape;
    p->mesh.reset();
    p->shape = shape;
    p->key = k;
    return shape != nullptr;
}

// Colliders with the same mesh and scale share one shape. The list holds a reference of its own,
// so a use count of 1 means that no collider uses the shape.
std::shared_ptr<MeshShape> PhysicsWorld::Impl::MeshShapeFor(const std::shared_ptr<Mesh>& mesh, const Vector3& scale) {
    if (!mesh) return nullptr;
    // Shapes nobody holds whose mesh is gone or has other triangles now are of no further use.
    std::erase_if(meshShapes, [](const std::shared_ptr<MeshShape>& m) { return m.use_count() == 1 && m->Stale(); });
    for (const std::shared_ptr<MeshShape>& m : meshShapes)
        if (m->Fits(mesh.get(), scale)) {
            // Brings a shape that still fits up to date in place, so its colliders keep the same
            // shape.
            m->Update();
            return m;
        }
    std::shared_ptr<MeshShape> m = MeshShape::Build(mesh, scale);
    // A failed build is not remembered; a later call tries again.
    if (m) meshShapes.push_back(m);
    return m;
}

// Empties the body's compound from the back and fills it from the child list, with each child's
// pose relative to the body. Afterwards a child's index in the compound equals its place in the
// list, which ColliderFor and SyncChildPoses depend on.
void PhysicsWorld::Impl::RebuildCompound(BodyProxy* b) {
    btCompoundShape* cs = b->compound.get();
    while (cs->getNumChildShapes() > 0) cs->removeChildShapeByIndex(cs->getNumChildShapes() - 1);
    Transform* t = b->rb->transform();
    // Body space has no scale: scaled centres and sizes are already in the children's poses and
    // shapes.
    btTransform inv = ToBt(t->position(), t->rotation()).inverse();
    for (size_t i = 0; i < b->children.size(); ++i) {
        ColliderProxy* c = b->children[i];
        c->childIndex = static_cast<int>(i);
        c->local = inv * ColliderWorldPose(c->collider);
        c->tfVersion = c->collider->transform()->version();
        cs->addChildShape(c->local, c->shape);
    }
    cs->recalculateLocalAabb();
    b->childrenDirty = false;
    b->mass = -1.0f;  // inertia follows the new shape
    if (b->inWorld) {
        // Cached collision algorithms were made for the old set of children, so they are thrown
        // away and Bullet creates new ones for the pairs.
        broadphase->getOverlappingPairCache()->cleanProxyFromPairs(b->body->getBroadphaseHandle(), dispatcher.get());
        world->updateSingleAabb(b->body.get());
    }
}

// Compares how each collider is attached with how it should be, and attaches it again only on a
// difference. Colliders come first because they mark compounds dirty, then the compounds are
// rebuilt, and wheels are counted last, when their bodies are settled.
void PhysicsWorld::Impl::ResolveStructure() {
    structureDirty = false;
    for (auto& up : colliders) {
        ColliderProxy* p = up.get();
        Collider* c = p->collider;
        // Shape first: whether it can have an object at all.
        if (!p->valid || !(p->key == KeyFor(c))) {
            // Taken out of the world first, because building a new shape deletes the old one.
            Detach(p);
            p->valid = BuildShape(p);
        }
        BodyProxy* want = FindBody(c);
        // The same conditions as compoundChild in Attach; if the two differed, the collider would
        // be detached and attached again on each pass.
        bool wantChild = want && !c->isTrigger && c->kind() != ColliderKind::Mesh && c->kind() != ColliderKind::Wheel;
        bool isChild = p->childIndex >= 0;
        bool hasObject = p->object != nullptr;
        bool wantObject = p->valid && c->kind() != ColliderKind::Wheel && !wantChild;
        // Reattaches when the body, the way of attachment, the presence of an object or the
        // trigger flag no longer matches. A collider that matches keeps its object and its
        // contacts.
        if (p->body != want || wantChild != isChild || (wantObject != hasObject) || p->trigger != c->isTrigger) {
            Detach(p);
            Attach(p, want);
        }
        // RefreshColliderShapes compares against this to notice the next change of parent.
        p->parent = c->transform()->parent();
    }
    for (auto& b : bodies) {
        b->wheelCount = 0;
        if (b->childrenDirty) RebuildCompound(b.get());
    }
    for (ColliderProxy* w : wheels)
        if (w->body) ++w->body->wheelCount;
}

void PhysicsWorld::Impl::EnsureStructure() {
    if (structureDirty) ResolveStructure();
}

// ---------------------------------------------------------------------------------------------
// Impl: rules

ColliderProxy* PhysicsWorld::Impl::ColliderFor(const btCollisionObject* o, int childIndex) const {
    if (!o) return nullptr;
    // A collider with its own object is found directly; the child index matters only for bodies.
    if (o->getUserIndex() == kUserCollider) return static_cast<ColliderProxy*>(o->getUserPointer());
    if (o->getUserIndex() == kUserBody) {
        auto* b = static_cast<BodyProxy*>(o->getUserPointer());
        if (b->children.empty()) return nullptr;
        // An index outside the list, such as the -1 some callers pass, falls back to the first
        // child, so a body with children always names a collider.
        if (childIndex < 0 || size_t(childIndex) >= b->children.size()) childIndex = 0;
        return b->children[size_t(childIndex)];
    }
    return nullptr;
}

// Decides whether two colliders may touch at all. The broadphase callback asks it through
// NeedsNarrowphase, and GatherContactPairs asks again for each contact point.
bool PhysicsWorld::Impl::PairAllowed(const ColliderProxy* a, const ColliderProxy* b) const {
    if (!a || !b || a == b) return false;
    if (a->body && a->body == b->body) return false;
    int la = a->collider->gameObject()->layer & 31, lb = b->collider->gameObject()->layer & 31;
    // Masking with 31 keeps the shift inside the 32-bit row. Only the row of a's layer is read, so
    // the matrix must hold the bit in both rows for the answer not to depend on argument order.
    if (GetSettings().ignoreLayers[la] & (1u << lb)) return false;
    if (!ignoredPairs.empty()) {
        uint64_t ia = a->collider->InstanceId(), ib = b->collider->InstanceId();
        // Keys are stored with the smaller id first, so an ignored pair is found whichever way
        // round it is asked for.
        if (ignoredPairs.count(PairKey{std::min(ia, ib), std::max(ia, ib)})) return false;
    }
    // A trigger needs a body on either side, and a kinematic one will do; solid contact needs a
    // body that is not kinematic. So a kinematic body meets a static trigger but not a static
    // wall.
    if (a->trigger || b->trigger) return a->body || b->body;
    return (a->body && !a->body->kinematic) || (b->body && !b->body->kinematic);
}

// One allowed pair among the colliders of both objects is enough to run the narrowphase. The cost
// is the product of the two child counts at worst.
bool PhysicsWorld::Impl::NeedsNarrowphase(const btCollisionObject* a, const btCollisionObject* b) const {
    // Presents either kind of object as an array of proxies. For a lone collider the array is the
    // caller's own variable, which has to outlive the lambda; hence sa and sb outside it.
    auto each = [](const btCollisionObject* o, ColliderProxy* const*& begin, size_t& n, ColliderProxy*& single) {
        if (o->getUserIndex() == kUserCollider) {
            single = static_cast<ColliderProxy*>(o->getUserPointer());
            begin = &single;
            n = 1;
        } else if (o->getUserIndex() == kUserBody) {
            auto* bp = static_cast<BodyProxy*>(o->getUserPointer());
            begin = bp->children.data();
            n = bp->children.size();
        } else {
            begin = nullptr;
            n = 0;
        }
    };
    ColliderProxy *sa = nullptr, *sb = nullptr;
    ColliderProxy* const* pa;
    ColliderProxy* const* pb;
    size_t na, nb;
    each(a, pa, na, sa);
    each(b, pb, nb, sb);
    for (size_t i = 0; i < na; ++i)
        for (size_t j = 0; j < nb; ++j)
            if (PairAllowed(pa[i], pb[j])) return true;
    return false;
}

// Applies a query's rules to one collider: not on the excluded body, not a trigger unless asked
// for, and on a layer in the mask. A null proxy is refused.
bool PhysicsWorld::Impl::AcceptCollider(const ColliderProxy* p, const QueryFilter& f) const {
    if (!p) return false;
    if (f.exclude && p->body == f.exclude) return false;
    if (p->trigger && !f.hitTriggers) return false;
    int layer = p->collider->gameObject()->layer & 31;
    return (f.mask & static_cast<int>(1u << layer)) != 0;
}

bool PhysicsWorld::Impl::AcceptStandalone(const btCollisionObject* o, const QueryFilter& f) const {
    if (!o) return false;
    if (o->getUserIndex() == kUserCollider) return AcceptCollider(static_cast<ColliderProxy*>(o->getUserPointer()), f);
    if (o->getUserIndex() == kUserBody) {
        auto* b = static_cast<BodyProxy*>(o->getUserPointer());
        // A body's children may be on different layers, so the mask is not tested here; only the
        // excluded body and bodies without colliders are turned away.
        return b != f.exclude && !b->children.empty();
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Impl: stepping

void PhysicsWorld::Impl::SyncColliders(bool teleportOnly) {
    // The order matters: refreshing can find structure changes, resolving creates the objects, and
    // pushing poses needs those objects to exist.
    RefreshColliderShapes(teleportOnly);
    if (structureDirty) ResolveStructure();
    PushColliderPoses();
}

void PhysicsWorld::Impl::RefreshColliderShapes(bool teleportOnly) {
    // Notes structure changes (a new parent, a trigger flag) and rebuilds shapes whose size
    // or mesh changed; a teleport-only sync leaves shapes for the next step.
    for (auto& up : colliders) {
        ColliderProxy* p = up.get();
        Collider* c = p->collider;
        Transform* t = c->transform();
        // Valid for one sync only: PushColliderPoses sets it again and WakeBodiesOnMovedColliders
        // reads it later in the same step.
        p->moved = false;
        if (t->parent() != p->parent || p->trigger != c->isTrigger) structureDirty = true;
        if (c->kind() == ColliderKind::Wheel) continue;
        if (teleportOnly) continue;
        ShapeKey key = KeyFor(c);
        if (p->key == key) continue;
        if (!p->valid) {
            // An invalid collider has no Bullet object to update, so the structure pass has to
            // build and attach it.
            structureDirty = true;  // it may be buildable now (a mesh was given)
            continue;
        }
        {
            // Kept for comparison: a shared mesh shape that was updated in place comes back with
            // the same pointer and needs only new bounds.
            btCollisionShape* old = p->shape;
            p->valid = BuildShape(p);
            if (!p->valid || p->shape != old) {
                if (p->childIndex >= 0 && p->body) p->body->childrenDirty = true;
                if (p->object) {
                    if (!p->valid) structureDirty = true;
                    else {
                        // Algorithms cached for this object's pairs were made for the old shape
                        // and must not be used with the new one.
                        broadphase->getOverlappingPairCache()->cleanProxyFromPairs(p->object->getBroadphaseHandle(), dispatcher.get());
                        p->object->setCollisionShape(p->shape);
                    }
                }
            }
            // All bits set is a mark that is not expected as a transform version, so
            // PushColliderPoses will refresh this collider even though it did not move.
            if (p->valid) p->tfVersion = ~0ull;  // bounds changed: refresh below
        }
    }
}

void PhysicsWorld::Impl::PushColliderPoses() {
    // Colliders with an object of their own (static, trigger, mesh on a body) follow their
    // transform when it changed.
    for (auto& up : colliders) {
        ColliderProxy* p = up.get();
        // Compound children have no object of their own; their poses are handled by
        // SyncChildPoses.
        if (!p->object) continue;
        Transform* t = p->collider->transform();
        if (t->version() == p->tfVersion) continue;
        btTransform pose = ColliderWorldPose(p->collider);
        p->object->setWorldTransform(pose);
        p->object->setInterpolationWorldTransform(pose);
        // Static colliders move without velocity, so they drag nothing along.
        p->object->setInterpolationLinearVelocity(btVector3(0, 0, 0));
        p->object->setInterpolationAngularVelocity(btVector3(0, 0, 0));
        world->updateSingleAabb(p->object);
        // Tells SyncedWorld::updateAabbs that the bounds are already right for this step. The
        // object is stored as well, because a collider attached again would have a new one under
        // the same proxy.
        p->boxStep = world->step;
        p->boxObject = p->object;
        p->tfVersion = t->version();
        p->moved = true;
    }
}

// Each body is brought up to date in the order the step relies on: its kinematic flag, the
// pose the step left (undoing an in-between pose drawn for rendering), its children, a pose
// set by code, then what it will be stepped with. A teleport-only sync stops after the pose.
void PhysicsWorld::Impl::SyncBodies(float dt, bool teleportOnly) {
    const Settings& set = GetSettings();
    for (auto& up : bodies) {
        BodyProxy* b = up.get();
        RL_ASSERT(b->rb && b->body && b->compound, "a body proxy always has its rigidbody, body and compound");
        if (!teleportOnly) SyncKinematicFlag(b);
        RestoreStepPose(b);
        SyncChildPoses(b);
        btTransform pose = ApplyTeleport(b);
        if (teleportOnly) continue;

        if (b->kinematic) {
            // A kinematic body takes no forces, mass or damping, so the rest of the loop does not
            // apply to it.
            PushKinematicMove(b, pose, dt);
            continue;
        }
        ApplyMoveTarget(b);
        // Must come before PushVelocitiesAndForces, which uses the body's inertia to turn angular
        // acceleration into torque.
        SyncMassProps(b);
        SyncBodySettings(b, dt, set);
        PushVelocitiesAndForces(b);
    }
}

// Bullet files a body by its flags when it is added, so a change of kind means taking it out and
// adding it again. On turning kinematic the old velocity is dropped; on turning dynamic the
// rigidbody's current velocity is kept.
void PhysicsWorld::Impl::SyncKinematicFlag(BodyProxy* b) {
    Rigidbody* rb = b->rb;
    if (rb->isKinematic == b->kinematic) return;
    RemoveBodyFromWorld(b);
    b->kinematic = rb->isKinematic;
    AddBodyToWorld(b);
    if (b->kinematic) rb->velocity_ = rb->angularVelocity_ = Vector3(0.0f);
}

void PhysicsWorld::Impl::RestoreStepPose(BodyProxy* b) {
    // An in-between pose written for rendering goes back to the step's pose first.
    Transform* t = b->rb->transform();
    // An unchanged version means the last write was the in-between pose made here. If code moved
    // the transform since, that move stands and ApplyTeleport picks it up.
    if (b->interpolated && t->version() == b->tfVersion) {
        t->SetPositionAndRotation(FromBt(b->currPose.getOrigin()), FromBt(b->currPose.getRotation()));
        b->tfVersion = t->version();
        // Moving the body's transform changes its children's versions too. Recording them keeps
        // SyncChildPoses from taking this for movement within the body.
        for (ColliderProxy* c : b->children) c->tfVersion = c->collider->transform()->version();
    }
    b->interpolated = false;
}

void PhysicsWorld::Impl::SyncChildPoses(BodyProxy* b) {
    if (b->childrenDirty) {
        RebuildCompound(b);
        return;
    }
    // Children that moved within the body (not with it).
    Transform* t = b->rb->transform();
    btTransform inv;
    bool invReady = false;
    bool changed = false;
    for (ColliderProxy* c : b->children) {
        uint64_t v = c->collider->transform()->version();
        // A new version only says that the child or something above it moved. Whether it moved
        // relative to the body is decided by the comparison of local poses below.
        if (v == c->tfVersion) continue;
        c->tfVersion = v;
        // The inverse is worked out at most once, and only if some child has a new version.
        if (!invReady) {
            inv = ToBt(t->position(), t->rotation()).inverse();
            invReady = true;
        }
        btTransform local = inv * ColliderWorldPose(c->collider);
        // The tolerance is 1e-5 metres, squared. The rotation test takes the absolute dot product
        // because q and -q are the same rotation; a child carried along with its body differs only
        // by rounding and is left alone.
        if ((local.getOrigin() - c->local.getOrigin()).length2() > 1e-10f ||
            std::fabs(std::fabs(local.getRotation().dot(c->local.getRotation())) - 1.0f) > 1e-6f) {
            RL_ASSERT(c->childIndex >= 0 && c->childIndex < b->compound->getNumChildShapes(),
                      "a clean compound holds every child at its index");
            c->local = local;
            // The false postpones the compound's bounds, which are then recalculated once after
            // the loop instead of for each child.
            b->compound->updateChildTransform(c->childIndex, local, false);
            changed = true;
        }
    }
    if (changed) {
        b->compound->recalculateLocalAabb();
        // The child's new place changes the inertia, so SyncMassProps has to run its calculation
        // again.
        b->mass = -1.0f;
    }
}

btTransform PhysicsWorld::Impl::ApplyTeleport(BodyProxy* b) {
    // Pose: a teleport by code, a move of the transform, or the body stays where the step left it.
    Rigidbody* rb = b->rb;
    btRigidBody* body = b->body.get();
    Transform* t = rb->transform();
    btTransform pose = body->getWorldTransform();
    // A pose set on the rigidbody wins over a move of its transform. If neither happened, the
    // body's own pose is returned and nothing is woken.
    if (rb->poseDirty_) {
        pose = ToBt(rb->position_, rb->rotation_);
        rb->poseDirty_ = false;
    } else if (t->version() != b->tfVersion) {
        pose = ToBt(t->position(), t->rotation());
    } else {
        return pose;
    }
    body->setWorldTransform(pose);
    body->setInterpolationWorldTransform(pose);
    // With both poses equal, interpolation does not draw the body sweeping across the jump.
    b->prevPose = b->currPose = pose;
    rb->position_ = FromBt(pose.getOrigin());
    rb->rotation_ = FromBt(pose.getRotation());
    // A jump is not motion, so a teleported kinematic body carries no velocity from it.
    if (b->kinematic) {
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
    }
    if (b->inWorld) world->updateSingleAabb(body);
    body->activate(true);
    b->tfVersion = t->version();
    return pose;
}

// Places the body on its target before the simulation and stores the matching velocity in the
// rigidbody. The target flags stay set, because ReadBack needs them to know that the transform
// must follow.
void PhysicsWorld::Impl::PushKinematicMove(BodyProxy* b, const btTransform& pose, float dt) {
    // A kinematic body reaches its move target within the step, with the velocity that takes
    // it there, so what it pushes feels the motion.
    Rigidbody* rb = b->rb;
    btRigidBody* body = b->body.get();
    btVector3 lin(0, 0, 0), ang(0, 0, 0);
    btTransform target = pose;
    if (rb->hasMoveTarget_) {
        target.setOrigin(ToBt(rb->moveTarget_));
        // A target 0.1 metres away with dt 0.02 gives 5 metres per second.
        lin = (target.getOrigin() - pose.getOrigin()) / dt;
    }
    if (rb->hasMoveRotationTarget_) {
        target.setRotation(ToBt(rb->moveRotationTarget_));
        btVector3 axis;
        btScalar angle;
        // Gives the single rotation from the old to the new orientation; its angle over dt along
        // the axis is the angular velocity.
        btTransformUtil::calculateDiffAxisAngleQuaternion(pose.getRotation(), target.getRotation(), axis, angle);
        ang = axis * (angle / dt);
    }
    if (rb->hasMoveTarget_ || rb->hasMoveRotationTarget_) {
        body->setWorldTransform(target);
        body->setInterpolationWorldTransform(target);
        world->updateSingleAabb(body);
    }
    body->setLinearVelocity(lin);
    body->setAngularVelocity(ang);
    rb->velocity_ = FromBt(lin);
    rb->angularVelocity_ = FromBt(ang);
    rb->force_ = rb->torque_ = rb->angularAcceleration_ = Vector3(0.0f);
    b->preStepVelocity = rb->velocity_;
}

void PhysicsWorld::Impl::ApplyMoveTarget(BodyProxy* b) {
    // A dynamic body given a move target is placed there before the step.
    Rigidbody* rb = b->rb;
    if (!rb->hasMoveTarget_ && !rb->hasMoveRotationTarget_) return;
    btRigidBody* body = b->body.get();
    // Starts from the current pose, so a body given only a position keeps its rotation, and the
    // reverse.
    btTransform target = body->getWorldTransform();
    if (rb->hasMoveTarget_) target.setOrigin(ToBt(rb->moveTarget_));
    if (rb->hasMoveRotationTarget_) target.setRotation(ToBt(rb->moveRotationTarget_));
    body->setWorldTransform(target);
    body->setInterpolationWorldTransform(target);
    // Cleared at once, unlike for a kinematic body, as ReadBack takes a dynamic body's pose from
    // the simulation anyway. The stored step poses are not touched, so interpolation glides over
    // the move.
    rb->hasMoveTarget_ = rb->hasMoveRotationTarget_ = false;
    body->activate(true);
}

void PhysicsWorld::Impl::SyncMassProps(BodyProxy* b) {
    Rigidbody* rb = b->rb;
    // Zero, negative, tiny, NaN and infinite masses all become 1e-7, so a dynamic body never turns
    // static by its mass.
    float mass = rb->mass > 1e-7f && std::isfinite(rb->mass) ? rb->mass : 1e-7f;
    if (mass == b->mass) return;
    btRigidBody* body = b->body.get();
    btVector3 inertia(0, 0, 0);
    if (b->compound->getNumChildShapes() > 0) b->compound->calculateLocalInertia(mass, inertia);
    // Covers a body without colliders and an inertia with a zero or NaN axis, either of which
    // would leave the body unable to turn properly. A 2 kg body then gets 0.2 on each axis.
    if (!(inertia.x() > 0.0f) || !(inertia.y() > 0.0f) || !(inertia.z() > 0.0f)) inertia = btVector3(1, 1, 1) * (mass * 0.1f);
    body->setMassProps(mass, inertia);
    body->updateInertiaTensor();
    b->mass = mass;
}

void PhysicsWorld::Impl::SyncBodySettings(BodyProxy* b, float dt, const Settings& set) {
    // Damping, gravity, frozen axes and continuous collision, as the rigidbody asks this step.
    Rigidbody* rb = b->rb;
    btRigidBody* body = b->body.get();
    body->setDamping(StepDamping(rb->drag, dt), StepDamping(rb->angularDrag, dt));
    // Set for each body on each step, since AddBody switched world gravity off for it.
    body->setGravity(rb->useGravity ? ToBt(set.gravity) : btVector3(0, 0, 0));
    RigidbodyConstraints k = rb->constraints;
    // A factor of 0 keeps forces and impulses from moving the body along that axis; 1 leaves the
    // axis free.
    body->setLinearFactor(btVector3(HasConstraint(k, RigidbodyConstraints::FreezePositionX) ? 0.f : 1.f,
                                    HasConstraint(k, RigidbodyConstraints::FreezePositionY) ? 0.f : 1.f,
                                    HasConstraint(k, RigidbodyConstraints::FreezePositionZ) ? 0.f : 1.f));
    body->setAngularFactor(btVector3(HasConstraint(k, RigidbodyConstraints::FreezeRotationX) ? 0.f : 1.f,
                                     HasConstraint(k, RigidbodyConstraints::FreezeRotationY) ? 0.f : 1.f,
                                     HasConstraint(k, RigidbodyConstraints::FreezeRotationZ) ? 0.f : 1.f));
    if (rb->collisionDetectionMode != CollisionDetectionMode::Discrete) {
        btVector3 mn, mx;
        b->compound->getAabb(btTransform::getIdentity(), mn, mx);
        btVector3 ext = (mx - mn) * 0.5f;
        // Half extents (1, 0.5, 2) give 0.5: the body is swept once it moves more than 0.25 metres
        // in a step, using a sphere of radius 0.2 that fits inside it. The floor of 0.01 keeps a
        // thin body from getting a threshold of zero, which would turn sweeping off.
        float smallest = std::max(0.01f, std::min(ext.x(), std::min(ext.y(), ext.z())));
        body->setCcdMotionThreshold(smallest * 0.5f);
        body->setCcdSweptSphereRadius(smallest * 0.4f);
    } else {
        body->setCcdMotionThreshold(0.0f);
    }
}

void PhysicsWorld::Impl::PushVelocitiesAndForces(BodyProxy* b) {
    // The rigidbody's velocities, this step's forces and its wake or sleep request go to the body.
    Rigidbody* rb = b->rb;
    btRigidBody* body = b->body.get();
    // Worked out before the forces are cleared below. Velocity alone does not wake a body.
    bool push = rb->wakeRequest_ || rb->force_ != Vector3(0.0f) || rb->torque_ != Vector3(0.0f) ||
                rb->angularAcceleration_ != Vector3(0.0f);
    // The rigidbody holds the velocity that counts; whatever the body had is overwritten, so
    // changes made by code since the last step take effect.
    body->setLinearVelocity(ToBt(rb->velocity_));
    body->setAngularVelocity(ToBt(rb->angularVelocity_));
    body->clearForces();
    if (rb->force_ != Vector3(0.0f)) body->applyCentralForce(ToBt(rb->force_));
    btVector3 torque = ToBt(rb->torque_);
    if (rb->angularAcceleration_ != Vector3(0.0f)) {
        // Torque is inertia times angular acceleration, and Bullet stores only the inverse
        // inertia. A determinant of zero cannot be inverted, so the acceleration is then ignored.
        btMatrix3x3 invI = body->getInvInertiaTensorWorld();
        if (invI.determinant() != 0.0f) torque += invI.inverse() * ToBt(rb->angularAcceleration_);
    }
    if (!torque.isZero()) body->applyTorque(torque);
    rb->force_ = rb->torque_ = rb->angularAcceleration_ = Vector3(0.0f);
    if (push) body->activate(true);
    rb->wakeRequest_ = false;
    // Handled after the wake, so a body asked to do both in one step goes to sleep.
    if (rb->sleepRequest_) {
        rb->sleepRequest_ = false;
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
        rb->velocity_ = rb->angularVelocity_ = Vector3(0.0f);
        body->setActivationState(ISLAND_SLEEPING);
    }
    // Kept from before the solver runs, because DeliverCollision reports the speed at which two
    // bodies met, not the one left after the impact.
    b->preStepVelocity = rb->velocity_;
    b->preStepAngular = rb->angularVelocity_;
}

void PhysicsWorld::Impl::ReadBack() {
    for (auto& up : bodies) {
        BodyProxy* b = up.get();
        Rigidbody* rb = b->rb;
        Transform* t = rb->transform();
        btRigidBody* body = b->body.get();
        if (b->kinematic) {
            // Only a kinematic body with a target has moved; it hands its pose to the transform
            // and uses up the target. Without one, its velocity drops to zero, so a single move
            // does not leave it with speed.
            if (rb->hasMoveTarget_ || rb->hasMoveRotationTarget_) {
                btTransform pose = body->getWorldTransform();
                rb->position_ = FromBt(pose.getOrigin());
                rb->rotation_ = FromBt(pose.getRotation());
                t->SetPositionAndRotation(rb->position_, rb->rotation_);
                b->currPose = pose;
                rb->hasMoveTarget_ = rb->hasMoveRotationTarget_ = false;
            } else {
                rb->velocity_ = rb->angularVelocity_ = Vector3(0.0f);
            }
            b->tfVersion = t->version();
            for (ColliderProxy* c : b->children) c->tfVersion = c->collider->transform()->version();
            continue;
        }
        rb->sleeping_ = body->getActivationState() == ISLAND_SLEEPING;
        btTransform pose = body->getWorldTransform();
        // The last step's pose becomes the starting point for interpolation, so it has to be saved
        // before currPose is replaced.
        b->prevPose = b->currPose;
        b->currPose = pose;
        btVector3 w = body->getAngularVelocity();
        // A negative limit means no limit. The capped value goes back to Bullet as well, so both
        // sides agree.
        if (rb->maxAngularVelocity >= 0.0f && w.length() > rb->maxAngularVelocity) {
            w = w.normalized() * rb->maxAngularVelocity;
            body->setAngularVelocity(w);
        }
        rb->velocity_ = FromBt(body->getLinearVelocity());
        rb->angularVelocity_ = FromBt(w);
        Vector3 pos = FromBt(pose.getOrigin());
        Quaternion rot = FromBt(pose.getRotation());
        // Skipping the write for a body that did not move keeps its transform's version unchanged,
        // so nothing that watches versions does needless work. A transform moved since the sync is
        // put back to the body's pose.
        if (pos != rb->position_ || rot != rb->rotation_ || t->version() != b->tfVersion) {
            rb->position_ = pos;
            rb->rotation_ = rot;
            t->SetPositionAndRotation(pos, rot);
        }
        b->tfVersion = t->version();
        // The children's versions changed with the body's transform; without this the next sync
        // would compare them all again.
        for (ColliderProxy* c : b->children) c->tfVersion = c->collider->transform()->version();
    }
}

void PhysicsWorld::Impl::Interpolate() {
    float step = Time::fixedDeltaTime();
    // The share of a step that has passed since the last one: time 1.03, fixed time 1.02 and a
    // step of 0.02 give 0.5.
    float alpha = std::clamp((Time::time() - Time::fixedTime()) / step, 0.0f, 1.0f);
    for (auto& up : bodies) {
        BodyProxy* b = up.get();
        Rigidbody* rb = b->rb;
        if (b->kinematic || rb->interpolation == RigidbodyInterpolation::None || rb->sleeping_) continue;
        Transform* t = rb->transform();
        if (t->version() != b->tfVersion) continue;  // moved by code since the step: leave it
        btVector3 pos;
        btQuaternion rot;
        if (rb->interpolation == RigidbodyInterpolation::Interpolate) {
            // Blends between the last two steps, so what is drawn lags behind the simulation by up
            // to one step but never overshoots it.
            pos = b->prevPose.getOrigin().lerp(b->currPose.getOrigin(), alpha);
            rot = b->prevPose.getRotation().slerp(b->currPose.getRotation(), alpha);
        } else {
            btTransform pred;
            // Extrapolation starts at the latest pose and runs ahead with the current velocity, so
            // it does not lag but can overshoot when the body hits something.
            btTransformUtil::integrateTransform(b->currPose, ToBt(rb->velocity_), ToBt(rb->angularVelocity_), alpha * step, pred);
            pos = pred.getOrigin();
            rot = pred.getRotation();
        }
        t->SetPositionAndRotation(FromBt(pos), FromBt(rot));
        // Marks the pose as written here, so that RestoreStepPose can tell it from a move by code
        // and take it back before the next step.
        b->tfVersion = t->version();
        for (ColliderProxy* c : b->children) c->tfVersion = c->collider->transform()->version();
        b->interpolated = true;
    }
}

// Merging also sorts, which the comparison with the last step depends on. That comparison must run
// before the swap, while `previous` still holds the last step's pairs.
void PhysicsWorld::Impl::CollectContacts() {
    current.clear();
    GatherContactPairs();
    MergeDuplicatePairs();
    stats.contacts = static_cast<int>(current.size());
    events.clear();
    DiffPairsIntoEvents();
    previous.swap(current);  // `previous` now holds this step's pairs; events index into it
}

void PhysicsWorld::Impl::GatherContactPairs() {
    // Touching points of allowed pairs, each pair ordered by instance id.
    int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        int count = m->getNumContacts();
        if (count == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        for (int j = 0; j < count; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            // Bullet keeps contact points alive while the surfaces are slightly apart; those
            // beyond the offset do not count as touching.
            if (pt.getDistance() > kContactOffset) continue;
            // For a body the point's index names the child that was hit; for other objects the
            // index could be a triangle, so it is not passed on.
            ColliderProxy* c0 = ColliderFor(o0, o0->getUserIndex() == kUserBody ? pt.m_index0 : -1);
            ColliderProxy* c1 = ColliderFor(o1, o1->getUserIndex() == kUserBody ? pt.m_index1 : -1);
            if (!c0 || !c1 || !PairAllowed(c0, c1)) continue;
            // Bullet may list the two bodies either way round. Ordering by instance id gives the
            // pair the same key in each step.
            bool swap = c0->collider->InstanceId() > c1->collider->InstanceId();
            ColliderProxy* a = swap ? c1 : c0;
            ColliderProxy* b = swap ? c0 : c1;
            uint64_t ia = a->collider->InstanceId(), ib = b->collider->InstanceId();
            // Points of one manifold belong to the same pair nearly always: look back a little.
            PairContact* pc = nullptr;
            // Looks at no more than the last four entries, which keeps the search short. A pair
            // missed this way gets a second entry, and MergeDuplicatePairs joins the two.
            for (size_t k = current.size(); k-- > 0 && current.size() - k <= 4;)
                if (current[k].idA == ia && current[k].idB == ib) {
                    pc = &current[k];
                    break;
                }
            if (!pc) {
                current.emplace_back();
                pc = &current.back();
                pc->idA = ia;
                pc->idB = ib;
                pc->a = a;
                pc->b = b;
                pc->trigger = a->trigger || b->trigger;
            }
            // The manifold normal points from body 1 to body 0.
            Vector3 normal = FromBt(pt.m_normalWorldOnB);
            if (swap) normal = -normal;  // now from b towards a
            Vector3 impulseOnA = normal * pt.getAppliedImpulse();
            // The total includes all touching points, also those beyond kMaxContacts that are not
            // stored singly.
            pc->impulse += impulseOnA;
            if (pc->count < Collision::kMaxContacts) {
                ContactPoint& cp = pc->points[pc->count++];
                cp.point = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
                cp.normal = normal;
                cp.impulse = impulseOnA;
                cp.separation = pt.getDistance();
            }
        }
    }
}

void PhysicsWorld::Impl::MergeDuplicatePairs() {
    std::sort(current.begin(), current.end(), [](const PairContact& x, const PairContact& y) {
        return x.idA != y.idA ? x.idA < y.idA : x.idB < y.idB;
    });
    // Merge duplicates (a pair met in several manifolds).
    size_t w = 0;
    // r reads and w is the next free place, so the list is packed without a second one: A, A, B
    // merges the second A into place 0, moves B to place 1 and leaves a size of 2.
    for (size_t r = 0; r < current.size(); ++r) {
        if (w > 0 && current[w - 1].idA == current[r].idA && current[w - 1].idB == current[r].idB) {
            PairContact& d = current[w - 1];
            d.impulse += current[r].impulse;
            for (int k = 0; k < current[r].count && d.count < Collision::kMaxContacts; ++k) d.points[d.count++] = current[r].points[k];
        } else {
            if (w != r) current[w] = current[r];
            ++w;
        }
    }
    current.resize(w);
}

// Walks the two lists together. With 1-2 and 1-3 in the last step and 1-3 and 2-4 in this one, it
// sends exit for 1-2, stay for 1-3 and enter for 2-4. A duplicate or unsorted entry would produce
// false enters and exits.
void PhysicsWorld::Impl::DiffPairsIntoEvents() {
    // Both lists are sorted: a pair in both stays, one only in this step enters, one only in
    // the last step exits.
    size_t i = 0, j = 0;
    while (i < current.size() || j < previous.size()) {
        bool takeCur, takePrev;
        if (i >= current.size()) takeCur = false, takePrev = true;
        else if (j >= previous.size()) takeCur = true, takePrev = false;
        else if (current[i].idA == previous[j].idA && current[i].idB == previous[j].idB) takeCur = takePrev = true;
        else if (current[i].idA < previous[j].idA || (current[i].idA == previous[j].idA && current[i].idB < previous[j].idB))
            takeCur = true, takePrev = false;
        else takeCur = false, takePrev = true;
        if (takeCur) {
            // The index refers to `current`, which becomes `previous` in the swap right after this
            // method.
            ContactEvent e{takePrev ? EventType::Stay : EventType::Enter, current[i].trigger, current[i].a->collider,
                           current[i].b->collider, static_cast<int>(i)};
            events.push_back(std::move(e));
        } else {
            // Exits have no contact data, hence -1. The proxies can be followed because
            // ForgetPairs has already dropped the pairs of removed colliders.
            ContactEvent e{EventType::Exit, previous[j].trigger, previous[j].a->collider, previous[j].b->collider, -1};
            events.push_back(std::move(e));
        }
        if (takeCur) ++i;
        if (takePrev) ++j;
    }
}

void PhysicsWorld::Impl::Deliver() {
    // While this is set, ForgetPairs blanks entries instead of erasing them, so the pair indexes
    // in the remaining events stay right.
    delivering = true;
    for (size_t k = 0; k < events.size(); ++k) {
        // Copy out: a callback may disable colliders, which edits the lists.
        Collider* a = events[k].a.get();
        Collider* b = events[k].b.get();
        // An earlier callback may have ended or disabled either collider; its remaining events are
        // then dropped.
        if (!a || !b || !a->proxy_.p || !b->proxy_.p) continue;
        EventType type = events[k].type;
        bool trigger = events[k].trigger;
        if (trigger) DeliverTrigger(type, a, b);
        else DeliverCollision(k, type, a, b);
    }
    events.clear();
    delivering = false;
    std::erase_if(previous, [](const PairContact& pc) { return pc.a == nullptr; });
}

void PhysicsWorld::Impl::DeliverTrigger(EventType type, Collider* a, Collider* b) {
    // Each side hears it on its own object and on its body's, while both colliders remain.
    auto send = [type](GameObject* go, Collider& other) {
        ForEachComponent(go, [&](Component* c) {
            if (!other.IsAlive()) return;
            if (type == EventType::Enter) c->OnTriggerEnter(other);
            else if (type == EventType::Stay) c->OnTriggerStay(other);
            else c->OnTriggerExit(other);
        });
    };
    Rigidbody* ra = a->attachedRigidbody();
    Rigidbody* rbB = b->attachedRigidbody();
    GameObject* goA = a->gameObject();
    GameObject* goB = b->gameObject();
    // Set only when the body sits on another object than the collider; otherwise the same
    // components would hear the event twice.
    GameObject* rgoA = ra && ra->gameObject() != goA ? ra->gameObject() : nullptr;
    GameObject* rgoB = rbB && rbB->gameObject() != goB ? rbB->gameObject() : nullptr;
    send(goA, *b);
    // Checked again before each further send, since the callbacks just made may have taken a
    // collider out of the world.
    if (rgoA && b->proxy_.p) send(rgoA, *b);
    if (a->proxy_.p) send(goB, *a);
    if (rgoB && a->proxy_.p) send(rgoB, *a);
}

void PhysicsWorld::Impl::DeliverCollision(size_t k, EventType type, Collider* a, Collider* b) {
    // `k` rather than the event itself: a callback may end either collider, which the event's
    // references see.
    int pairIndex = events[k].pair;
    Collision ca, cb;
    // Both proxies are known to exist here, as Deliver has just checked them and no callback has
    // run in between.
    BodyProxy* ba = a->proxy_.p->body;
    BodyProxy* bb = b->proxy_.p->body;
    ca.collider = b;
    ca.gameObject = b->gameObject();
    ca.rigidbody = bb ? bb->rb : nullptr;
    cb.collider = a;
    cb.gameObject = a->gameObject();
    cb.rigidbody = ba ? ba->rb : nullptr;
    Vector3 va = ba ? ba->preStepVelocity : Vector3(0.0f);
    Vector3 vb = bb ? bb->preStepVelocity : Vector3(0.0f);
    // Each side sees the speed from its own view: a moving at (10, 0, 0) into a wall gets (10, 0,
    // 0) and the wall gets (-10, 0, 0). A collider without a body counts as standing still.
    ca.relativeVelocity = va - vb;
    cb.relativeVelocity = vb - va;
    // Enter and stay carry the index of their pair; the pairs stay in place while delivering.
    RL_ASSERT(pairIndex < 0 || size_t(pairIndex) < previous.size(), "a contact event's pair is in this step's list");
    // Exit events skip this and leave the collision's impulse and contacts as they were
    // constructed.
    if (pairIndex >= 0) {
        const PairContact& pc = previous[size_t(pairIndex)];
        ca.impulse = pc.impulse;
        cb.impulse = -pc.impulse;
        ca.contactCount = cb.contactCount = pc.count;
        for (int i = 0; i < pc.count; ++i) {
            // The stored point is from a's view with the impulse acting on a, so b's copy swaps
            // the colliders and reverses normal and impulse.
            ContactPoint p = pc.points[i];
            p.thisCollider = a;
            p.otherCollider = b;
            ca.contacts[size_t(i)] = p;
            p.thisCollider = b;
            p.otherCollider = a;
            p.normal = -p.normal;
            p.impulse = -p.impulse;
            cb.contacts[size_t(i)] = p;
        }
    }
    auto send = [type](GameObject* go, const Collision& col) {
        ForEachComponent(go, [&](Component* c) {
            if (type == EventType::Enter) c->OnCollisionEnter(col);
            else if (type == EventType::Stay) c->OnCollisionStay(col);
            else c->OnCollisionExit(col);
        });
    };
    GameObject* goA = a->gameObject();
    GameObject* goB = b->gameObject();
    GameObject* rgoA = ba && ba->rb->gameObject() != goA ? ba->rb->gameObject() : nullptr;
    GameObject* rgoB = bb && bb->rb->gameObject() != goB ? bb->rb->gameObject() : nullptr;
    send(goA, ca);
    if (rgoA && events[k].b.get()) send(rgoA, ca);
    // Event references are read again after the callbacks to a's side, which may have ended either
    // collider.
    if (events[k].a.get() && events[k].b.get()) send(goB, cb);
    if (rgoB && events[k].a.get()) send(rgoB, cb);
}

void SyncedWorld::updateAabbs() {
    for (int i = 0; i < m_collisionObjects.size(); i++) {
        btCollisionObject* o = m_collisionObjects[i];
        if (o->getUserIndex() == kUserCollider) {
            const auto* p = static_cast<const ColliderProxy*>(o->getUserPointer());
            // PushColliderPoses has already updated this object's bounds in the current step;
            // doing it again would only cost time.
            if (p->boxStep == step && p->boxObject == o) continue;
        }
        if (m_forceUpdateAllAabbs || o->isActive()) updateSingleAabb(o);
    }
}

void PhysicsWorld::Impl::WakeBodiesOnMovedColliders() {
    // A static collider moved under a resting body wakes it.
    bool anyMoved = false;
    for (auto& p : colliders) anyMoved |= p->moved;
    if (!anyMoved) return;
    int n = dispatcher->getNumManifolds();
    // Runs before the simulation, so these manifolds are from the last step and show what was
    // resting on the collider before it moved.
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        auto moved = [](const btCollisionObject* o) {
            return o->getUserIndex() == kUserCollider && static_cast<ColliderProxy*>(o->getUserPointer())->moved;
        };
        if (moved(o0) && !o1->isActive()) const_cast<btCollisionObject*>(o1)->activate(true);
        if (moved(o1) && !o0->isActive()) const_cast<btCollisionObject*>(o0)->activate(true);
    }
}

// One whole step, whose order the methods rely on. Bodies sync before colliders because putting
// back a drawn pose moves the transforms that triggers and meshes follow. Callbacks come last,
// when transforms hold the new poses and no loop over bodies or colliders is running, so they may
// add or remove either.
void PhysicsWorld::Impl::Step(float dt) {
    lastDt = dt;
    // Raised before any sync, so bounds stamped in this step are told apart from older ones.
    ++world->step;
    world->setGravity(ToBt(GetSettings().gravity));
    SyncBodies(dt, false);
    SyncColliders(false);
    WakeBodiesOnMovedColliders();
    StepWheels(dt);
    // With zero substeps Bullet makes exactly one step of length dt and keeps no leftover time.
    world->stepSimulation(dt, 0, dt);
    ReadBack();
    CollectContacts();
    Deliver();
}

// ---------------------------------------------------------------------------------------------
// PhysicsWorld

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {
    // Only the first world becomes current; the Bullet callbacks and Current see no other while it
    // lives.
    if (!g_current) {
        g_current = this;
        g_impl = impl_.get();
    }
    // The reporter is added once per process, not per world. It looks up the current world on each
    // call and so holds no pointer to one that has ended.
    static bool reporterAdded = false;
    if (!reporterAdded) {
        reporterAdded = true;
        Application::AddStatsReporter([] {
            PhysicsWorld* w = PhysicsWorld::Current();
            if (!w) return std::string("physics: none");
            const Stats& s = w->stats();
            const BulletAllocator::Stats& a = BulletAllocator::stats();
            char buf[300];
            std::snprintf(buf, sizeof buf,
                          "physics: %llu steps, mean %.3f ms, max %.3f ms, %d bodies, %d colliders, %d touching pairs, "
                          "bullet blocks %llu from heap / %llu reused (%zu KiB kept free)",
                          static_cast<unsigned long long>(s.steps), s.steps ? s.totalStepMs / double(s.steps) : 0.0,
                          s.maxStepMs, s.bodies, s.colliders, s.contacts, static_cast<unsigned long long>(a.fromHeap),
                          static_cast<unsigned long long>(a.recycled), a.bytesHeld / 1024);
            return std::string(buf);
        });
    }
}

PhysicsWorld::~PhysicsWorld() {
    Engine::RemoveModule(this);
    // A world that never became current must not clear another's slot. The globals are emptied
    // before impl_ is destroyed, so nothing reaches it through them during teardown.
    if (g_current == this) {
        g_current = nullptr;
        g_impl = nullptr;
    }
}

PhysicsWorld* PhysicsWorld::Current() { return g_current; }

PhysicsWorld& PhysicsWorld::Get() {
    // The constructor fills g_current itself, so the reference returned below is the world just
    // made. It also has to be added as a module here, because it did not come through
    // CreatePhysics.
    if (!g_current) {
        g_lazyWorld = std::make_unique<PhysicsWorld>();
        Engine::AddModule(g_lazyWorld.get());
    }
    return *g_current;
}

const PhysicsWorld::Stats& PhysicsWorld::stats() const { return impl_->stats; }

// The measured time covers the whole step, including the game's contact callbacks.
void PhysicsWorld::PhysicsStep(float dt) {
    auto start = std::chrono::steady_clock::now();
    impl_->Step(dt);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    Stats& s = impl_->stats;
    ++s.steps;
    s.lastStepMs = ms;
    s.totalStepMs += ms;
    s.maxStepMs = std::max(s.maxStepMs, ms);
    s.bodies = static_cast<int>(impl_->bodies.size());
    s.colliders = static_cast<int>(impl_->colliders.size());
}

// Interpolation leaves a body alone if its transform changed since the step, so moves made by code
// before this point are kept.
void PhysicsWorld::AfterRoutines() { impl_->Interpolate(); }

void PhysicsWorld::SceneUnloaded() {
    // The scene's components left the world as they were disabled; forget any pairs that remain.
    impl_->previous.clear();
    impl_->current.clear();
    impl_->events.clear();
    impl_->ignoredPairs.clear();
    // Drops the mesh shapes that only the list still holds; those in use by a collider that
    // remains are kept.
    std::erase_if(impl_->meshShapes, [](const std::shared_ptr<MeshShape>& m) { return m.use_count() == 1; });
}

void PhysicsWorld::Shutdown() { SceneUnloaded(); }

void PhysicsWorld::Register(Collider* c) { impl_->AddCollider(c); }
void PhysicsWorld::Unregister(Collider* c) { impl_->RemoveCollider(c); }
void PhysicsWorld::Register(Rigidbody* rb) { impl_->AddBody(rb); }
void PhysicsWorld::Unregister(Rigidbody* rb) { impl_->RemoveBody(rb); }

}  // namespace rl
