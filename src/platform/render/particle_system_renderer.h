#pragma once
// Draws the particles of the ParticleSystem on the same object as camera-facing
// quads (billboards) or quads stretched along their velocity.
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"

namespace rl {

enum class ParticleSystemRenderMode { Billboard, Stretch, HorizontalBillboard, VerticalBillboard };

class ParticleSystemRenderer final : public Renderer {
public:
    ParticleSystemRenderer() { shadowCastingMode = ShadowCastingMode::Off; receiveShadows = false; }
    Bounds bounds() const override;
    ParticleSystem* system() const;

    ParticleSystemRenderMode renderMode = ParticleSystemRenderMode::Billboard;
    // Stretched: length = size * lengthScale + speed * velocityScale.
    float lengthScale = 2.0f;
    float velocityScale = 0.0f;
    // Largest on-screen size of a particle, as a share of the view height.
    float maxParticleSize = 0.5f;

private:
    mutable Ref<ParticleSystem> system_;
};

}  // namespace rl
