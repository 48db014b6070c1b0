/*
 * Reports a crash without a hazard when the trigger meets an object named "World piece".
 */
#include "run/car_game_over_trigger.h"

#include "platform/physics/collider.h"
#include "run/game_manager.h"

namespace rl {

void CarGameOverTrigger::OnTriggerEnter(Collider& other) {
    if (other.gameObject()->name != "World piece") return;
    if (GameManager* gm = manager.get()) gm->TryHandleCrash(nullptr);
}

}  // namespace rl
