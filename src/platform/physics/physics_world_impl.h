#pragma once
// Internal to the physics module: the Bullet side of the world. Only physics .cpp files include this.
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>

#include <memory>
#include <unordered_set>
#include <vector>

#include "platform/core/object.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/mesh_shape.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/raycast_hit.h"
#include "platform/physics/rigidbody.h"

namespace rl {
class WheelCollider;
}

namespace rl::detail {

inline btVector3 ToBt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 FromBt(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(const Vector3& p, const Quaternion& q) { return btTransform(ToBt(q), ToBt(p)); }

struct BodyProxy;

// What a shape was built from; a change means a rebuild (or, for meshes, a refit).
struct ShapeKey {
    Vector3 a{0.0f}, b{0.0f};
    int dir = 0;
    const Mesh* mesh = nullptr;
    uint64_t topology = 0, vertices = 0;
    bool operator==(const ShapeKey& o) const {
        return a == o.a && b == o.b && dir == o.dir && mesh == o.mesh && topology == o.topology && vertices == o.vertices;
    }
};

enum : int { kUserCollider = 1, kUserBody = 2 };

struct ColliderProxy {
    Collider* collider = nullptr;
    BodyProxy* body = nullptr;              // the body it moves with, if any
    btCollisionObject* object = nullptr;    // its own object (static, trigger or follower), else nullptr
    btCollisionShape* shape = nullptr;      // owned; for meshes it points into `mesh`
    std::shared_ptr<MeshShape> mesh;
    int childIndex = -1;                    // index in the body's compound shape
    uint64_t tfVersion = ~0ull;
    Transform* parent = nullptr;
    bool trigger = false;
    bool valid = false;                     // has a usable shape
    bool moved = false;                     // teleported this step
    // The step in which its object's box was last brought up to date, and that object.
    uint64_t boxStep = 0;
    const btCollisionObject* boxObject = nullptr;
    bool warned = false;
    ShapeKey key;
    btTransform local = btTransform::getIdentity();  // pose in the body (compound children)
    size_t index = 0;
};

struct BodyProxy {
    Rigidbody* rb = nullptr;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderProxy*> children;
    uint64_t tfVersion = ~0ull;
    bool kinematic = false;
    bool inWorld = false;
    bool childrenDirty = true;
    bool interpolated = false;  // its transform holds an in-between pose, not the step's
    float mass = -1.0f;
    btTransform prevPose = btTransform::getIdentity();
    btTransform currPose = btTransform::getIdentity();
    Vector3 preStepVelocity{0.0f};
    Vector3 preStepAngular{0.0f};
    int wheelCount = 0;
    size_t index = 0;
};

// A touching pair after a step, from the side of `a` (the lower instance id).
struct PairContact {
    uint64_t idA = 0, idB = 0;
    ColliderProxy* a = nullptr;
    ColliderProxy* b = nullptr;
    bool trigger = false;
    int count = 0;
    ContactPoint points[Collision::kMaxContacts];
    Vector3 impulse{0.0f};
};

struct PairKey {
    uint64_t a, b;
    bool operator==(const PairKey& o) const { return a == o.a && b == o.b; }
};
struct PairKeyHash {
    size_t operator()(const PairKey& k) const { return std::hash<uint64_t>()(k.a * 0x9E3779B97F4A7C15ull ^ k.b); }
};

enum class EventType { Enter, Stay, Exit };
struct ContactEvent {
    EventType type;
    bool trigger;
    Ref<Collider> a, b;
    int pair;  // index into the current pairs, -1 for exits
};

// Bullet grows these arrays whenever a step has more manifolds or contacts than any before it;
// sizing them for a busy road up front keeps those growths out of the first minutes of play.
class PresizedDispatcher final : public btCollisionDispatcher {
public:
    explicit PresizedDispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) {
        m_manifoldsPtr.reserve(512);
    }
};

class PresizedSolver final : public btSequentialImpulseConstraintSolver {
public:
    PresizedSolver() {
        m_tmpSolverBodyPool.reserve(128);
        m_tmpSolverContactConstraintPool.reserve(512);
        m_tmpSolverContactFrictionConstraintPool.reserve(1024);
        m_tmpSolverContactRollingFrictionConstraintPool.reserve(64);
        m_tmpSolverNonContactConstraintPool.reserve(64);
        m_orderTmpConstraintPool.reserve(512);
        m_orderFrictionConstraintPool.reserve(1024);
        m_orderNonContactConstraintPool.reserve(64);
        m_tmpConstraintSizesPool.reserve(64);
    }
};

// Bullet brings every object's box up to date at the start of each step's collision pass. Ours
// have theirs from the sync that teleported them in the same step (the road's three hundred
// colliders, every step), computed by the same call: those are left as they are.
class SyncedWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    uint64_t step = 0;  // counts the physics steps
    void updateAabbs() override;
};

// World-wide settings, kept across scenes (they belong to the project, not to a scene).
struct Settings {
    Vector3 gravity{0.0f, -9.81f, 0.0f};
    bool queriesHitTriggers = true;
    uint32_t ignoreLayers[32] = {};  // bit j of entry i: layers i and j do not collide
};
Settings& GetSettings();

