// The car's body variant, its turning wheels and the skid marks behind the rear wheels.
#include <algorithm>
#include <limits>

#include "car/car.h"
#include "car/car_visual_variant.h"
#include "car/skid_mark.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system_renderer.h"
#include "platform/render/renderer.h"
#include "profile/car_definition.h"
#include "profile/car_selection_service.h"
#include "world/ground_color_progress.h"
#include "world/world_generator.h"
#include "services/game_services.h"

namespace rl {

namespace {

// Squared lengths spare a square root. Thresholds compared with them are squared too: 25 stands
// for 5 units.
float SqrLength(const Vector3& v) { return glm::dot(v, v); }

// The road under a point: a ray from a little above it, straight down, that sees only the
// road pieces (the car's own colliders and traffic are skipped).
constexpr int kSurfaceHitCapacity = 6;
// One buffer shared by all road queries. Each call overwrites it, so RoadBelow copies out what it
// needs before returning.
RaycastHit g_surfaceHits[kSurfaceHitCapacity];

// Ray queries see the road where the last physics step left it, while the pieces have
// moved on since (the world moves every frame, physics steps at its own rate). All pieces
// move as one, so one map takes points between the two.
struct RoadFrame {
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};  // physics -> now
    Vector3 physicsPivot{0.0f};                    // a piece's position in physics
    Vector3 nowPivot{0.0f};                        // the same piece now
    // Undoes the motion since the physics step. Without rotation, if a piece was at z = 10 in
    // physics and is at z = 9 now, a point now at z = 5 is looked up at z = 6. ToNow is the exact
    // inverse. A default frame leaves points unchanged.
    Vector3 ToPhysics(const Vector3& p) const { return physicsPivot + glm::inverse(rotation) * (p - nowPivot); }
    Vector3 ToNow(const Vector3& p) const { return nowPivot + rotation * (p - physicsPivot); }
};

bool RoadBelow(const RoadFrame& frame, const Vector3& at, SkidMark::SurfacePoint& out, Transform** piece) {
    const Vector3 origin = frame.ToPhysics(at) + Vector3(0.0f, 0.6f, 0.0f);
    const int n = Physics::RaycastNonAlloc(origin, Vector3(0.0f, -1.0f, 0.0f), g_surfaceHits, kSurfaceHitCapacity, 1.6f,
                                           Physics::kAllLayers, QueryTriggerInteraction::Ignore);
    float best = std::numeric_limits<float>::max();
    bool found = false;
    for (int i = 0; i < n; ++i) {
        Collider* c = g_surfaceHits[i].collider;
        if (!c || c->gameObject()->name != "World piece") continue;
        // The hits are not taken to be in order of distance; the nearest road hit is picked by
        // comparing them all.
        if (g_surfaceHits[i].distance >= best) continue;
        best = g_surfaceHits[i].distance;
        out.point = frame.ToNow(g_surfaceHits[i].point);
        out.normal = frame.rotation * g_surfaceHits[i].normal;
        if (piece) *piece = c->transform();
        found = true;
    }
    // The buffer outlives the call, so the collider pointers are cleared lest they linger after a
    // piece is destroyed.
    for (int i = 0; i < n; ++i) g_surfaceHits[i].collider = nullptr;
    return found;
}

}  // namespace

// Looks for the match before switching anything, so an unknown car id leaves the current body
// visible instead of hiding them all. Inactive variants are searched too, since the wanted one may
// be switched off. It replaces wheelMeshes, so InitializeWheelVisuals has to run afterwards to
// measure the new meshes.
void Car::ApplySelectedVisual() {
    const CarDefinition* selected = Services().carSelection().SelectedCar();
    if (!selected) return;
    std::vector<CarVisualVariant*> variants;
    gameObject()->GetComponentsInChildren<CarVisualVariant>(variants, true);
    CarVisualVariant* match = nullptr;
    for (CarVisualVariant* v : variants)
        if (v->carId == selected->id) {
            match = v;
            break;
        }
    if (!match) return;  // the variants keep what the scene gave them
    for (CarVisualVariant* v : variants) v->gameObject()->SetActive(v->carId == selected->id);
    visualRoot = match->transform();
    std::vector<Ref<Transform>> wheels = ResolveVariantWheels(match);
    // An empty result means the wheels could not be determined; the meshes already assigned are
    // kept.
    if (!wheels.empty()) wheelMeshes = std::move(wheels);
}

