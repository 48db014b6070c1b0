#include "run/car_game_over_trigger.h"

#include "platform/physics/collider.h"
#include "run/game_manager.h"

namespace rl {

void CarGameOverTrigger::OnTriggerEnter(Collider& other) {
    if (other.gameObject()->name != "World piece") return;
    // Looked up on first contact: the trigger has no per-frame work that would give it a Start.
    if (!manager) manager = GameManager::Instance();
    if (GameManager* gm = manager.get()) gm->TryHandleCrash(nullptr);
}

}  // namespace rl
