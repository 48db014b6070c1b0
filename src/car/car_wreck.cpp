// The wreck: when a crash ends the run the car's visible meshes are copied into a body and
// loose wheels with physics of their own, which keep some forward speed, burst apart and
// tumble over the road while the car itself is switched off. A revive removes the wreck
// and brings the car back whole.
#include <algorithm>
#include <limits>

#include "car/car.h"
#include "platform/core/random.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/collider.h"
#include "platform/physics/physic_material.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"

namespace rl {

namespace {
// GetWreckLift casts into this fixed buffer instead of allocating one. It is shared by all cars,
// so the hits must be read before the next cast overwrites them.
constexpr int kLiftHitCapacity = 8;
RaycastHit g_liftHits[kLiftHitCapacity];
}  // namespace

// Builds the material on the first call and hands the same one to every wreck collider, so a
// change to it reaches all of them. Minimum asks for the lower friction of the two touching
// surfaces and Maximum for the higher bounce, so pieces slide on and rebound even on a rough, dead
// road.
std::shared_ptr<PhysicMaterial> Car::GetWreckMaterial() {
    static std::shared_ptr<PhysicMaterial> material = [] {
        auto m = std::make_shared<PhysicMaterial>("Car wreck");
        m->dynamicFriction = 0.35f;
        m->staticFriction = 0.4f;
        m->bounciness = 0.25f;
        m->frictionCombine = PhysicMaterialCombine::Minimum;
        m->bounceCombine = PhysicMaterialCombine::Maximum;
        return m;
    }();
    return material;
}

// Tries the wreck built from the car's own meshes first. If SpawnWreck copied nothing, the ragdoll
// prefab, when one is set, is placed at the car's pose instead. Either way lastWreck holds what
// Revive has to remove.
void Car::FallApart() {
    if (!SpawnWreck() && ragdoll) {
        const Pose pose{transform()->position(), transform()->rotation()};
        lastWreck = GameObject::Instantiate(ragdoll.get(), pose);
    }
    // This comes last because SpawnWreck gathers active renderers and would find none on a car
    // already switched off.
    gameObject()->SetActive(false);
}

// Undoes FallApart. The car must be active again before its coroutine starts, and the old
// coroutines are stopped first, since stopping them afterwards would end the new skid-mark routine
// too.
void Car::Revive() {
    if (GameObject* wreck = lastWreck.get()) {
        // The pieces' ignored pairs go with them.
        std::vector<Collider*> colliders;
        wreck->GetComponentsInChildren<Collider>(colliders, true);
        // Starting b at a + 1 visits each pair once: a body and four wheels give five colliders
        // and ten pairs.
        for (size_t a = 0; a < colliders.size(); ++a)
            for (size_t b = a + 1; b < colliders.size(); ++b) Physics::IgnoreCollision(colliders[a], colliders[b], false);
        Object::Destroy(wreck);
    }
    lastWreck = nullptr;
    gameObject()->SetActive(true);
    ResetDrivingPose();
    SetModelVisible(true);
    skidMarkRoutine = false;
    // Nothing of the crash carries over: no routine of the old drive runs on.
    StopAllCoroutines();
    StartCoroutine(SkidMarkRoutine());
}

// Tells wheel parts from body parts. A part belongs to wheel i when it is that wheel's mesh or
// sits anywhere below it; a null part or one under no wheel gives -1, which SpawnWreck takes as
// body.
int Car::GetWheelIndex(const Transform* part) const {
    if (!part) return -1;
    for (size_t i = 0; i < wheelMeshes.size(); ++i) {
        const Transform* w = wheelMeshes[i].get();
        if (w && (part == w || part->IsChildOf(w))) return static_cast<int>(i);
    }
    return -1;
}

// The pose is set in world space after parenting, so the piece lands exactly there whatever the
// parent's own pose is.
Transform* Car::CreateWreckPiece(const std::string& name, Transform* parent, const Vector3& position,
                                 const Quaternion& rotation) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetParent(parent, false);
    go->transform()->SetPositionAndRotation(position, rotation);
    return go->transform();
}

