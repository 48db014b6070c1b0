#pragma once
// Marks a hazard: an object on the road whose collision with the player's car is a crash
// (obstacles and traffic cars carry one on their colliding object). A hit is told to the
// car (RoadPlayer::HazardHit); the run controller, listening, decides whether it ends the run.
#include "platform/core/object.h"

namespace rl {

class Obstacle final : public Component {
public:
    bool WantsFrameCallbacks() const override { return false; }
    void OnCollisionEnter(const Collision& collision) override;
    // The hazard's own object or the nearest ancestor that carries an Obstacle.
    static Obstacle* FindOn(const GameObject* go);
};

}  // namespace rl
