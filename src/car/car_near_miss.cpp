// Near misses: a few times per second the car sweeps a box to each side over the stretch
// of road that has moved past it since the last look; every hazard found scores once,
// 1 to 3 points by how close it was.
#include <algorithm>
#include <cmath>

#include "audio/gameplay_audio.h"
#include "car/car.h"
#include "platform/core/assert.h"
#include "platform/core/time.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "services/game_services.h"
#include "world/near_miss_score_target.h"
#include "world/obstacle.h"
#include "world/ai_car.h"
#include "world/world_generator.h"

namespace rl {

void Car::LookForNearMisses() {
    const float t = _detectSideObjectTimer + Time::fixedDeltaTime();
    _detectSideObjectTimer = t;
    if (t >= Mathf::Clamp(_detectSideObjectCooldown, 0.02f, 0.1f)) {
        _detectSideObjectTimer = 0.0f;
        CheckIsCloseToObject(t);
    }
}

void Car::CheckIsCloseToObject(float elapsed) {
    const float speed = generator ? generator->globalSpeed : 0.0f;
    const float a = std::max(speed, 0.0f) * elapsed * 0.5f;
    // Reaches from half a unit ahead of the pivot back over everything travelled since the last look.
    const Vector3 centre = transform()->position() + Vector3(0.0f, 0.0f, -a);
    const Vector3 halfExtents(std::max(sideBoxHalfWidth, 0.01f), 0.5f, a + 0.5f);
    for (const Vector3 dir : {Vector3(1.0f, 0.0f, 0.0f), Vector3(-1.0f, 0.0f, 0.0f)}) {
        const int n = Physics::BoxCastNonAlloc(centre, halfExtents, dir, nearMissHits, kNearMissHitCapacity,
                                               IdentityRotation(), sideBoxCastDistance, obstacleMask,
                                               QueryTriggerInteraction::UseGlobal);
        AwardNearMissHits(n);
    }
}

void Car::AwardNearMissHits(int count) {
    RL_ASSERT(count >= 0 && count <= kNearMissHitCapacity, "a sweep reports no more hits than its buffer holds");
    for (int i = 0; i < count && i < kNearMissHitCapacity; ++i) {
        const RaycastHit& hit = nearMissHits[i];
        // Already overlapping where the sweep starts: touching or driving through it, not a pass.
        if (hit.distance <= 0.0f && hit.point == Vector3(0.0f)) continue;
        AwardNearMissScore(hit);
    }
}

void Car::AwardNearMissScore(const RaycastHit& hit) {
    GameObject* target = GetNearMissTarget(hit.collider);
    if (!target) return;
    auto* marker = target->GetComponent<NearMissScoreTarget>();
    if (!marker) marker = target->AddComponent<NearMissScoreTarget>();
    if (!marker->TryClaim()) return;
    const float closeness =
        sideBoxCastDistance > 0.0f ? Mathf::Clamp01(1.0f - hit.distance / sideBoxCastDistance) : 0.0f;
    const int points = Mathf::Clamp(static_cast<int>(std::ceil(closeness * 3.0f)), 1, 3);
    NearMissScored.Invoke(points);
    GameplayAudio::NotifyNearMiss(Services().audio(), target, closeness);
}

GameObject* Car::GetNearMissTarget(const Collider* hitCollider) {
    if (!hitCollider) return nullptr;
    GameObject* go = hitCollider->gameObject();
    if (AICar* car = go->GetComponentInParent<AICar>(true)) return car->gameObject();
    if (Obstacle* obstacle = go->GetComponentInParent<Obstacle>(true)) return obstacle->gameObject();
    return go;
}

}  // namespace rl
