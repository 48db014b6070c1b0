/*
 * Looks up the Obstacle of an object through its parents; null gives null.
 */
#include "run/obstacle.h"

namespace rl {

Obstacle* Obstacle::FindOn(const GameObject* go) { return go ? go->GetComponentInParent<Obstacle>(true) : nullptr; }

}  // namespace rl
