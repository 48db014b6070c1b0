#pragma once
// The celebration of a gate: a ring of orange sparks and a soft flash from just above the
// car that fall behind with the road, a fan of speed lines streaking outwards across the
// HUD from around the screen centre, and a punch of the camera's field of view with a
// short shake. Everything is built before the first frame; playing it takes nothing from
// the heap.
#include <memory>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/object.h"
#include "platform/core/random.h"

namespace rl {

class CameraFollow;
class GameManager;
class Image;
class Material;
class ParticleSystem;
class RectTransform;
class Texture2D;
struct Sprite;

class PointPickupFeedback final : public Component {
public:
    std::shared_ptr<Material> particleMaterial;
    Ref<RectTransform> hudCanvas;  // optional
    Ref<Transform> drawUnder;      // optional: the lines are drawn just under it
    Ref<CameraFollow> cameraFollow;  // optional
    Color gateColor{1.0f, 0.62f, 0.12f, 1.0f};
    Color flashColor{1.0f, 0.6f, 0.15f, 0.6f};
    float burstHeight = 0.6f;
    int gateSparks = 32;
    float gateFlashSize = 3.2f;
    float fovPunch = 9.0f;
    float shakeStrength = 0.5f;
    float shakeTime = 0.3f;
    int speedLineCount = 18;
    Color speedLineColor{1.0f, 0.93f, 0.75f, 0.85f};
    float speedLineLength = 220.0f;
    float speedLineThickness = 5.0f;
    float speedLineTime = 0.42f;
    float speedLineInner = 0.55f;
    Ref<GameManager> manager;  // the run's controller, handed over by the scene
    Ref<ParticleSystem> sparks;
    Ref<ParticleSystem> flash;
    std::vector<Ref<Image>> lines;
    std::shared_ptr<Texture2D> lineTexture;

    void PlayGate();

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // The pieces, public so their rules can be checked directly.
    void BuildParticles();
    ParticleSystem* CreateSystem(const char* name, Transform* parent, int maxParticles);
    void BuildSpeedLines();
    void EmitGateBurst(const Vector3& center);
    void PlaySpeedLines();
    Vector3 CarCenter() const;
    Vector3 WorldDrift(float amount) const;
    // Alpha of the speed-line texture at row r (0..7) and column k (0..127).
    static uint8_t LineTextureAlpha(int row, int column);

private:
    // One line's flight, advanced on game time so it freezes with a pause.
    struct Flight {
        bool flying = false;
        float time = 0.0f;
        float delay = 0.0f;
        Vector2 from{0.0f}, to{0.0f};
    };
    void Fly(size_t i, float dt);
    std::vector<Flight> flights;
    // Its own generator: the look of a burst never shifts the road that --seed builds.
    Rng rng{0x9a7e5u};
};

}  // namespace rl
