/*
 * Keeps one program-wide list of enabled lights and picks the sun from it. Enabling adds a light;
 * disabling or destroying takes it out.
 */
#include "platform/render/light.h"

#include "platform/render/render_settings.h"
#include "platform/render/swap_registry.h"

namespace rl {

namespace {
std::vector<Light*>& Registry() {
    static std::vector<Light*> r;
    return r;
}
}  // namespace

// registryIndex_ is not copied and starts at -1, so a copy does not claim the original's place in
// the registry.
Light::Light(const Light& o)
    : Component(o), type(o.type), color(o.color), intensity(o.intensity), range(o.range), shadows(o.shadows),
      shadowStrength(o.shadowStrength), shadowBias(o.shadowBias), shadowNormalBias(o.shadowNormalBias),
      cullingMask(o.cullingMask) {}

Light::~Light() { Unregister(); }

const std::vector<Light*>& Light::All() { return Registry(); }

void Light::OnEnable() { SwapRegistryAdd(Registry(), this, &Light::registryIndex_); }

void Light::OnDisable() { Unregister(); }

void Light::Unregister() { SwapRegistryRemove(Registry(), this, &Light::registryIndex_); }

Light* Light::Sun() {
    // The chosen sun beats brighter lights, but only while it is active, enabled and directional.
    if (Light* s = RenderSettings::sun.get(); s && s->isActiveAndEnabled() && s->type == LightType::Directional) return s;
    Light* best = nullptr;
    // The strict comparison lets the earlier registry entry win a tie.
    for (Light* l : Registry())
        if (l->type == LightType::Directional && (!best || l->intensity > best->intensity)) best = l;
    return best;
}

}  // namespace rl
