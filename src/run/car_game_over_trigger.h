#pragma once
// A trigger volume on the player's car, placed where only a toppled or thrown car meets
// the road: touching a road piece with it is a crash.
#include "platform/core/object.h"

namespace rl {

class GameManager;

class CarGameOverTrigger final : public Component {
public:
    Ref<GameManager> manager;  // the run's controller, handed over by the scene

    bool WantsFrameCallbacks() const override { return false; }
    void OnTriggerEnter(Collider& other) override;
};

}  // namespace rl