// Prefers the variant's own wheel list when its first n entries are all set. Otherwise it drops
// the largest renderer as the body and gives each wheel collider the nearest remaining one. The
// result follows the collider order, or is empty if the wheels cannot all be matched.
std::vector<Ref<Transform>> Car::ResolveVariantWheels(CarVisualVariant* variant) const {
    const size_t n = wheelColliders.size();
    if (!variant || n == 0) return {};
    if (variant->wheels.size() >= n &&
        std::all_of(variant->wheels.begin(), variant->wheels.begin() + static_cast<std::ptrdiff_t>(n),
                    [](const Ref<Transform>& t) { return static_cast<bool>(t); }))
        return variant->wheels;

    std::vector<Renderer*> all;
    variant->gameObject()->GetComponentsInChildren<Renderer>(all, true);
    std::vector<Renderer*> candidates;
    // Particle renderers, such as effects on the model, are neither body nor wheel and would spoil
    // the size and distance comparisons.
    for (Renderer* r : all)
        if (!dynamic_cast<ParticleSystemRenderer*>(r)) candidates.push_back(r);
    // One body plus n wheels are needed: four colliders take at least five renderers.
    if (candidates.size() <= n) return {};
    // The biggest is the body.
    size_t body = 0;
    for (size_t i = 1; i < candidates.size(); ++i)
        if (SqrLength(candidates[i]->bounds().size()) > SqrLength(candidates[body]->bounds().size())) body = i;
    candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(body));

    std::vector<Ref<Transform>> result(n);
    for (size_t w = 0; w < n; ++w) {
        const WheelCollider* collider = wheelColliders[w].get();
        if (!collider || candidates.empty()) return {};
        const Vector3 at = collider->transform()->position();
        size_t nearest = 0;
        for (size_t i = 1; i < candidates.size(); ++i)
            if (SqrLength(candidates[i]->bounds().center - at) < SqrLength(candidates[nearest]->bounds().center - at))
                nearest = i;
        result[w] = candidates[nearest]->transform();
        // A mesh once taken is removed, so two colliders cannot share it. Earlier colliders
        // therefore choose first.
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(nearest));
    }
    return result;
}

// Measures each wheel once at rest, before UpdateWheelVisuals starts to move it. The ready flag is
// raised only after every pair has passed the check, so a half-filled setup is never animated.
void Car::InitializeWheelVisuals() {
    wheelVisualsReady = false;
    wheelCenterOffsets.clear();
    wheelRestCenters.clear();
    const size_t n = std::min(wheelMeshes.size(), wheelColliders.size());
    if (n == 0) return;
    for (size_t j = 0; j < n; ++j)
        if (!wheelMeshes[j] || !wheelColliders[j]) {
            Log::Warning("Car: wheel meshes are not set up for the selected car, wheel animation is disabled.");
            return;
        }
    for (size_t j = 0; j < n; ++j) {
        Transform* mesh = wheelMeshes[j].get();
        const Renderer* r = mesh->gameObject()->GetComponent<Renderer>();
        if (!r) r = mesh->gameObject()->GetComponentInChildren<Renderer>(true);
        const Vector3 centre = r ? r->bounds().center : mesh->position();
        // The mesh's pivot need not be at the wheel's centre, so the centre of the bounds is
        // stored in mesh space. The same point in parent space is the rest position, which follows
        // the body as it moves.
        wheelCenterOffsets.push_back(mesh->InverseTransformPoint(centre));
        Transform* parent = mesh->parent();
        wheelRestCenters.push_back(parent ? parent->InverseTransformPoint(centre) : centre);
    }
    wheelVisualsReady = true;
}