// Sorts the visible meshes into one body piece and up to one piece per wheel, lifts the whole
// group clear of the road, then adds physics. Returns whether at least one mesh was copied, which
// decides FallApart's fallback.
bool Car::SpawnWreck() {
    std::vector<MeshRenderer*> renderers;
    VisualRoot()->gameObject()->GetComponentsInChildren<MeshRenderer>(renderers, false);
    if (renderers.empty()) return false;

    Transform* self = transform();
    const Vector3 forward = self->forward();
    const Vector3 up = self->up();
    const Vector3 position = self->position();
    // The wreck's forward speed comes from the tuning value along the car's nose, not from the
    // speed the rigidbody had at the crash.
    const Vector3 carVelocity = forward * wreckForwardSpeed;
    const float mass = rb ? rb->mass : 1000.0f;

    GameObject* root = GameObject::Create("Car wreck");
    lastWreck = root;
    Transform* body = CreateWreckPiece("Body", root->transform(), position, self->rotation());
    std::vector<Transform*> wheels(wheelMeshes.size(), nullptr);
    bool hasBody = false, copied = false;
    std::vector<MeshRenderer*> parts;
    for (MeshRenderer* r : renderers) {
        MeshFilter* filter = r->filter();
        if (!filter || !filter->sharedMesh || IsEffect(r->transform())) continue;
        parts.push_back(r);
        Transform* piece = body;
        const int i = GetWheelIndex(r->transform());
        if (i < 0) {
            hasBody = true;
        } else {
            Transform*& wheel = wheels[static_cast<size_t>(i)];
            // The first mesh found for a wheel creates its piece, and later meshes of that wheel
            // join it. The piece's origin is that mesh's bounds centre, so the wheel has its pivot
            // in its middle.
            if (!wheel) {
                const Transform* wm = wheelMeshes[static_cast<size_t>(i)].get();
                wheel = CreateWreckPiece("Wheel " + std::to_string(i), root->transform(), r->bounds().center,
                                         wm ? wm->rotation() : r->transform()->rotation());
            }
            piece = wheel;
        }
        GameObject* copy = GameObject::Create(r->gameObject()->name);
        Transform* ct = copy->transform();
        ct->SetPositionAndRotation(r->transform()->position(), r->transform()->rotation());
        // The copy has no parent yet, so its local scale is its world scale. Parenting it
        // afterwards with the world pose kept leaves it exactly over the original mesh.
        ct->SetLocalScale(r->transform()->lossyScale());
        ct->SetParent(piece, true);
        copy->AddComponent<MeshFilter>()->sharedMesh = filter->sharedMesh;
        auto* cr = copy->AddComponent<MeshRenderer>();
        cr->SetSharedMaterials(r->sharedMaterials());
        cr->shadowCastingMode = r->shadowCastingMode;
        copied = true;
    }

    // Lifting comes before any rigidbody exists, so each body starts from its final place and its
    // velocity is worked out from there.
    root->transform()->SetPosition(root->transform()->position() + Vector3(0.0f, GetWreckLift(parts), 0.0f));

    // The burst starts half a unit below the car along its up axis. GetWreckVelocity drops the
    // part of the offset along up, so what counts is how far a piece lies to the side or to the
    // front or back.
    const Vector3 burstCenter = position - up * 0.5f;
    // The body takes 80% of the car's mass and each wheel 5%: a 1000 unit car gives 800 and 50,
    // which with four wheels adds up to 1000 again. A body piece that received no mesh is removed.
    if (hasBody) AddWreckPhysics(body, mass * 0.8f, carVelocity, burstCenter, false);
    else Object::Destroy(body->gameObject());
    for (Transform* wheel : wheels)
        if (wheel) AddWreckPhysics(wheel, mass * 0.05f, carVelocity, burstCenter, true);

    // The pieces start inside one another; they must not push each other apart.
    std::vector<Collider*> colliders;
    root->GetComponentsInChildren<Collider>(colliders, true);
    for (size_t a = 0; a < colliders.size(); ++a)
        for (size_t b = a + 1; b < colliders.size(); ++b) Physics::IgnoreCollision(colliders[a], colliders[b], true);
    return copied;
}

// Returns how far to raise the wreck so that its lowest mesh point is 0.05 above the road. The
// result is never negative, and is 0 when there are no meshes or no road is found.
float Car::GetWreckLift(const std::vector<MeshRenderer*>& renderers) const {
    if (renderers.empty()) return 0.0f;
    float lowest = std::numeric_limits<float>::max();
    for (const MeshRenderer* r : renderers) {
        const Bounds b = r->bounds();
        lowest = std::min(lowest, b.center.y - b.extents.y);
    }
    const Vector3 origin = transform()->position() + Vector3(0.0f, 3.0f, 0.0f);
    // The ray starts 3 units above the car and is 6 long, so it finds a road down to 3 units below
    // the car's position, even if the car has sunk into it.
    const int n = Physics::RaycastNonAlloc(origin, Vector3(0.0f, -1.0f, 0.0f), g_liftHits, kLiftHitCapacity, 6.0f,
                                           Physics::kAllLayers, QueryTriggerInteraction::Ignore);
    bool found = false;
    float road = std::numeric_limits<float>::lowest();
    for (int i = 0; i < n; ++i) {
        const Collider* c = g_liftHits[i].collider;
        // Other colliders on the ray, such as the car's own, must not pass for road. Of several
        // road pieces the highest counts.
        if (!c || c->gameObject()->name != "World piece") continue;
        road = std::max(road, g_liftHits[i].point.y);
        found = true;
    }
    if (!found) return 0.0f;
    // With the road at 0 and the lowest point at -0.1 the lift is 0.15. With the lowest point at
    // 0.2 it would be -0.15, so the wreck stays where it is.
    const float lift = road + 0.05f - lowest;
    return lift < 0.0f ? 0.0f : lift;
}

