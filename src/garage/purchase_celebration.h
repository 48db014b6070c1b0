#pragma once
// A short celebration of a car just bought: a burst of confetti from behind the car's card,
// a cheer that pops in and fades, and a pop of the car itself in the showroom. All on real
// time, and drawn over the garage without catching a touch.
#include <vector>

#include "platform/core/mathf.h"
#include "platform/core/object.h"

namespace rl {

class GarageCarCarousel;
class Image;
class RtlLabel;

class PurchaseCelebration final : public Component {
public:
    std::vector<Ref<Image>> pieces;  // the confetti, laid out by the scene at the burst's centre
    Ref<RtlLabel> cheerLabel;
    Ref<GameObject> root;            // shown while it plays
    Ref<GarageCarCarousel> showroom;
    float duration = 1.1f;
    float reach = 360.0f;            // layout units the pieces fly

    void Play();
    bool IsPlaying() const { return playing; }

protected:
    void Update() override;

private:
    bool playing = false;
    float elapsed = 0.0f;
    std::vector<Vector2> starts;
};

}  // namespace rl
