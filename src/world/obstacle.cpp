#include "world/obstacle.h"

#include "platform/physics/collision.h"
#include "world/road_player.h"

namespace rl {

Obstacle* Obstacle::FindOn(const GameObject* go) { return go ? go->GetComponentInParent<Obstacle>(true) : nullptr; }

void Obstacle::OnCollisionEnter(const Collision& collision) {
    const GameObject* other = collision.gameObject;
    if (!other || !other->transform()->root()->gameObject()->CompareTag("Player")) return;
    // A player body without a car (a test of the physics alone) has no one to tell.
    if (RoadPlayer* player = RoadPlayer::FindOn(other)) player->HazardHit.Invoke(gameObject());
}

}  // namespace rl
