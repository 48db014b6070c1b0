/*
 * Reads the graphics tier once in Awake and pushes one of two sun setups to the lights and the
 * sun's movement, skipping unset references.
 */
#include "menu/game_scene_quality.h"

#include "menu/graphics_quality.h"
#include "world/basic_movement.h"

namespace rl {

namespace {
// The comma expression makes the call during static initialisation; the constant exists only to
// trigger it.
[[maybe_unused]] const bool kOrderSet = (SetExecutionOrder<GameSceneQuality>(-100), true);
}

void GameSceneQuality::Awake() {
    const bool high = GraphicsQuality::IsHigh();
    if (Light* p = pointLight.get()) p->SetEnabled(high);
    const SunSetup& setup = high ? highSun : lowSun;
    if (Light* s = sun.get()) {
        s->transform()->SetRotation(Euler(setup.rotation.x, setup.rotation.y, setup.rotation.z));
        s->intensity = setup.intensity;
        s->shadows = setup.shadows;
    }
    if (BasicMovement* m = sunMovement.get()) m->SetEnabled(setup.rotatesWithWorld);
}

}  // namespace rl
