#pragma once
// Sets the game scene's lights for the graphics tier when the scene is created: the sun's
// angle, strength and shadow mode, whether it turns with the world, and the extra point
// light that only the high tier pays for. Runs before ordinary components (order -100).
#include "platform/core/object.h"
#include "platform/render/light.h"

namespace rl {

class BasicMovement;

class GameSceneQuality final : public Component {
public:
    struct SunSetup {
        Vector3 rotation{0.0f};  // Euler angles in degrees
        float intensity = 1.0f;
        LightShadows shadows = LightShadows::None;
        bool rotatesWithWorld = false;
    };

    Ref<Light> sun;
    Ref<BasicMovement> sunMovement;
    Ref<Light> pointLight;
    SunSetup highSun{Vector3(18.81f, 300.06f, 352.43f), 0.6f, LightShadows::None, true};
    SunSetup lowSun{Vector3(70.0f, 160.0f, 0.0f), 0.55f, LightShadows::Hard, false};

    bool WantsFrameCallbacks() const override { return false; }

protected:
    void Awake() override;
};

}  // namespace rl
