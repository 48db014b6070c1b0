/*
 * Picks one of two light setups once, in Awake, then rewrites the scene's colour grade every
 * frame. Update gets a 0..1 fraction from ToneProgress, and GradeAt turns it into a blend of two
 * neighbouring moods. The result goes into the static RenderSettings::grade, which outlives this
 * component, so OnDestroy puts the default grade back.
 */
#include "world/game_scene_quality.h"

#include <algorithm>
#include <cmath>

#include "services/game_services.h"
#include "world/basic_movement.h"
#include "world/ground_color_progress.h"

namespace rl {

namespace {
// The comma expression registers the order as a side effect of initialising the constant, so no
// explicit call is needed.
[[maybe_unused]] const bool kOrderSet = (SetExecutionOrder<GameSceneQuality>(-100), true);

float Luma(const Color& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }
}  // namespace

std::vector<ColorGrade> GameSceneQuality::DefaultMoods() {
    // light (the sun), shade (ambient), fog and background. The lamps and lit parts keep
    // their own colour, so they stand out more as the mood darkens.
    return {
        {{1.00f, 0.97f, 0.90f, 1.0f}, {0.94f, 0.98f, 1.06f, 1.0f}, {1.00f, 0.99f, 0.97f, 1.0f}},
        {{1.05f, 1.03f, 1.00f, 1.0f}, {1.00f, 1.00f, 1.00f, 1.0f}, {1.00f, 1.00f, 1.00f, 1.0f}},
        {{1.14f, 0.98f, 0.78f, 1.0f}, {1.00f, 0.90f, 0.84f, 1.0f}, {1.06f, 0.93f, 0.80f, 1.0f}},
        {{1.08f, 0.80f, 0.76f, 1.0f}, {0.84f, 0.78f, 1.00f, 1.0f}, {0.90f, 0.74f, 0.86f, 1.0f}},
        {{0.72f, 0.80f, 1.06f, 1.0f}, {0.58f, 0.68f, 1.00f, 1.0f}, {0.50f, 0.57f, 0.80f, 1.0f}},
    };
}

ColorGrade GameSceneQuality::GradeAt(const std::vector<ColorGrade>& moods, float progress) {
    if (moods.empty()) return ColorGrade{};
    if (moods.size() == 1) return moods[0];
    // clamp would pass a NaN through, and converting that to an index below is undefined;
    // infinities also count as 0.
    const float p = std::isfinite(progress) ? std::clamp(progress, 0.0f, 1.0f) : 0.0f;
    const float at = p * static_cast<float>(moods.size() - 1);
    // With five moods, progress 0.6 gives at = 2.4: moods 2 and 3 blended by 0.4. At progress 1,
    // at is 4 and the min holds i at 3, so i + 1 stays in range and the blend weight of 1 yields
    // the last mood.
    const size_t i = std::min(static_cast<size_t>(at), moods.size() - 2);
    return ColorGrade::Lerp(moods[i], moods[i + 1], at - static_cast<float>(i));
}

float GameSceneQuality::ToneProgress(const GroundColorProgress& ground) {
    if (ground.activeTones.size() < 2) return 0.0f;
    const float first = Luma(ground.activeTones.front()), last = Luma(ground.activeTones.back());
    // Tones of one brightness: follow the step reached instead of the colour.
    if (std::fabs(first - last) < 1e-3f) return ground.Progress();
    // First luma 0.8, last 0.2 and current 0.5 give 0.3 / 0.6 = 0.5. The signs cancel, so tones
    // that brighten work too.
    return std::clamp((first - Luma(ground.currentColor)) / (first - last), 0.0f, 1.0f);
}

void GameSceneQuality::Awake() {
    const bool high = Services().quality().IsHigh();
    if (Light* p = pointLight.get()) p->SetEnabled(high);
    const SunSetup& setup = high ? highSun : lowSun;
    if (Light* s = sun.get()) {
        s->transform()->SetRotation(Euler(setup.rotation.x, setup.rotation.y, setup.rotation.z));
        s->intensity = setup.intensity;
        s->shadows = setup.shadows;
    }
    if (BasicMovement* m = sunMovement.get()) m->SetEnabled(setup.rotatesWithWorld);
    if (GameObject* blob = carBlobShadow.get()) blob->SetActive(setup.shadows == LightShadows::None);
    RenderSettings::grade = GradeAt(moods, 0.0f);
}

void GameSceneQuality::Update() {
    const GroundColorProgress* g = ground.get();  // a scene without a road keeps the first mood
    RenderSettings::grade = GradeAt(moods, g && g->Ready() ? ToneProgress(*g) : 0.0f);
}

void GameSceneQuality::OnDestroy() { RenderSettings::grade = ColorGrade{}; }

}  // namespace rl
