#pragma once
// The road darkens one tone every stepDistance of run distance; the tone step is also
// the game's difficulty. Follower materials keep their tint relative to the ground.
#include <memory>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/object.h"

namespace rl {

class Material;
class WorldGenerator;

class GroundColorProgress final : public Component {
public:
    Ref<WorldGenerator> worldGenerator;
    float stepDistance = 600.0f;
    float blendDuration = 2.0f;
    std::vector<Color> tones;
    Color darkestTone{0.22f, 0.22f, 0.24f, 1.0f};
    int generatedSteps = 10;
    std::vector<std::shared_ptr<Material>> followerMaterials;

    std::shared_ptr<Material> groundMaterial;
    std::vector<std::shared_ptr<Material>> followerSources, followerCopies;
    std::vector<Color> followerRatios;
    std::vector<Color> activeTones;
    Color currentColor, blendFrom;
    float blendProgress = 1.0f;
    int targetIndex = 0;

    static constexpr const char* BaseColorId = "_BaseColor";
    // 0 .. 1 with the run distance: the current step over the last step; 0 when it could
    // not set itself up (no road material).
    float Progress() const;
    // Makes every renderer under root use the follower copies of their materials.
    void Follow(Transform* root) const;

    // Set up with the road's material: until then (or without one) it has no tone to give.
    bool Ready() const { return ready; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Apply(const Color& k);
    bool ready = false;  // set up with the road's material
};

}  // namespace rl
