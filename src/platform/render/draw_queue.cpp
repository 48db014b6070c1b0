/*
 * Turns the renderer list into draw lists in two steps: Collect filters renderers into opaque,
 * transparent, caster and glow lists, then Build sorts the opaque and transparent lists, cuts
 * lists into runs and writes the instance buffer. CullCasters and SortCasters act on the caster
 * list in between, so they belong after Collect and before Build. Items hold raw pointers to
 * renderers, meshes and materials, which must therefore outlive the use of the lists. The vectors
 * are cleared rather than replaced, so a reused queue keeps its capacity between views.
 */
#include "platform/render/draw_queue.h"

#include <algorithm>
#include <memory>

#include "platform/core/object.h"
#include "platform/render/camera.h"
#include "platform/render/geometry_utility.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system_renderer.h"
#include "platform/render/shader.h"

namespace rl {

bool GlowFor(const Bounds& b, const Color& emission, Glow& out) {
    const float peak = std::max({emission.r, emission.g, emission.b});
    const float size = 2.0f * std::max({b.extents.x, b.extents.y, b.extents.z});
    // Written as negated comparisons so that a NaN peak or size is turned down too.
    if (!(peak >= kGlowMinEmission) || !(size <= kGlowMaxSize)) return false;
    // About three times the part across; at its middle a halo is about half as bright as
    // its light, fading to nothing at the rim.
    out.center = b.center;
    // A part 0.4 across gets a radius of 0.72; the cap of 2 takes over from a size of about 1.25.
    out.radius = std::min(1.5f * size + 0.12f, 2.0f);
    // Scales an over-bright colour down without changing its hue: a peak of 3 gives k = 0.2, so
    // its strongest channel becomes 0.6. Peaks up to 1 are just multiplied by 0.6.
    const float k = 0.6f / std::max(1.0f, peak);
    out.color = Color(emission.r * k, emission.g * k, emission.b * k, 1.0f);
    return true;
}

// Refills the four item lists but leaves the runs and instances of the previous Build in place, so
// those match the new lists only once Build has run again. The visible count is added to, not
// reset.
void DrawQueue::Collect(const Camera& cam, const Plane planes[6], const Vector3& camPos, const Vector3& camFwd, bool glows,
                          RenderStats& stats) {
    opaque_.clear();
    transparent_.clear();
    casters_.clear();
    glows_.clear();
    // Static owners, because items keep only the raw pointer and the fallback has to live as long
    // as they do.
    static const std::shared_ptr<Material> kFallbackMesh = Material::Create(ShaderKind::Lit, "Fallback");
    static const std::shared_ptr<Material> kFallbackParticles = Material::Create(ShaderKind::AdditiveParticles, "Fallback Particles");
    for (Renderer* r : Renderer::All()) {
        GameObject* go = r->gameObject();
        // The mask keeps the shift within 0 to 31; layer 33 would test bit 1.
        if (!go || (cam.cullingMask & (1 << (go->layer & 31))) == 0) continue;
        if (auto* mr = dynamic_cast<MeshRenderer*>(r)) {
            Mesh* mesh = mr->mesh();
            if (!mesh || mesh->vertexCount() == 0 || mesh->triangles().size() < 3) continue;
            const Bounds b = mr->bounds();
            const float depth = glm::dot(b.center - camPos, camFwd);
            // Chosen before the caster is queued, so the shadow and the visible part use the same
            // mesh. An empty LOD mesh is passed over, leaving the full one.
            if (mr->lodMesh && mr->lodDistance > 0.0f && depth > mr->lodDistance && mr->lodMesh->vertexCount() > 0 &&
                mr->lodMesh->triangles().size() >= 3)
                mesh = mr->lodMesh.get();
            if (mr->shadowCastingMode != ShadowCastingMode::Off)
                casters_.push_back({r, mesh, nullptr, 0.0f, 0, 0, DrawItemKind::Mesh, true, 0});
            if (mr->shadowCastingMode == ShadowCastingMode::ShadowsOnly) continue;
            if (!GeometryUtility::TestPlanesAABB(planes, b)) continue;
            ++stats.visibleRenderers;
            const auto& mats = mr->sharedMaterials();
            // At least one slot, so a renderer with no materials is still drawn, with the
            // fallback.
            size_t slots = std::max<size_t>(1, mats.size());
            for (size_t i = 0; i < slots; ++i) {
                Material* m = i < mats.size() && mats[i] ? mats[i].get() : kFallbackMesh.get();
                DrawItem item{r, mesh, m, depth, m->renderQueue(), r->sortingOrder, DrawItemKind::Mesh, m->enableInstancing, 0};
                Glow glow;
                if (glows && GlowFor(b, m->GetColor(Shader::EmissionColorId()), glow)) glows_.push_back(glow);
                // Queue 2500 itself still counts as opaque.
                if (m->renderQueue() > 2500) transparent_.push_back(item);
                else opaque_.push_back(item);
            }
        } else if (auto* pr = dynamic_cast<ParticleSystemRenderer*>(r)) {
            ParticleSystem* ps = pr->system();
            if (!ps || ps->particleCount() == 0) continue;
            Bounds b = pr->bounds();
            if (!GeometryUtility::TestPlanesAABB(planes, b)) continue;
            ++stats.visibleRenderers;
            Material* m = pr->sharedMaterial() ? pr->sharedMaterial().get() : kFallbackParticles.get();
            float depth = glm::dot(b.center - camPos, camFwd);
            transparent_.push_back({r, nullptr, m, depth, m->renderQueue(), r->sortingOrder, DrawItemKind::Particles, false, 0});
        }
    }
}

// Only ever widens lo and hi, so the caller must set their starting values; with no caster kept
// they come back unchanged. Survivors are moved to the front of the list in place, which keeps
// their order.
void DrawQueue::CullCasters(const Plane planes[6], const Matrix4& lightRot, Vector2& lo, Vector2& hi) {
    size_t kept = 0;
    for (size_t i = 0; i < casters_.size(); ++i) {
        const Bounds b = casters_[i].renderer->bounds();
        if (!GeometryUtility::TestPlanesAABB(planes, b)) continue;
        casters_[kept++] = casters_[i];
        for (int c = 0; c < 8; ++c) {
            // The bits of c pick the signs: c = 5 is +x, -y, +z.
            const Vector3 corner = b.center + b.extents * Vector3(c & 1 ? 1.0f : -1.0f, c & 2 ? 1.0f : -1.0f, c & 4 ? 1.0f : -1.0f);
            const Vector3 l = Vector3(lightRot * Vector4(corner, 1.0f));
            lo = glm::min(lo, Vector2(l));
            hi = glm::max(hi, Vector2(l));
        }
    }
    casters_.resize(kept);
}

// Build does not sort casters and merges only neighbours of one mesh, so skipping this costs extra
// draws.
void DrawQueue::SortCasters() {
    std::sort(casters_.begin(), casters_.end(), [](const DrawItem& a, const DrawItem& b) { return a.mesh < b.mesh; });
}

// Appends one instance and records its index in the item. Casters carry no material and start from
// white, alpha 1 and flash 0; values in the renderer's property block then override either source.
void DrawQueue::Push(DrawItem& it) {
    it.firstInstance = static_cast<uint32_t>(instances_.size());
    InstanceData d;
    ToFloats(it.renderer->localToWorldMatrix(), d.model);
    Color c = it.material ? it.material->color() : Color::white();
    float alpha = it.material ? it.material->GetFloat(Shader::AlphaId()) : 1.0f;
    float flash = it.material ? it.material->GetFloat(Shader::FlashId()) : 0.0f;
    const MaterialPropertyBlock& block = it.renderer->propertyBlock();
    if (!block.isEmpty()) {
        Vector4 v;
        if (block.TryGet(Shader::BaseColorId(), v)) c = {v.x, v.y, v.z, v.w};
        if (block.TryGet(Shader::AlphaId(), v)) alpha = v.x;
        if (block.TryGet(Shader::FlashId(), v)) flash = v.x;
    }
    ToFloats(c.ToVec4(), d.color);
    ToFloats(Vector4(alpha, flash, it.renderer->receiveShadows ? 1.0f : 0.0f, 0.0f), d.params);
    instances_.push_back(d);
}

// Instances are pushed in list order, so a run's instances are contiguous and start at the
// firstInstance of its first item. A group's `first` indexes the item list, not the buffer: after
// three casters, the first opaque item has firstInstance 3.
void DrawQueue::Build(bool withCasters) {
    // Opaque: grouped by material and mesh so a group is one instanced draw; groups
    // then go front to back by their nearest member so early depth rejects the rest.
    std::sort(opaque_.begin(), opaque_.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.material->sortId() != b.material->sortId()) return a.material->sortId() < b.material->sortId();
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        return a.depth < b.depth;
    });
    // Transparent: strictly back to front within a sorting order and queue.
    std::sort(transparent_.begin(), transparent_.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.depth != b.depth) return a.depth > b.depth;
        // Breaks depth ties between renderers, since std::sort is not stable and equal items could
        // otherwise swap places.
        return a.renderer < b.renderer;
    });

    // Every instance of this view goes into one buffer: casters, opaque, transparent meshes.
    instances_.clear();
    casterRuns_.clear();
    if (withCasters) {
        for (DrawItem& it : casters_) Push(it);
        for (uint32_t i = 0; i < casters_.size();) {
            uint32_t j = i + 1;
            while (j < casters_.size() && casters_[j].mesh == casters_[i].mesh) ++j;
            casterRuns_.push_back({i, j - i, 0.0f, 0});
            i = j;
        }
    }
    groups_.clear();
    for (uint32_t i = 0; i < opaque_.size();) {
        uint32_t j = i + 1;
        if (opaque_[i].instanceable)
            while (j < opaque_.size() && opaque_[j].material == opaque_[i].material && opaque_[j].mesh == opaque_[i].mesh) ++j;
        float nearest = opaque_[i].depth;
        for (uint32_t k = i; k < j; ++k) {
            Push(opaque_[k]);
            nearest = std::min(nearest, opaque_[k].depth);
        }
        groups_.push_back({i, j - i, nearest, opaque_[i].queue});
        i = j;
    }
    // Moves only the group records; the opaque list and its instances stay put, so the recorded
    // indices remain valid.
    std::sort(groups_.begin(), groups_.end(), [](const DrawGroup& a, const DrawGroup& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.nearest != b.nearest) return a.nearest < b.nearest;
        return a.first < b.first;
    });
    // Particle items get no instance here, so their firstInstance stays 0 and means nothing.
    for (DrawItem& it : transparent_)
        if (it.kind == DrawItemKind::Mesh) Push(it);
    transparentRuns_.clear();
    for (uint32_t i = 0; i < transparent_.size();) {
        const DrawItem& it = transparent_[i];
        uint32_t j = i + 1;
        if (it.kind == DrawItemKind::Mesh && it.instanceable)
            while (j < transparent_.size() && transparent_[j].kind == DrawItemKind::Mesh && transparent_[j].material == it.material &&
                   transparent_[j].mesh == it.mesh)
                ++j;
        // These runs are not sorted again, as that could break back to front order. Two items of
        // one mesh and material with particles between them stay three draws.
        transparentRuns_.push_back({i, j - i, it.depth, it.queue});
        i = j;
    }
}

}  // namespace rl
