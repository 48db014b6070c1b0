#pragma once
// The missions panel: the day's three mission cards, how many are done, the login streak
// and a live countdown to the next UTC midnight, and the badge of rewards waiting to be
// claimed on the panel's open button.
#include <vector>

#include "platform/core/object.h"
#include "platform/ui/button.h"
#include "platform/ui/rtl_label.h"
#include "garage/daily_mission_card.h"

namespace rl {

class Button;
class DailyMissionCard;
class RtlLabel;

class DailyMissionsController final : public Component {
public:
    Ref<GameObject> missionsPanel;
    Ref<Button> openButton, closeButton;
    Ref<RtlLabel> resetTimerLabel, streakLabel, completionLabel;
    Ref<GameObject> claimBadge;
    Ref<RtlLabel> claimBadgeLabel;
    std::vector<Ref<DailyMissionCard>> cards;

    void Open();
    void Close();
    void Refresh();
    void RefreshTimer();
    Routine UpdateResetTimer();
    bool IsOpen() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    RoutineHandle timerRoutine{};
    long long checkedDay_ = -1;  // the UTC day whose missions were last confirmed
};

}  // namespace rl