// Fits one collider around all meshes of the piece, measured in the piece's own space, then adds
// the rigidbody and its starting motion.
void Car::AddWreckPhysics(Transform* piece, float mass, const Vector3& carVelocity, const Vector3& burstCenter,
                          bool isWheel) {
    std::vector<MeshFilter*> filters;
    piece->gameObject()->GetComponentsInChildren<MeshFilter>(filters, true);
    bool any = false;
    Vector3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (const MeshFilter* f : filters) {
        if (!f->sharedMesh) continue;
        const Bounds b = f->sharedMesh->bounds();
        // The three bits of k pick the sign on each axis, so k = 5 is +x, -y, +z. All eight
        // corners are needed because a mesh turned against the piece can have its extremes at any
        // of them.
        for (int k = 0; k < 8; ++k) {
            const Vector3 corner = b.center + Vector3((k & 1) ? b.extents.x : -b.extents.x,
                                                      (k & 2) ? b.extents.y : -b.extents.y,
                                                      (k & 4) ? b.extents.z : -b.extents.z);
            const Vector3 p = piece->InverseTransformPoint(f->transform()->TransformPoint(corner));
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
            any = true;
        }
    }
    // Without a mesh the limits would still hold their huge starting values, so the box collapses
    // to a point at the piece's origin.
    if (!any) lo = hi = Vector3(0.0f);
    const Vector3 centre = (lo + hi) * 0.5f;
    const Vector3 size = hi - lo;

    Collider* collider = nullptr;
    if (isWheel) {
        auto* sphere = piece->gameObject()->AddComponent<SphereCollider>();
        sphere->center = centre;
        // Half the longest side makes the sphere touch the tread: 0.2 by 0.6 by 0.6 gives 0.3. The
        // floor of 0.05 keeps a flat or empty wheel from having no radius.
        sphere->radius = std::max(0.05f, std::max(size.x, std::max(size.y, size.z)) * 0.5f);
        collider = sphere;
    } else {
        auto* box = piece->gameObject()->AddComponent<BoxCollider>();
        box->center = centre;
        box->size = size;
        collider = box;
    }
    collider->sharedMaterial = GetWreckMaterial();

    auto* body = piece->gameObject()->AddComponent<Rigidbody>();
    body->mass = std::max(mass, 1.0f);
    body->interpolation = RigidbodyInterpolation::Interpolate;
    // Pieces thrown fast must not pass through the road between two steps.
    body->collisionDetectionMode = CollisionDetectionMode::ContinuousDynamic;
    body->SetVelocity(GetWreckVelocity(piece->TransformPoint(centre), carVelocity, burstCenter, isWheel));
    // A random vector inside the unit sphere gives both a random axis and a random share of
    // wreckSpin. The body turns at 35% of that, so it tumbles more slowly than the wheels.
    body->SetAngularVelocity(Random::insideUnitSphere() * wreckSpin * (isWheel ? 1.0f : 0.35f));
}

// Gives a piece its starting velocity from the car's forward motion, a push away from the burst
// centre and a kick upwards.
Vector3 Car::GetWreckVelocity(const Vector3& pieceCenter, const Vector3& carVelocity, const Vector3& burstCenter,
                              bool isWheel) const {
    const Vector3 up = transform()->up();
    Vector3 offset = pieceCenter - burstCenter;
    const float upLen2 = glm::dot(up, up);
    // Takes out the part of the offset along up, so the push stays level with the car: with up (0,
    // 1, 0), an offset of (1, 2, 0) becomes (1, 0, 0).
    if (upLen2 > 0.0f) offset -= up * (glm::dot(offset, up) / upLen2);
    // A piece almost on the centre has no usable direction, and normalizing a zero vector would
    // give NaN, so it gets a random one.
    const Vector3 direction = glm::dot(offset, offset) > 0.0001f ? glm::normalize(offset) : Random::onUnitSphere();
    const float burst = wreckBurstSpeed * Random::Range(0.75f, 1.25f);
    if (isWheel)
        return direction * burst + carVelocity * Random::Range(0.8f, 1.2f) +
               up * (wreckUpwardsModifier * Random::Range(1.0f, 2.0f));
    // The body mostly carries on forwards. With a wreckBurstSpeed of 4 the burst is 3 to 5, so its
    // sideways drift stays within 1.5, while a wheel gets the full burst outwards.
    return carVelocity + transform()->right() * (burst * Random::Range(-0.3f, 0.3f)) + up * (wreckUpwardsModifier * 1.5f);
}

}  // namespace rl
