#include "platform/render/light.h"

#include "platform/render/render_settings.h"

namespace rl {

namespace {
std::vector<Light*>& Registry() {
    static std::vector<Light*> r;
    return r;
}
}  // namespace

Light::Light(const Light& o)
    : Component(o), type(o.type), color(o.color), intensity(o.intensity), range(o.range), shadows(o.shadows),
      shadowStrength(o.shadowStrength), shadowBias(o.shadowBias), shadowNormalBias(o.shadowNormalBias),
      cullingMask(o.cullingMask) {}

Light::~Light() { Unregister(); }

const std::vector<Light*>& Light::All() { return Registry(); }

void Light::OnEnable() {
    if (registryIndex_ >= 0) return;
    registryIndex_ = static_cast<int>(Registry().size());
    Registry().push_back(this);
}

void Light::OnDisable() { Unregister(); }

void Light::Unregister() {
    if (registryIndex_ < 0) return;
    auto& r = Registry();
    size_t i = static_cast<size_t>(registryIndex_);
    if (i < r.size() && r[i] == this) {
        r[i] = r.back();
        r[i]->registryIndex_ = registryIndex_;
        r.pop_back();
    }
    registryIndex_ = -1;
}

Light* Light::Sun() {
    if (Light* s = RenderSettings::sun.get(); s && s->isActiveAndEnabled() && s->type == LightType::Directional) return s;
    Light* best = nullptr;
    for (Light* l : Registry())
        if (l->type == LightType::Directional && (!best || l->intensity > best->intensity)) best = l;
    return best;
}

}  // namespace rl
