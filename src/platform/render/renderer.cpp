/*
 * Keeps the flat list of enabled renderers and the material slots and cached world matrix of one
 * renderer. Enabling adds it to the list, and disabling or destruction takes it out through the
 * same slot index. Setters replace slot 0 or the whole list, and material() puts a private copy
 * into slot 0.
 */
#include "platform/render/renderer.h"

#include "platform/core/transform.h"
#include "platform/render/swap_registry.h"

namespace rl {

namespace {
std::vector<Renderer*>& Registry() {
    static std::vector<Renderer*> r;
    return r;
}
}  // namespace

// A copy (a cloned template) shares the materials but is not yet registered.
Renderer::Renderer(const Renderer& o)
    : Component(o), shadowCastingMode(o.shadowCastingMode), receiveShadows(o.receiveShadows),
      sortingOrder(o.sortingOrder), materials_(o.materials_), instance_(o.instance_), block_(o.block_) {}

// Does nothing after OnDisable, since the slot is then -1; otherwise it keeps a dead pointer out
// of the list.
Renderer::~Renderer() { Unregister(); }

const std::vector<Renderer*>& Renderer::All() { return Registry(); }

void Renderer::OnEnable() { SwapRegistryAdd(Registry(), this, &Renderer::registryIndex_); }

void Renderer::OnDisable() { Unregister(); }

void Renderer::Unregister() { SwapRegistryRemove(Registry(), this, &Renderer::registryIndex_); }

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    if (materials_.empty()) materials_.push_back(std::move(m));
    else materials_[0] = std::move(m);
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> m) { materials_ = std::move(m); }

std::shared_ptr<Material> Renderer::material() {
    std::shared_ptr<Material> current = sharedMaterial();
    // If slot 0 was given another material since, the test fails and that one is copied anew.
    if (instance_ && current == instance_) return instance_;
    instance_ = current ? std::make_shared<Material>(*current) : std::make_shared<Material>();
    if (current) instance_->name = current->name + " (Instance)";
    SetSharedMaterial(instance_);
    return instance_;
}

const Matrix4& Renderer::localToWorldMatrix() const {
    Transform* t = transform();
    if (!t) return worldCache_;
    // worldVersion_ starts at the largest 64-bit value, so the first call fills the cache.
    if (t->version() != worldVersion_) {
        worldCache_ = t->localToWorldMatrix();
        worldVersion_ = t->version();
    }
    return worldCache_;
}

void Renderer::SetPropertyBlock(const MaterialPropertyBlock& block) { block_ = block; }

}  // namespace rl
