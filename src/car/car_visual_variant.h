#pragma once
// Marks one body model under the player's car as the body of one catalogue car. The car
// switches on the variant of the selected car before the first frame and animates its wheels.
#include <string>
#include <vector>

#include "platform/core/object.h"

namespace rl {

class CarVisualVariant final : public Component {
public:
    std::string carId = "default";
    // Wheel meshes in the order of the car's wheel colliders (front right, front left, rear
    // right, rear left); empty or incomplete: found from the model's renderers.
    std::vector<Ref<Transform>> wheels;
    // Where nitro flames come out.
    std::vector<Ref<Transform>> exhausts;

    const std::string& CarId() const { return carId; }
    const std::vector<Ref<Transform>>& Wheels() const { return wheels; }
    const std::vector<Ref<Transform>>& Exhausts() const { return exhausts; }

    bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace rl
