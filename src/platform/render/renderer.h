#pragma once
// What every drawable component shares: materials, a property block, shadow
// switches and world bounds. Enabled renderers on active objects register
// themselves, so the renderer walks a flat list instead of the scene.
#include <memory>
#include <vector>

#include "platform/core/object.h"
#include "platform/render/material.h"
#include "platform/render/material_property_block.h"
#include "platform/render/mesh.h"

namespace rl {

enum class ShadowCastingMode { Off, On, TwoSided, ShadowsOnly };

class Renderer : public Component {
public:
    Renderer() = default;
    Renderer(const Renderer& o);
    ~Renderer() override;
    bool WantsFrameCallbacks() const override { return false; }

    // The first material slot, shared with everything else that holds it.
    std::shared_ptr<Material> sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0]; }
    void SetSharedMaterial(std::shared_ptr<Material> m);
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> m);
    // This renderer's own copy of the first material, made on first use; editing it
    // changes this renderer only.
    std::shared_ptr<Material> material();
    void SetMaterial(std::shared_ptr<Material> m) { SetSharedMaterial(std::move(m)); }

    void SetPropertyBlock(const MaterialPropertyBlock& block);
    void GetPropertyBlock(MaterialPropertyBlock& out) const { out = block_; }
    bool HasPropertyBlock() const { return !block_.isEmpty(); }
    const MaterialPropertyBlock& propertyBlock() const { return block_; }

    ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
    bool receiveShadows = true;
    // Transparent draws are ordered by this first, then by render queue, then by distance.
    int sortingOrder = 0;

    // World-space box around what this renderer draws.
    virtual Bounds bounds() const = 0;
    // The object's local-to-world matrix, cached until its transform changes.
    const Matrix4& localToWorldMatrix() const;

    // Every enabled renderer on an active object, in no particular order.
    static const std::vector<Renderer*>& All();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Unregister();
    std::vector<std::shared_ptr<Material>> materials_;
    std::shared_ptr<Material> instance_;  // made by material()
    MaterialPropertyBlock block_;
    int registryIndex_ = -1;
    mutable Matrix4 worldCache_{1.0f};
    mutable uint64_t worldVersion_ = ~uint64_t(0);
};

}  // namespace rl