// Filter shared by every query.
struct QueryFilter {
    int mask = -1;
    bool hitTriggers = true;
    const BodyProxy* exclude = nullptr;
};

}  // namespace rl::detail

namespace rl {

struct PhysicsWorld::Impl {
    Impl();
    ~Impl();

    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<detail::PresizedDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<detail::PresizedSolver> solver;
    std::unique_ptr<detail::SyncedWorld> world;

    std::vector<std::unique_ptr<detail::ColliderProxy>> colliders;
    std::vector<std::unique_ptr<detail::BodyProxy>> bodies;
    std::vector<detail::ColliderProxy*> wheels;
    bool structureDirty = true;
    bool delivering = false;
    float lastDt = 0.02f;

    std::unordered_set<detail::PairKey, detail::PairKeyHash> ignoredPairs;
    // Mesh shapes by mesh and scale, kept while their mesh lives (a pooled item placed again
    // finds its tree built).
    std::vector<std::shared_ptr<detail::MeshShape>> meshShapes;

    std::vector<detail::PairContact> current, previous;
    std::vector<detail::ContactEvent> events;
    btManifoldArray manifoldScratch;

    // Reused query shapes.
    std::unique_ptr<btCollisionObject> queryObject;
    std::unique_ptr<btBoxShape> queryBox;
    std::unique_ptr<btSphereShape> querySphere;

    PhysicsWorld::Stats stats;

    // Structure.
    void AddCollider(Collider* c);
    void RemoveCollider(Collider* c);
    void AddBody(Rigidbody* rb);
    void RemoveBody(Rigidbody* rb);
    void EnsureStructure();
    void ResolveStructure();
    detail::BodyProxy* FindBody(const Collider* c) const;
    void Detach(detail::ColliderProxy* p);
    void Attach(detail::ColliderProxy* p, detail::BodyProxy* b);
    bool BuildShape(detail::ColliderProxy* p);
    // The shared collision form of `mesh` at `scale`, up to date with its vertices; built on first
    // use. Nullptr for a mesh that cannot collide.
    std::shared_ptr<detail::MeshShape> MeshShapeFor(const std::shared_ptr<Mesh>& mesh, const Vector3& scale);
    void RebuildCompound(detail::BodyProxy* b);
    void AddBodyToWorld(detail::BodyProxy* b);
    void RemoveBodyFromWorld(detail::BodyProxy* b);
    void ForgetPairs(const detail::ColliderProxy* p);

    // Stepping.
    void SyncColliders(bool teleportOnly);
    void RefreshColliderShapes(bool teleportOnly);
    void PushColliderPoses();
    void SyncBodies(float dt, bool teleportOnly);
    // The steps of SyncBodies, one body each, in the order it runs them.
    void SyncKinematicFlag(detail::BodyProxy* b);
    void RestoreStepPose(detail::BodyProxy* b);
    void SyncChildPoses(detail::BodyProxy* b);
    btTransform ApplyTeleport(detail::BodyProxy* b);  // the pose the body starts the step at
    void PushKinematicMove(detail::BodyProxy* b, const btTransform& pose, float dt);
    void ApplyMoveTarget(detail::BodyProxy* b);
    void SyncMassProps(detail::BodyProxy* b);
    void SyncBodySettings(detail::BodyProxy* b, float dt, const detail::Settings& set);
    void PushVelocitiesAndForces(detail::BodyProxy* b);
    void StepWheels(float dt);
    void ReadBack();
    void CollectContacts();
    void GatherContactPairs();
    void MergeDuplicatePairs();
    void DiffPairsIntoEvents();
    void Deliver();
    void DeliverTrigger(detail::EventType type, Collider* a, Collider* b);
    void DeliverCollision(size_t k, detail::EventType type, Collider* a, Collider* b);
    void Interpolate();
    void WakeBodiesOnMovedColliders();
    void Step(float dt);

    // Rules.
    bool PairAllowed(const detail::ColliderProxy* a, const detail::ColliderProxy* b) const;
    bool NeedsNarrowphase(const btCollisionObject* a, const btCollisionObject* b) const;
    detail::ColliderProxy* ColliderFor(const btCollisionObject* o, int childIndex) const;
    bool AcceptStandalone(const btCollisionObject* o, const detail::QueryFilter& f) const;
    bool AcceptCollider(const detail::ColliderProxy* p, const detail::QueryFilter& f) const;

    // Queries (the world as last synced).
    bool RayClosest(const Vector3& from, const Vector3& dir, float length, const detail::QueryFilter& f, RaycastHit& hit);
    int RayAll(const Vector3& from, const Vector3& dir, float length, const detail::QueryFilter& f, RaycastHit* out, int cap);
    int Sweep(const btConvexShape& shape, const Vector3& center, const Quaternion& rot, const Vector3& dir, float length,
              const detail::QueryFilter& f, RaycastHit* out, int cap);
    int Overlap(const btCollisionShape& shape, const Vector3& center, const Quaternion& rot, const detail::QueryFilter& f,
                Collider** out, int cap);
};

}  // namespace rl
