#pragma once
// The profile panel of the menu: records, lifetime totals and the last run, rewritten from
// the profile whenever it changes. Fills multi-line blocks or rows of value labels, or both.
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/ui/button.h"
#include "platform/ui/rtl_label.h"

namespace rl {

class Button;
class RtlLabel;

class ProfileStatsController final : public Component {
public:
    Ref<GameObject> profilePanel;
    Ref<Button> openButton, closeButton;
    Ref<RtlLabel> bestScoreLabel, longestRunLabel, bestDistanceLabel;
    Ref<RtlLabel> lifetimeStatsRightLabel, lifetimeStatsLeftLabel;
    Ref<RtlLabel> lastRunRightLabel, lastRunLeftLabel;
    std::vector<Ref<RtlLabel>> lifetimeValueLabels;
    std::vector<Ref<RtlLabel>> lastRunValueLabels;

    void Open();
    void Close();
    void Refresh();
    bool IsOpen() const;
    static void SetText(RtlLabel* label, const std::string& value);
    static void SetValues(const std::vector<Ref<RtlLabel>>& labels, const std::vector<std::string>& values);

    bool WantsFrameCallbacks() const override { return false; }

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace rl
