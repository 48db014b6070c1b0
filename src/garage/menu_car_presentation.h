#pragma once
// Turns the menu car on its stand and lets it bob a little.
#include "platform/core/mathf.h"
#include "platform/core/object.h"

namespace rl {

class MenuCarPresentation final : public Component {
public:
    float turnSpeed = 0.55f;  // degrees per frame, so the turn follows the frame rate
    float bobHeight = 0.025f;
    float bobSpeed = 1.1f;    // radians per second
    Vector3 initialLocalPosition{0.0f};

protected:
    void Awake() override;
    void Update() override;
};

}  // namespace rl
