/*
 * Steers the car on the spot, runs its rear-wheel ground effects and puts it back on the road when
 * asked. Start records the start pose, which the road query, the off-road check and the reset work
 * from, so it must run before them. LateUpdate turns the transform and the body's yaw towards
 * targetRotation; the next physics step compares yaws and reads that target to decide whether skid
 * marks are due. The reset combines the road height under the start spot with the ride height
 * worked out from the wheels.
 */
#include "car/car.h"

#include <limits>

#include "platform/core/app.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/event_system.h"
#include "profile/car_selection_service.h"
#include "services/game_services.h"
#include "world/ground_color_progress.h"
#include "world/world_generator.h"

namespace rl {

const CarDefinition* Car::SelectedDefinition() const { return Services().carSelection().SelectedCar(); }
float Car::SelectedSpeedMultiplier() const { return Services().carSelection().SelectedSpeedMultiplier(); }

namespace {
// Shared by all cars: the road-height query never allocates.
RaycastHit g_roadHits[Car::kRoadHitCapacity];

float LocalYaw(const Transform* t) { return t->localEulerAngles().y; }
}  // namespace

void Car::Start() {
    startPosition = transform()->position();
    startRotation = transform()->rotation();
    // The field itself is overwritten, so a second Start would scale the speed again. 90 at
    // multiplier 1.1 becomes 99.
    rotateSpeed = ScaledRotateSpeed(rotateSpeed, Services().carSelection().SelectedSteeringMultiplier());
    ApplySelectedVisual();
    InitializeWheelVisuals();
    if (const GroundColorProgress* ground = groundTone.get())
        for (auto& g : grassEffects)
            if (g) ground->Follow(g.get());
    generator = GameObject::FindFirstObjectByType<WorldGenerator>();
    lastRotation = LocalYaw(transform());
    InitializeSkidMarkPool();
    StartCoroutine(SkidMarkRoutine());
}

void Car::OnDestroy() {
    // Unsubscribes from the generator the pool listens to, not from the public `generator`, so its
    // recycling event does not reach a destroyed car.
    if (WorldGenerator* gen = skidMarkGenerator.get()) gen->WorldPieceRecycling.Unsubscribe(this);
}

int Car::ScaledRotateSpeed(int speed, float multiplier) {
    return std::max(1, Mathf::RoundToInt(static_cast<float>(speed) * multiplier));
}

void Car::FixedUpdate() {
    RecordRoadPose();
    UpdateEffects();
    LookForNearMisses();
}

void Car::LateUpdate() {
    UpdateWheelVisuals();
    Steer();
}

bool Car::TryGetSteeringTouch(Touch& touch) const {
    const int n = Input::touchCount();
    for (int i = 0; i < n; ++i) {
        Touch t = Input::GetTouch(i);
        // A finger a hold button took (nitro, fly) never steers.
        if (EventSystem::FingerClaimed(t.fingerId)) continue;
        touch = t;
        return true;
    }
    touch = Touch{};
    return false;
}

void Car::UpdateTargetRotation(bool hasTouch, const Touch& touch) {
    if (hasTouch) {
        // Exactly the middle counts as left: on a screen 1080 wide, x 540 gives -25.
        targetRotation = touch.position.x > static_cast<float>(Screen::width()) / 2.0f ? rotationAngle : -rotationAngle;
    } else {
        targetRotation = static_cast<int>(Input::GetAxis("Horizontal") * static_cast<float>(rotationAngle));
    }
}

void Car::Steer() {
    Touch touch{};
    bool hasTouch = TryGetSteeringTouch(touch);
    // Locking does not freeze the yaw: the car still turns back to straight at its normal rate.
    if (SteeringLocked) targetRotation = 0;
    else if (hasTouch || Input::GetAxis("Horizontal") != 0.0f) UpdateTargetRotation(hasTouch, touch);
    else targetRotation = 0;

    Transform* t = transform();
    Vector3 e = t->localEulerAngles();
    Quaternion target = Euler(e.x, static_cast<float>(targetRotation), e.z);
    Quaternion current = t->localRotation();
    float maxDegrees = static_cast<float>(rotateSpeed) * Time::deltaTime();
    // q and -q are the same rotation, so the sign is dropped; the cap keeps rounding from pushing
    // acos past 1 into NaN.
    float dot = std::min(std::fabs(glm::dot(current, target)), 1.0f);
    Quaternion next;
    // Within about 0.16 degrees it snaps, which also avoids dividing by an angle near zero.
    if (dot > 0.999999f) {
        next = target;
    } else {
        float angle = 2.0f * std::acos(dot) * Mathf::Rad2Deg;
        next = SlerpUnclamped(current, target, std::min(1.0f, maxDegrees / angle));
    }
    t->SetLocalRotation(next);
    if (Rigidbody* body = rb.get()) {
        // Only the yaw is ours. The transform may show an in-between pose for rendering;
        // writing its pitch and roll back would undo the body's motion since the last step.
        Vector3 pose = EulerAngles(body->rotation());
        body->SetRotation(Euler(pose.x, EulerAngles(t->rotation()).y, pose.z));
    }
}

void Car::UpdateEffects() {
    const float previous = lastRotation;
    const float yaw = LocalYaw(transform());
    bool anyHit = false;
    for (int i = 0; i < 2; ++i) {
        Vector3 origin = GetWheelColliderPosition(i + 2);
        RaycastHit hit;
        bool grounded = Physics::Raycast(origin, Vector3(0.0f, -1.0f, 0.0f), hit, grassEffectOffset * 1.5f,
                                         Physics::kDefaultRaycastLayers, QueryTriggerInteraction::UseGlobal);
        Transform* effect = grassEffects[i].get();
        if (grounded) {
            anyHit = true;
            if (effect) {
                if (!effect->gameObject()->activeSelf()) effect->gameObject()->SetActive(true);
                Vector3 p(effect->position().x, origin.y - grassEffectOffset, origin.z);
                effect->SetPosition(p);
                if (Transform* pivot = skidMarkPivots[i].get()) pivot->SetPosition(p);
            }
        } else if (effect && effect->gameObject()->activeSelf()) {
            effect->gameObject()->SetActive(false);
        }
    }
    // With both rear wheels off the ground, a steady push at the back presses them down again; one
    // wheel touching is enough to stop it.
    if (!anyHit) {
        if (Rigidbody* body = rb.get()) {
            Vector3 at = back ? back->position() : transform()->position();
            body->AddForceAtPosition(Vector3(0.0f, -constantBackForce, 0.0f), at, ForceMode::Force);
        }
        skidMarkRoutine = false;
        lastRotation = LocalYaw(transform());
        return;
    }
    // A car swinging back to straight has target 0 and so asks for no marks, however fast it
    // turns.
    if (targetRotation == 0) skidMarkRoutine = false;
    else skidMarkRoutine = std::fabs(previous - yaw) > minRotationDifference;
    lastRotation = LocalYaw(transform());
}

bool Car::TryGetRoadHeight(float& height) const {
    height = std::numeric_limits<float>::lowest();
    // The ray falls from 8 above the start spot and reaches 22 below it, wherever the car is now.
    // The hit buffer is shared, so results must be read before the next query.
    int n = Physics::RaycastNonAlloc(startPosition + Vector3(0.0f, 8.0f, 0.0f), Vector3(0.0f, -1.0f, 0.0f), g_roadHits,
                                     kRoadHitCapacity, 30.0f, Physics::kAllLayers, QueryTriggerInteraction::Ignore);
    bool found = false;
    for (int i = 0; i < n; ++i) {
        Collider* c = g_roadHits[i].collider;
        if (!c || c->gameObject()->name != "World piece") continue;
        height = std::max(height, g_roadHits[i].point.y);
        found = true;
    }
    return found;
}

bool Car::HasLeftRoad(float belowRoad, float aboveRoad, float offSpot) const {
    float road;
    if (!TryGetRoadHeight(road)) return false;  // no road to be on (between scenes, in tests)
    return HasLeftRoad(road, belowRoad, aboveRoad, offSpot);
}

bool Car::HasLeftRoad(float road, float belowRoad, float aboveRoad, float offSpot) const {
    const Vector3 p = transform()->position();
    const Vector3 d = p - startPosition;
    if (std::fabs(d.x) > offSpot || std::fabs(d.z) > offSpot) return true;
    const float h = p.y - road;
    // belowRoad is a signed offset: with -1, a road at 2 and a pivot at 0.5, h is -1.5 and the car
    // has left.
    return h < belowRoad || h > aboveRoad;
}

float Car::GetRideHeight() const {
    if (wheelColliders.empty()) return 0.5f;
    bool any = false;
    float minC = std::numeric_limits<float>::max();
    for (const auto& ref : wheelColliders) {
        WheelCollider* w = ref.get();
        if (!w) continue;
        any = true;
        Vector3 world = w->transform()->TransformPoint(w->center);
        float c = transform()->InverseTransformPoint(world).y;
        // Takes the wheel's bottom at its resting suspension: centre 0.2, radius 0.4, travel 0.2
        // and target 0.5 give 0.2 - 0.5 = -0.3, so a ride height of 0.3 at scale 1.
        c -= w->transform()->lossyScale().y *
             (w->radius + w->suspensionDistance * (1.0f - w->suspensionSpring.targetPosition));
        minC = std::min(minC, c);
    }
    if (!any) return 0.5f;
    return -minC * transform()->lossyScale().y;
}

void Car::ResetDrivingPose() {
    Vector3 p = startPosition;
    targetRotation = 0;
    float h;
    // The extra 0.1 starts the wheels just over the road instead of inside it; with no road found
    // the start height stands.
    if (TryGetRoadHeight(h)) p.y = h + GetRideHeight() + 0.1f;
    transform()->SetPositionAndRotation(p, startRotation);
    lastRotation = LocalYaw(transform());
    if (Rigidbody* body = rb.get()) {
        // The body is moved as well as the transform, and its speed cleared, or physics would
        // carry the old fall into the new start.
        body->SetPosition(p);
        body->SetRotation(startRotation);
        if (!body->isKinematic) {
            body->SetVelocity(Vector3(0.0f));
            body->SetAngularVelocity(Vector3(0.0f));
        }
    }
}

bool Car::IsEffect(const Transform* part) const {
    if (!part) return false;
    if (AbilityEffectsRoot && part->IsChildOf(AbilityEffectsRoot.get())) return true;
    for (auto& g : grassEffects)
        if (g && part->IsChildOf(g.get())) return true;
    for (auto& s : skidMarkPivots)
        if (s && part->IsChildOf(s.get())) return true;
    return false;
}

void Car::SetModelVisible(bool visible) {
    // The list is built on the first call and kept, so meshes added later are not switched.
    // Effects are left out because the wheels' ground contact, not the model's visibility, turns
    // the grass spray on and off.
    if (!modelRenderersCached) {
        modelRenderersCached = true;
        std::vector<MeshRenderer*> found;
        VisualRoot()->gameObject()->GetComponentsInChildren<MeshRenderer>(found, true);
        for (MeshRenderer* r : found)
            if (!IsEffect(r->transform())) modelRenderers.emplace_back(r);
    }
    for (auto& r : modelRenderers)
        if (r) r->SetEnabled(visible);
}

Vector3 Car::GetWheelColliderPosition(int index) const {
    // A bad index or a wheel that is gone falls back to the car's pivot, so the caller still gets
    // a point.
    if (index < 0 || index >= static_cast<int>(wheelColliders.size())) return transform()->position();
    WheelCollider* w = wheelColliders[static_cast<size_t>(index)].get();
    if (!w) return transform()->position();
    Vector3 pos;
    Quaternion rot;
    w->GetWorldPose(pos, rot);
    return pos;
}

}  // namespace rl
