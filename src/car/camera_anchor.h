#pragma once
// The point the game camera follows: above the player's car, turning with its yaw only.
// Looking at a point above the car puts the car low on a portrait screen with the road
// ahead above it, and the car's roll and pitch over the bumps do not sway the view.
#include "platform/core/object.h"

namespace rl {

class CameraAnchor final : public Component {
public:
    Ref<Transform> car;
    float height = 2.0f;  // above the car's pivot

    void Start() override { Follow(); }
    // Before the camera's LateUpdate; the car's yaw of the last frame is a frame behind,
    // which the camera's own damping hides.
    void Update() override { Follow(); }

private:
    void Follow();
};

}  // namespace rl