void Car::UpdateWheelVisuals() {
    if (!wheelVisualsReady) return;
    const Transform* t = transform();
    const Vector3 up = t->up();
    // The axis is the car's right in world space, so the spin is multiplied on the left of the
    // mesh's world rotation below.
    const Quaternion spin = AngleAxis(Time::deltaTime() * static_cast<float>(wheelRotateSpeed), t->right());
    const size_t n = std::min({wheelCenterOffsets.size(), wheelMeshes.size(), wheelColliders.size()});
    for (size_t i = 0; i < n; ++i) {
        Transform* mesh = wheelMeshes[i].get();
        const WheelCollider* w = wheelColliders[i].get();
        if (!mesh || !w) continue;
        Vector3 pose;
        Quaternion poseRotation;
        w->GetWorldPose(pose, poseRotation);
        const Vector3 anchor = w->transform()->position();
        Transform* parent = mesh->parent();
        const Vector3 rest = parent ? parent->TransformPoint(wheelRestCenters[i]) : wheelRestCenters[i];
        mesh->SetRotation(spin * mesh->rotation());
        // Height of the wheel over its suspension rest point, along the car's up. With a
        // suspension distance of 0.2 and a target of 0.5, rest is 0.1 below the anchor: a pose 0.1
        // below gives 0, and one 0.06 below gives +0.04.
        const float travel = glm::dot(up, pose - anchor) +
                             w->suspensionDistance * (1.0f - w->suspensionSpring.targetPosition);
        const Vector3 wanted = rest + up * travel;
        // Turning about an off-centre pivot has shifted the centre, so the mesh is moved by the
        // gap between the wanted and the current centre. This has to come after SetRotation, or
        // the wheel would wobble.
        mesh->SetPosition(mesh->position() + (wanted - mesh->TransformPoint(wheelCenterOffsets[i])));
    }
}

// Sets up the pool under the generator and subscribes to recycling, so marks come back before
// their piece is used again. Without a generator or a template there is no pool root, and
// LaySkidMarks then does nothing.
void Car::InitializeSkidMarkPool() {
    WorldGenerator* gen = generator.get();
    if (!gen || !skidMark) return;
    GameObject* root = GameObject::Create("Skid Mark Pool");
    root->transform()->SetParent(gen->transform(), false);
    skidMarkPoolRoot = root->transform();
    skidMarkGenerator = gen;
    gen->WorldPieceRecycling.Subscribe([this](Transform* piece) { ReleaseSkidMarksForPiece(piece); }, this);
    const int prewarm = std::max(0, skidMarkPoolPrewarm);
    availableSkidMarks.reserve(static_cast<size_t>(prewarm) * 2);
    for (int i = 0; i < prewarm; ++i)
        if (GameObject* mark = CreateSkidMark()) availableSkidMarks.emplace_back(mark);
}

GameObject* Car::CreateSkidMark() {
    if (!skidMark || !skidMarkPoolRoot) return nullptr;
    GameObject* mark = GameObject::Instantiate(skidMark.get(), skidMarkPoolRoot.get());
    mark->SetActive(false);
    if (const GroundColorProgress* ground = groundTone.get()) ground->Follow(mark->transform());
    return mark;
}

// Entries whose object has been destroyed are dropped on the way. When the pool runs dry it grows
// by one mark, so the prewarm count is not a limit.
GameObject* Car::GetSkidMark() {
    while (!availableSkidMarks.empty()) {
        GameObject* mark = availableSkidMarks.back().get();
        availableSkidMarks.pop_back();
        if (mark) return mark;
    }
    return CreateSkidMark();
}

