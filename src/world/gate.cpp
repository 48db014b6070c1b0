/*
 * Scores a gate through two routes, the trigger contact and a per-frame crossing check, and seats
 * its posts on the road mesh. Both routes end in AddScore, where the addedScore flag stops the
 * second from counting; OnEnable clears it for the next appearance. Seating is independent of
 * scoring: CacheGroundedPosts records rest poses and base points once, and AlignPostsToRoad starts
 * from them on each call.
 */
#include "world/gate.h"

#include <cmath>

#include "audio/audio_manager.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/mesh_collider.h"
#include "services/game_services.h"
#include "world/road_player.h"

namespace rl {

void Gate::Awake() {
    if (!trigger) trigger = GetComponent<BoxCollider>();
}

void Gate::OnEnable() {
    addedScore = false;
    // A positive offset left from an earlier placement could otherwise pass for the first half of
    // a crossing.
    hasLastCarOffset = false;
}

void Gate::OnTriggerEnter(Collider& other) {
    if (other.transform()->root()->gameObject()->CompareTag("Player")) AddScore();
}

void Gate::AddScore() {
    if (addedScore) return;
    // Set before the event goes out, so a listener that leads back here cannot score twice.
    addedScore = true;
    Services().audio().Play(SoundCue::Gate, 1.0f, 1.0f);
    // Empty in the template and in a road built without a player: nothing to score for.
    if (RoadPlayer* p = player.get()) p->GatePassed.Invoke(10);
}

void Gate::LateUpdate() { CheckCrossing(); }

// Detects the crossing by a change of sign in the z distance from car to gate, so the length of a
// frame's step does not matter: 3 then -2 is a crossing, 3 then 1 is not.
void Gate::CheckCrossing() {
    const BoxCollider* box = trigger.get();
    if (addedScore || !box) return;
    const RoadPlayer* car = player.get();
    if (!car || !car->inPlay) {
        // Forgetting the offset makes the first frame back in play only record a new one.
        hasLastCarOffset = false;
        return;
    }
    const Transform* t = transform();
    const Vector3 carPos = car->transform()->position();
    const float offset = box->transform()->TransformPoint(box->center).z - carPos.z;
    // After a crossing the stored offset is zero or negative, so the opening is not tested again
    // until the gate has been ahead of the car once more.
    if (hasLastCarOffset && lastCarOffsetZ > 0.0f) {
        lastCarOffsetZ = offset;
        if (offset > 0.0f) return;
        // The frame the gate passed the car: was the car inside the opening?
        const Vector3 p = t->InverseTransformPoint(carPos);
        const Vector3& c = box->center;
        const Vector3& size = box->size;
        const Vector3 k = t->lossyScale();
        // Scaling the local differences puts the margins in world units: with k.y = 2 and size.y =
        // 3 the half-width is 3, and a margin of 0.4 allows 3.4 to each side.
        const bool across = std::fabs(k.y * (p.y - c.y)) <= crossingSideMargin + std::fabs(k.y * size.y * 0.5f);
        const bool height = std::fabs(k.z * (p.z - c.z)) <= std::fabs(k.z * size.z * 0.5f) + crossingHeightMargin;
        if (across && height) AddScore();
        return;
    }
    lastCarOffsetZ = offset;
    hasLastCarOffset = true;
}

void Gate::CacheGroundedPosts() {
    groundedPosts.clear();
    groundedPosts.reserve(2);
    // Set even if no post qualifies, so later calls do not search again.
    groundedPostsCached = true;
    Transform* self = transform();
    for (Transform* child : self->children()) {
        auto* mc = child->gameObject()->GetComponentInChildren<MeshCollider>(true);
        if (!mc || !mc->sharedMesh || mc->sharedMesh->vertices().empty() || mc->isTrigger) continue;
        GroundedPost rec;
        rec.post = child;
        const Bounds& b = mc->sharedMesh->bounds();
        const Vector3 bottom = b.center - Vector3(0.0f, 0.0f, b.extents.z);
        // The collider may sit on a descendant of the post, so the point goes through world space
        // into the post's own space.
        rec.baseCenter = child->InverseTransformPoint(mc->transform()->TransformPoint(bottom));
        rec.restPose = {child->localPosition(), child->localRotation()};
        for (Transform* other : self->children()) {
            if (other->gameObject()->name.rfind("Fake Shadow", 0) != 0) continue;
            const Vector2 d(other->localPosition().x - child->localPosition().x,
                            other->localPosition().y - child->localPosition().y);
            // A shadow belongs to the post whose local x and y it shares to within 0.001, the root
            // of this squared limit.
            if (glm::dot(d, d) > 0.000001f) continue;
            rec.shadow = other;
            rec.shadowRestPose = {other->localPosition(), other->localRotation()};
            break;
        }
        groundedPosts.push_back(rec);
    }
}

void Gate::AlignPostsToRoad(const MeshCollider* road, float rayLength) {
    if (!groundedPostsCached) CacheGroundedPosts();
    const Vector3 up = transform()->forward();
    const float upLen = glm::length(up);
    const Vector3 down = upLen < 0.00001f ? Vector3(0.0f) : -up / upLen;
    for (GroundedPost& rec : groundedPosts) {
        Transform* post = rec.post.get();
        if (!post) continue;
        post->SetLocalPosition(rec.restPose.position);
        post->SetLocalRotation(rec.restPose.rotation);
        Transform* shadow = rec.shadow.get();
        if (shadow) {
            shadow->SetLocalPosition(rec.shadowRestPose.position);
            shadow->SetLocalRotation(rec.shadowRestPose.rotation);
        }
        const Vector3 base = post->TransformPoint(rec.baseCenter);
        Vector3 point, normal;
        // With a unit up vector and rayLength 4, the ray starts 2 above the base and ends 2 below
        // it. A miss leaves post and shadow in their rest poses.
        if (!road || !RaycastRoad(road, base + up * (rayLength * 0.5f), down, rayLength, point, normal)) continue;
        const Quaternion q = FromToRotation(up, normal);
        // Rotating about the base rather than the pivot puts the base exactly on the hit point;
        // the shadow takes the same motion and so stays with its post.
        post->SetPositionAndRotation(point + q * (post->position() - base), q * post->rotation());
        if (shadow) shadow->SetPositionAndRotation(point + q * (shadow->position() - base), q * shadow->rotation());
    }
}

bool Gate::RaycastRoad(const MeshCollider* road, const Vector3& origin, const Vector3& direction, float length,
                       Vector3& point, Vector3& normal) {
    return road && road->RaycastMesh(origin, direction, length, point, normal);
}

}  // namespace rl
