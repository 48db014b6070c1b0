#pragma once
// The player's car as the road's items see it. A hazard that the car runs into and a gate
// it drives through tell it here, and the run controller, which listens to the car, does
// the scoring and the crashing; the road never reaches up to the car or the run. The run
// controller keeps `inPlay`, so a gate stops scoring once the run is over.
#include "platform/core/event.h"
#include "platform/core/object.h"

namespace rl {

class RoadPlayer : public Component {
public:
    // Raised with the hazard's object when the car collides with it.
    Event<GameObject*> HazardHit;
    // Raised with the points of a gate the car drove through.
    Event<int> GatePassed;
    // True while a run is listening and not over.
    bool inPlay = false;

    // The yaw (degrees) of a full turn of the wheel, which the road turns with; 0 for a
    // player that does not steer.
    virtual int FullLockYaw() const { return 0; }

    // The player on the root of `go` (the car's object or any part of it), or null.
    static RoadPlayer* FindOn(const GameObject* go);
};

}  // namespace rl
