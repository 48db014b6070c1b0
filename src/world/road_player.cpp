/*
 * Looks only at the root object, so a RoadPlayer lower in the hierarchy is not found.
 */
#include "world/road_player.h"

#include "platform/core/transform.h"

namespace rl {

RoadPlayer* RoadPlayer::FindOn(const GameObject* go) {
    return go ? go->transform()->root()->gameObject()->GetComponent<RoadPlayer>() : nullptr;
}

}  // namespace rl
