/*
 * Shows one mission snapshot and claims its reward. Bind copies the snapshot into the labels, bar
 * and button and remembers the mission's id, which Claim later passes to the service. The card
 * keeps no progress of its own, so after a claim its button and counts change with the next Bind,
 * while Claim itself sets just the sound and the feedback text.
 */
#include "garage/daily_mission_card.h"

#include <algorithm>

#include "audio/audio_manager.h"
#include "audio/button_sound.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rtl_label.h"
#include "profile/daily_mission_service.h"
#include "run/player_stats_formatter.h"

namespace rl {

namespace {
void SetText(RtlLabel* label, const std::string& text) {
    if (label && label->text() != text) label->SetText(text);
}
std::string N(long long v) { return PlayerStatsFormatter::GroupThousands(v); }
}  // namespace

void DailyMissionCard::OnEnable() {
    if (Button* b = claimButton.get()) {
        // Passing this as the owner lets OnDisable remove the handler, so switching the card off
        // and on does not claim twice per click.
        b->onClick.Subscribe([this] { Claim(); }, this);
        // The button gets no cue of its own, because Claim plays one that depends on the result.
        ButtonSound::Set(b, SoundCue::None, true);
    }
}

void DailyMissionCard::OnDisable() {
    if (Button* b = claimButton.get()) b->onClick.Unsubscribe(this);
}

void DailyMissionCard::Bind(const DailyMissionSnapshot& mission) {
    missionId = mission.Id;
    SetText(titleLabel.get(), mission.DisplayName);
    SetText(descriptionLabel.get(), mission.Description);
    SetText(progressLabel.get(), N(mission.Progress) + " / " + N(mission.Target));
    SetText(rewardLabel.get(), N(mission.RewardCoins));

    // A target of zero or less gives an empty bar instead of a division by zero, and progress past
    // the target stops at a full one.
    const float fraction =
        mission.Target <= 0 ? 0.0f
                            : std::clamp(static_cast<float>(mission.Progress) / static_cast<float>(mission.Target), 0.0f, 1.0f);
    if (Image* fill = progressFill.get()) {
        fill->SetFillAmount(fraction);
        if (fill->type() != Image::Type::Filled) {
            // The bar grows from the right edge, as the text reads.
            RectTransform* rt = fill->rectTransform();
            // A fraction of 0.25 puts the left anchor at 0.75, so the fill covers the rightmost
            // quarter.
            rt->SetAnchorMin(Vector2(1.0f - fraction, rt->anchorMin().y));
            rt->SetAnchorMax(Vector2(1.0f, rt->anchorMax().y));
            fill->SetEnabled(fraction > 0.001f);
        }
    }
    const bool complete = mission.Progress >= mission.Target;
    SetText(claimLabel.get(), mission.Claimed ? "دریافت شد" : !complete ? "در حال انجام" : "دریافت جایزه");
    if (Button* b = claimButton.get()) b->SetInteractable(complete && !mission.Claimed);
    // Feedback is cleared just while the mission is unfinished, so the message of a successful
    // claim survives later binds.
    if (!complete) SetText(feedbackLabel.get(), "");
}

void DailyMissionCard::Claim() {
    const DailyMissionClaimResult result = DailyMissionService::Claim(missionId);
    AudioManager::Play(result == DailyMissionClaimResult::Success ? SoundCue::Claim : SoundCue::Denied, 1.0f, 1.0f);
    switch (result) {
        case DailyMissionClaimResult::Success: SetText(feedbackLabel.get(), "جایزه دریافت شد!"); break;
        case DailyMissionClaimResult::NotComplete: SetText(feedbackLabel.get(), "ماموریت هنوز تمام نشده"); break;
        case DailyMissionClaimResult::AlreadyClaimed: SetText(feedbackLabel.get(), "قبلاً دریافت شده"); break;
        case DailyMissionClaimResult::NotFound: SetText(feedbackLabel.get(), "ماموریتها عوض شدهاند"); break;
    }
}

}  // namespace rl
