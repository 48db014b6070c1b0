/*
 * Moves the road material's colour, and those of the follower materials, through a list of tones
 * as the run distance grows. Awake replaces the generator's material with a runtime copy and
 * prepares the tones and follower copies, so the source materials keep their colours. Update
 * chooses the target tone and blends towards it, and Apply writes each blended colour to the
 * copies. Follow swaps the copies into an object's renderers and does nothing until Awake has
 * succeeded.
 */
#include "world/ground_color_progress.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "profile/player_profile.h"
#include "world/world_generator.h"
#include "services/game_services.h"

namespace rl {

namespace {
// A follower channel of 0.3 over a ground channel of 0.6 gives 0.5. A ground channel near zero has
// no usable ratio, so 1 makes the follower take the ground's value there.
float Ratio(float v, float ref) { return ref > 0.001f ? v / ref : 1.0f; }
}  // namespace

float GroundColorProgress::Progress() const {
    if (!ready || activeTones.size() < 2) return 0.0f;
    // Uses the target step, not the blend, so it jumps as soon as a new step is reached: index 5
    // of 11 tones gives 0.5.
    return static_cast<float>(targetIndex) / static_cast<float>(activeTones.size() - 1);
}

void GroundColorProgress::Awake() {
    if (!worldGenerator) worldGenerator = GetComponent<WorldGenerator>();
    WorldGenerator* gen = worldGenerator.get();
    if (!gen || !gen->meshMaterial) {
        SetEnabled(false);
        return;
    }
    groundMaterial = std::make_shared<Material>(*gen->meshMaterial);
    groundMaterial->name = gen->meshMaterial->name + " (Runtime)";
    // Whatever takes the material from the generator after this shares the instance that Apply
    // recolours.
    gen->meshMaterial = groundMaterial;
    Color c = groundMaterial->GetColor(BaseColorId);

    if (!tones.empty()) {
        activeTones = tones;
    } else {
        float h, s, v, dh, ds, dv;
        Color::RGBToHSV(c, h, s, v);
        Color::RGBToHSV(darkestTone, dh, ds, dv);
        int steps = std::max(0, generatedSteps);
        activeTones.clear();
        // The inclusive bound makes steps + 1 tones: 10 steps give 11, with t = 0.5 at i = 5. Hue
        // stays the ground's own; only saturation and value move towards darkestTone.
        for (int i = 0; i <= steps; ++i) {
            float t = steps > 0 ? static_cast<float>(i) / static_cast<float>(steps) : 0.0f;
            Color tone = Color::HSVToRGB(h, s + (ds - s) * t, v + (dv - v) * t);
            tone.a = 1.0f;
            activeTones.push_back(tone);
        }
    }

    // These three lists run parallel to followerMaterials; a null copy marks an entry that is left
    // alone.
    followerSources.assign(followerMaterials.size(), nullptr);
    followerCopies.assign(followerMaterials.size(), nullptr);
    followerRatios.assign(followerMaterials.size(), Color(1, 1, 1, 1));
    for (size_t i = 0; i < followerMaterials.size(); ++i) {
        const auto& m = followerMaterials[i];
        if (!m || !m->HasProperty(BaseColorId)) continue;
        followerSources[i] = m;
        followerCopies[i] = std::make_shared<Material>(*m);
        followerCopies[i]->name = m->name + " (Runtime)";
        Color own = m->GetColor(BaseColorId);
        followerRatios[i] = Color(Ratio(own.r, c.r), Ratio(own.g, c.g), Ratio(own.b, c.b), own.a);
    }
    ready = true;
    currentColor = activeTones.empty() ? c : activeTones[0];
    blendFrom = currentColor;
    Apply(currentColor);
}

void GroundColorProgress::Apply(const Color& k) {
    if (groundMaterial) groundMaterial->SetColor(BaseColorId, k);
    for (size_t i = 0; i < followerCopies.size(); ++i) {
        if (!followerCopies[i]) continue;
        const Color& r = followerRatios[i];
        // The colour channels scale with the ground, but r.a holds the follower's own alpha, not a
        // ratio.
        followerCopies[i]->SetColor(BaseColorId, Color(k.r * r.r, k.g * r.g, k.b * r.b, r.a));
    }
}

void GroundColorProgress::Update() {
    if (activeTones.empty()) return;
    if (Services().profile().IsRunActive() && stepDistance > 0.0f) {
        float steps = std::floor(Services().profile().CurrentRun().distance / stepDistance);
        int last = static_cast<int>(activeTones.size()) - 1;
        // At distance 1300 with stepDistance 600 the index is 2. Comparing as floats before the
        // cast keeps a huge distance from overflowing the int.
        int idx = steps >= static_cast<float>(last) ? last : static_cast<int>(steps);
        if (idx != targetIndex) {
            // Starting from the colour now shown avoids a jump when the step changes in mid-blend.
            blendFrom = currentColor;
            blendProgress = 0.0f;
            targetIndex = idx;
        }
    }
    // Outside the run check, so a blend already begun still finishes after the run ends.
    if (blendProgress < 1.0f) {
        // A duration of zero or less finishes at once and avoids the division.
        blendProgress = blendDuration <= 0.0f ? 1.0f : std::min(1.0f, blendProgress + Time::deltaTime() / blendDuration);
        float p = blendProgress;
        // Smoothstep eases both ends of the blend: p = 0.25 gives about 0.156, p = 0.5 gives 0.5.
        float s = 3.0f * p * p - 2.0f * p * p * p;
        const Color& to = activeTones[static_cast<size_t>(targetIndex)];
        currentColor = blendFrom + Color(to.r - blendFrom.r, to.g - blendFrom.g, to.b - blendFrom.b, to.a - blendFrom.a) * s;
        Apply(currentColor);
    }
}

void GroundColorProgress::Follow(Transform* root) const {
    if (!ready || followerSources.empty() || !root) return;
    std::vector<MeshRenderer*> renderers;
    root->gameObject()->GetComponentsInChildren<MeshRenderer>(renderers, true);
    for (MeshRenderer* r : renderers) {
        std::vector<std::shared_ptr<Material>> list = r->sharedMaterials();
        bool replaced = false;
        for (auto& m : list) {
            for (size_t i = 0; i < followerSources.size(); ++i) {
                // Matches by material identity, so a renderer that already has the copies is left
                // unchanged by a repeated call.
                if (m && followerSources[i] && followerCopies[i] && m == followerSources[i]) {
                    m = followerCopies[i];
                    replaced = true;
                    break;
                }
            }
        }
        if (replaced) r->SetSharedMaterials(std::move(list));
    }
}

void GroundColorProgress::OnDestroy() {
    // Must go together with the copies: Follow loops over followerSources, which keeps its size,
    // and indexes followerCopies, which is emptied here.
    ready = false;
    groundMaterial.reset();
    followerCopies.clear();
}

}  // namespace rl
