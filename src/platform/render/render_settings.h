#pragma once
// Scene-wide lighting values: ambient light, distance fog and shadow reach.
// They are process-wide; each scene sets what it needs when it is built.
#include "platform/core/color.h"
#include "platform/core/object.h"

namespace rl {

class Light;

enum class FogMode { Linear = 1, Exponential = 2, ExponentialSquared = 3 };

class RenderSettings {
public:
    static inline Color ambientLight{0.21f, 0.23f, 0.26f, 1.0f};
    static inline bool fog = false;
    static inline Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    static inline FogMode fogMode = FogMode::ExponentialSquared;
    static inline float fogDensity = 0.01f;
    static inline float fogStartDistance = 0.0f;
    static inline float fogEndDistance = 300.0f;
    // The sun; when empty the brightest enabled directional light is used.
    static inline Ref<Light> sun;
    // How far from the camera the sun's shadows reach, and the shadow map's size in texels.
    static inline float shadowDistance = 60.0f;
    static inline int shadowResolution = 2048;

    // Back to the values of a new scene.
    static void Reset();
    // How much of a surface's own colour is left at a view depth (1 no fog, 0 all fog).
    static float FogFactor(float depth);
};

}  // namespace rl
