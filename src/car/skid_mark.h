#pragma once
// One piece of a skid-mark streak: a strip of road-hugging quads from where the tyre was
// (the end of the streak's previous mark, carried along with the road) to where it is now.
// It lies a hair above the surface, following the bumps through a middle section, and
// fades out over its life. Marks belong to the car's pool and are reused.
#include <memory>

#include "platform/core/object.h"
#include "platform/render/material_property_block.h"

namespace rl {

class Mesh;
class MeshRenderer;

class SkidMark final : public Component {
public:
    float surfaceLift = 0.025f;  // above the road, so the strip never fights it for depth
    float peakAlpha = 0.75f;
    float holdTime = 0.25f;      // seconds at full strength
    float fadeTime = 0.6f;       // then fading to nothing

    // A point on the road and its normal, in world space.
    struct SurfacePoint {
        Vector3 point{0.0f};
        Vector3 normal{0.0f, 1.0f, 0.0f};
    };
    // Shapes the strip through three sections across the road (start, middle, end): for
    // each, its left and right edge on the surface, in world space. The object must already
    // sit where it will ride (on its road piece). `end` is where the streak goes on from.
    void Lay(const SurfacePoint (&edges)[6], const SurfacePoint& end);
    // The end of the strip now, in world space, and the road's normal there.
    SurfacePoint End() const;
    float Age() const { return age; }
    float Alpha() const { return alpha; }

    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    void SetAlpha(float a);
    std::shared_ptr<Mesh> mesh;
    Ref<MeshRenderer> meshRenderer;
    MaterialPropertyBlock block;
    Vector3 endLocal{0.0f};
    Vector3 endNormalLocal{0.0f, 1.0f, 0.0f};
    float age = 0.0f;
    float alpha = -1.0f;
};

}  // namespace rl
