#pragma once
// Sets the game scene's lights for the graphics tier when the scene is created: the sun's
// angle, strength and shadow mode, whether it turns with the world, the extra point light
// that only the high tier pays for, and the car's soft patch where the sun casts no shadow.
// Runs before ordinary components (order -100). Every frame it grades the scene's colour by
// the ground's tone, so each stretch of the run has its own mood on either tier.
#include <vector>

#include "platform/core/object.h"
#include "platform/render/light.h"
#include "platform/render/render_settings.h"

namespace rl {

class BasicMovement;
class GroundColorProgress;

class GameSceneQuality final : public Component {
public:
    struct SunSetup {
        Vector3 rotation{0.0f};  // Euler angles in degrees
        float intensity = 1.0f;
        LightShadows shadows = LightShadows::None;
        bool rotatesWithWorld = false;
    };

    Ref<Light> sun;
    Ref<BasicMovement> sunMovement;
    Ref<Light> pointLight;
    // Shown where the sun casts no shadow (the high tier), hidden where the car has a real one.
    Ref<GameObject> carBlobShadow;
    Ref<GroundColorProgress> ground;  // the road's tone, which the colour mood follows
    SunSetup highSun{Vector3(18.81f, 300.06f, 352.43f), 0.6f, LightShadows::None, true};
    SunSetup lowSun{Vector3(70.0f, 160.0f, 0.0f), 0.55f, LightShadows::Hard, false};
    // The grade of the ground's tones from the first to the darkest, spread evenly over
    // them; a tone between two takes the blend of its neighbours.
    std::vector<ColorGrade> moods = DefaultMoods();

    // Fresh morning, plain day, golden afternoon, dusk, night.
    static std::vector<ColorGrade> DefaultMoods();
    // The grade at progress 0 (the first tone) .. 1 (the darkest); neutral without moods.
    static ColorGrade GradeAt(const std::vector<ColorGrade>& moods, float progress);
    // How far the ground's colour has gone from its first tone towards its darkest (0..1),
    // blends between tones included.
    static float ToneProgress(const GroundColorProgress& ground);

    bool WantsFrameCallbacks() const override { return true; }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
};

}  // namespace rl