// Returns all marks riding on a piece to the pool. They have to be moved off it, or they would
// travel with the piece to its new place.
void Car::ReleaseSkidMarksForPiece(Transform* worldPiece) {
    if (!worldPiece) return;
    auto it = activeSkidMarksByPiece.find(worldPiece);
    if (it == activeSkidMarksByPiece.end()) return;
    std::vector<Ref<GameObject>>& list = it->second;
    for (size_t k = list.size(); k-- > 0;) {
        GameObject* mark = list[k].get();
        if (!mark) continue;
        mark->SetActive(false);
        if (Transform* root = skidMarkPoolRoot.get()) mark->transform()->SetParent(root, false);
        availableSkidMarks.push_back(mark);
    }
    // The map entry and its capacity are kept, so laying marks on this piece again need not
    // allocate.
    list.clear();
    // A released mark must not be continued: its end would be read from the pool instead of the
    // road.
    for (auto& last : lastSkidMarks)
        if (GameObject* m = last.get(); m && !m->activeSelf()) last = nullptr;
}

void Car::RecordRoadPose() {
    // Called each physics step, before the step: the pose the road's colliders are given.
    const WorldGenerator* gen = generator.get();
    Transform* piece = gen ? gen->GetWorldPiece() : nullptr;
    roadPosePiece = piece;
    if (!piece) return;
    roadPosePosition = piece->position();
    roadPoseRotation = piece->rotation();
}

int Car::ActiveSkidMarkCount() const {
    int n = 0;
    for (const auto& [piece, list] : activeSkidMarksByPiece)
        for (const auto& m : list) n += m && m->activeSelf();
    return n;
}

Routine Car::SkidMarkRoutine() {
    // A fresh routine (the start, a revive) starts fresh streaks.
    lastSkidMarks[0] = lastSkidMarks[1] = nullptr;
    for (;;) {
        // The delay is read anew each round, so a changed value takes effect from the next wait.
        co_await WaitForSeconds{skidMarkDelay};
        LaySkidMarks();
    }
}

