#pragma once
// Scene-wide lighting values: ambient light, distance fog and shadow reach.
// They are process-wide; each scene sets what it needs when it is built.
#include "platform/core/color.h"
#include "platform/core/object.h"

namespace rl {

class Light;

enum class FogMode { Linear = 1, Exponential = 2, ExponentialSquared = 3 };

// A colour grade of the scene: the sun's light, the shade (ambient) and the fog with the
// camera's background are each multiplied by a tint. Folded into the frame's light colours
// it costs nothing per pixel; point lights and emission are left as they are, so lamps and
// tail-lights keep their own colour in any mood. A light tint above the shade's raises the
// contrast between lit and shaded faces.
struct ColorGrade {
    Color light{1.0f, 1.0f, 1.0f, 1.0f};
    Color shade{1.0f, 1.0f, 1.0f, 1.0f};
    Color fog{1.0f, 1.0f, 1.0f, 1.0f};
    // Each tint from a towards b (t in 0..1).
    static ColorGrade Lerp(const ColorGrade& a, const ColorGrade& b, float t);
};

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
    // Neutral until a scene sets one.
    static inline ColorGrade grade;

    // Back to the values of a new scene.
    static void Reset();
    // How much of a surface's own colour is left at a view depth (1 no fog, 0 all fog).
    static float FogFactor(float depth);
};

}  // namespace rl
