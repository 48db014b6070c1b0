#pragma once
// One mission on the missions panel: title, description, progress bar and count, reward
// and the claim button with its result message.
#include <string>

#include "platform/core/object.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rtl_label.h"

namespace rl {

class Button;
class Image;
class RtlLabel;
struct DailyMissionSnapshot;

class DailyMissionCard final : public Component {
public:
    Ref<RtlLabel> titleLabel, descriptionLabel, progressLabel, rewardLabel, claimLabel, feedbackLabel;
    Ref<Image> progressFill;
    Ref<Button> claimButton;
    std::string missionId;

    void Bind(const DailyMissionSnapshot& mission);
    void Claim();

    bool WantsFrameCallbacks() const override { return false; }

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace rl
