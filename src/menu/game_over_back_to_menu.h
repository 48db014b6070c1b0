#pragma once
// In the Game scene: on the game-over panel, Back (Escape, a pad's B) returns to the menu.
#include "platform/core/object.h"

namespace rl {

class GameOverBackToMenu final : public Component {
public:
    bool isLoading = false;

protected:
    void Update() override;
};

}  // namespace rl