// For each rear wheel, finds the road now under it, joins that point to the end of the wheel's
// previous mark, or to a point behind the car for a fresh streak, and fits a strip of three
// sections to the surface between them. The mark is then hung on the road piece and remembered for
// the next round.
void Car::LaySkidMarks() {
    // Counted before the early returns, so a skipped round breaks the streak: a mark from round 7
    // is not continued in round 9, because 7 is not 9 - 1.
    ++skidMarkRound;
    if (!skidMarkRoutine || !skidMarkPoolRoot) return;
    WorldGenerator* gen = generator.get();
    RoadFrame frame;
    if (Transform* p = roadPosePiece.get()) {
        // A piece recycled since the step has jumped ahead: its colliders have not yet.
        if (SqrLength(p->position() - roadPosePosition) > 100.0f) return;
        // The rotation that takes the recorded pose to the current one: it undoes the old rotation
        // first, then applies the new.
        frame.rotation = p->rotation() * glm::inverse(roadPoseRotation);
        frame.physicsPivot = roadPosePosition;
        frame.nowPivot = p->position();
    }
    for (int i = 0; i < 2; ++i) {
        Transform* pivot = skidMarkPivots[i].get();
        if (!pivot) continue;
        // The mark hangs on the piece it lies on (the rearmost one when the road is not
        // found), so it never vanishes with a piece recycled under the car.
        Transform* piece = gen ? gen->GetWorldPiece() : nullptr;
        // The pivot itself is the fallback if no road is found below it.
        SkidMark::SurfacePoint to{pivot->position(), pivot->up()};
        const bool onRoad = RoadBelow(frame, pivot->position(), to, &piece);
        if (!piece) continue;

        GameObject* previous = lastSkidMarks[i].get();
        // The streak goes on only if the previous mark is still showing and was laid in the round
        // just before.
        SkidMark* previousMark = previous && previous->activeInHierarchy() && lastSkidMarkRound[i] == skidMarkRound - 1
                                     ? previous->GetComponent<SkidMark>()
                                     : nullptr;
        SkidMark::SurfacePoint from;
        const float freshLength = 4.0f * skidMarkSize;
        if (previousMark) {
            from = previousMark->End();
            // A jump (a teleport, a pose reset) breaks the streak.
            if (SqrLength(from.point - to.point) > 25.0f) previousMark = nullptr;
        }
        if (!previousMark) {
            // A fresh mark begins four mark sizes behind the wheel, along the car's forward
            // direction, then drops onto the road if there is any.
            from.point = to.point - transform()->forward() * freshLength;
            from.normal = to.normal;
            SkidMark::SurfacePoint ground;
            if (onRoad && RoadBelow(frame, from.point, ground, nullptr)) from = ground;
        }
        SkidMark::SurfacePoint middle{(from.point + to.point) * 0.5f, glm::normalize(from.normal + to.normal)};
        if (onRoad) {
            SkidMark::SurfacePoint ground;
            if (RoadBelow(frame, middle.point, ground, nullptr)) middle = ground;
        }
        // Each edge of each section is put on the road itself, so the strip follows the
        // bumps across as well as along.
        Vector3 along = to.point - from.point;
        // With the car at rest both ends coincide, which leaves no direction for the cross product
        // or for LookRotation; the car's forward takes over.
        if (SqrLength(along) < 1e-8f) along = transform()->forward();
        SkidMark::SurfacePoint edges[6];
        const SkidMark::SurfacePoint* sections[3] = {&from, &middle, &to};
        for (int k = 0; k < 3; ++k) {
            const Vector3 n = glm::normalize(sections[k]->normal);
            // Normal cross travel points right: up (0,1,0) with forward (0,0,1) gives (1,0,0).
            // Subtracting it therefore yields the left edge, and adding it the right.
            Vector3 side = glm::cross(n, along);
            const float len = glm::length(side);
            // Scaled to half the mark's width. If the normal and the travel are parallel the
            // product vanishes, so the car's right stands in and avoids a division by zero.
            side = len > 1e-6f ? side * (0.5f * skidMarkSize / len) : transform()->right() * (0.5f * skidMarkSize);
            for (int e = 0; e < 2; ++e) {
                // Edges are stored in left and right pairs from start to end: the middle section's
                // right edge, k = 1 and e = 1, is at index 3.
                SkidMark::SurfacePoint& edge = edges[k * 2 + e];
                edge = {sections[k]->point + (e == 0 ? -side : side), n};
                SkidMark::SurfacePoint ground;
                if (onRoad && RoadBelow(frame, edge.point, ground, nullptr)) edge = ground;
            }
        }

        GameObject* mark = GetSkidMark();
        if (!mark) return;  // the template has gone with its scene
        mark->transform()->SetPositionAndRotation(to.point, LookRotation(along, to.normal));
        // Parenting keeps the world pose. Placing, parenting and scaling must all come before Lay,
        // which takes world-space edges and needs the object where it will ride.
        mark->transform()->SetParent(piece, true);
        mark->transform()->SetLocalScale(Vector3(skidMarkSize, skidMarkSize, 4.0f * skidMarkSize));
        mark->SetActive(true);
        if (SkidMark* m = mark->GetComponent<SkidMark>()) m->Lay(edges, to);
        std::vector<Ref<GameObject>>& onPiece = activeSkidMarksByPiece[piece];
        // Reserved once per piece, on its first mark, so the list seldom grows while driving.
        if (onPiece.capacity() == 0) onPiece.reserve(static_cast<size_t>(std::max(64, skidMarkPoolPrewarm * 2)));
        onPiece.emplace_back(mark);
        lastSkidMarks[i] = mark;
        lastSkidMarkRound[i] = skidMarkRound;
    }
}

}  // namespace rl
