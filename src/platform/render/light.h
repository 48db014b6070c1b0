#pragma once
// Lights: one directional sun (the brightest enabled directional light, with an
// optional shadow map) and point lights with a range.
#include <vector>

#include "platform/core/color.h"
#include "platform/core/object.h"

namespace rl {

enum class LightType { Directional, Point };
enum class LightShadows { None, Hard, Soft };

class Light final : public Component {
public:
    Light() = default;
    Light(const Light& o);
    ~Light() override;
    bool WantsFrameCallbacks() const override { return false; }

    LightType type = LightType::Point;
    Color color = Color::white();
    float intensity = 1.0f;
    float range = 10.0f;             // point lights reach no further than this
    LightShadows shadows = LightShadows::None;
    float shadowStrength = 1.0f;     // 0 no darkening, 1 full
    float shadowBias = 0.05f;        // world units along the light
    float shadowNormalBias = 0.4f;   // shadow-map texels along the surface normal
    int cullingMask = ~0;            // layers this light reaches

    // Every enabled light on an active object.
    static const std::vector<Light*>& All();
    // The directional light that drives sunlight and shadows this frame, or null.
    static Light* Sun();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Unregister();
    int registryIndex_ = -1;
};

}  // namespace rl
