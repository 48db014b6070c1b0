#pragma once
// In the Game scene: on the game-over panel, Back (Escape, a pad's B) returns to the menu.
#include "platform/core/object.h"

namespace rl {

class GameManager;

class GameOverBackToMenu final : public Component {
public:
    bool isLoading = false;
    Ref<GameManager> manager;  // the run's controller, handed over by the scene

protected:
    void Update() override;
};

}  // namespace rl
