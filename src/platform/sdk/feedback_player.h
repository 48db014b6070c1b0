#pragma once
// Plays a scene-configured sequence of short screen effects (a punch of a label, a shake
// of the camera, a flash of a graphic) each time something is worth marking.
#include <vector>

#include "platform/core/mathf.h"
#include "platform/core/object.h"

namespace rl {

class FeedbackPlayer final : public Component {
public:
    enum class Kind { PunchScale, PunchPosition, ShakePosition };
    struct Feedback {
        Kind kind = Kind::PunchScale;
        Ref<Transform> target;
        Vector3 amount{0.2f};
        float duration = 0.25f;
        int vibrato = 8;
        float delay = 0.0f;
    };
    std::vector<Feedback> feedbacks;
    bool WantsFrameCallbacks() const override { return false; }

    // Restarts every effect from its target's resting pose.
    void PlayFeedbacks();
    int playCount() const { return playCount_; }

private:
    struct Rest {
        Vector3 position{0.0f};
        Vector3 scale{1.0f};
        bool known = false;
    };
    std::vector<Rest> rest_;
    int playCount_ = 0;
};

}  // namespace rl
