#include "world/obstacle.h"

#include "platform/physics/collision.h"
#include "run/game_manager.h"

namespace rl {

Obstacle* Obstacle::FindOn(const GameObject* go) { return go ? go->GetComponentInParent<Obstacle>(true) : nullptr; }

void Obstacle::OnCollisionEnter(const Collision& collision) {
    const GameObject* other = collision.gameObject;
    if (!other || !other->transform()->root()->gameObject()->CompareTag("Player")) return;
    if (GameManager* gm = GameManager::Instance()) gm->TryHandleCrash(gameObject());
}

}  // namespace rl
