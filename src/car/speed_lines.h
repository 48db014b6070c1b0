#pragma once
// Streaks of wind past the screen while the car runs faster than the road's cruising speed
// (nitro): thin lines fly outwards from the tube's far centre, as many as the boost is
// strong, and a whoosh marks each fresh press. A pool of HUD images built before the first
// frame; playing takes nothing from the heap, and the look draws on its own generator, so a
// seeded run builds the same road with or without it.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/object.h"
#include "platform/core/random.h"

namespace rl {

class Camera;
class CameraFollow;
class Image;
class RectTransform;
class Texture2D;
class Transform;
struct Sprite;

class SpeedLines final : public Component {
public:
    Ref<CameraFollow> cameraFollow;
    Ref<Camera> viewCamera;          // optional: the centre is the screen's middle without it
    Ref<RectTransform> hudCanvas;
    Ref<Transform> drawUnder;        // optional: the streaks are drawn just under it
    int poolSize = 28;
    float maxRate = 80.0f;           // streaks a second at full strength
    float lifetime = 0.32f;          // seconds
    float length = 380.0f;           // canvas units
    float thickness = 7.0f;
    float innerRadius = 0.42f;       // where a streak starts, of the half screen
    float travel = 0.75f;            // how far out it flies, of the half screen
    Color color{0.94f, 0.98f, 1.0f, 0.8f};
    bool playWhoosh = true;

    // How strong the streaks run: the nitro amount, or the speed over cruise where that is more.
    float Strength() const;
    int ActiveCount() const;
    int WhooshCount() const { return whooshes; }
    // The tube's far centre on the canvas, in the canvas's local units.
    Vector2 CentreOnCanvas() const;
    // Where the tube's far end shows, in a rect's local units from its middle (the middle
    // itself without a camera, or when the far end is behind it).
    static Vector2 TubeCentre(const Camera* camera, const RectTransform* rect);
    // Alpha of a 128 x 8 streak texture at row r (0..7) and column k (0..127): soft across,
    // fading in along its length and cut off quickly at the head. The gate's lines share it.
    static uint8_t StreakAlpha(int row, int column);
    // That streak as a white texture (kept alive by `keep`) and its sprite.
    static std::shared_ptr<Sprite> MakeStreakSprite(const char* name, std::shared_ptr<Texture2D>& keep);
    // A pool of `count` hidden streak images under a full-canvas container named `name`, drawn
    // just under `drawUnder` where it is the canvas's child; the pool goes into `out`.
    static void BuildStreakPool(RectTransform* canvas, Transform* drawUnder, const char* name, const char* itemName,
                                int count, const std::shared_ptr<Sprite>& sprite, std::vector<Ref<Image>>& out);

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct Streak {
        bool flying = false;
        float time = 0.0f;
        float life = 0.3f;
        float peak = 1.0f;
        Vector2 from{0.0f}, to{0.0f};
    };
    void Build();
    void Launch(float strength);
    void Fly(size_t i, float dt);

    std::vector<Ref<Image>> images;
    std::vector<Streak> streaks;
    std::shared_ptr<Texture2D> texture;
    float spawnCredit = 0.0f;
    float lastNitro = 0.0f;
    bool nitroRising = false;
    int whooshes = 0;
    Rng rng{0x51ee7u};
};

}  // namespace rl
