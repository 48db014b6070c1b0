// The owner's lifetime: one at a time, reachable while it lives.
#include "services/game_services.h"

#include "platform/core/assert.h"

namespace rl {

GameServices::GameServices() {
    RL_ASSERT(live_ == nullptr, "one owner of the game's services at a time");
    live_ = this;
}

GameServices::~GameServices() {
    if (live_ == this) live_ = nullptr;
}

GameServices& Services() {
    RL_ASSERT(GameServices::live_ != nullptr, "the game's services are reached before main or the test made them");
    return *GameServices::live_;
}

}  // namespace rl
