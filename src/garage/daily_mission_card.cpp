/*
 * Puts one mission's snapshot on the card's labels, bar and button, and passes a press of the
 * claim button to the daily mission service. Bind keeps the mission's id and Claim sends that id
 * on, so a card has to be bound before a press can name a mission. Claim writes the feedback line,
 * and later binds leave it standing unless the mission is incomplete.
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
#include "services/game_services.h"
#include "texts/game_texts.h"
#include "services/game_services.h"

namespace rl {

namespace {
void SetText(RtlLabel* label, const std::string& text) {
    if (label && label->text() != text) label->SetText(text);
}
std::string N(long long v) { return PlayerStatsFormatter::GroupThousands(v); }
}  // namespace

void DailyMissionCard::OnEnable() {
    if (Button* b = claimButton.get()) {
        // The subscription is keyed by this, the key OnDisable uses to take it off, so switching
        // the card off and on doesn't stack up handlers.
        b->onClick.Subscribe([this] { Claim(); }, this);
        // No press cue here: Claim plays one that depends on the result.
        ButtonSound::Set(Services().audio(), b, SoundCue::None, true);
    }
}

void DailyMissionCard::OnDisable() {
    if (Button* b = claimButton.get()) b->onClick.Unsubscribe(this);
}

void DailyMissionCard::Bind(const DailyMissionSnapshot& mission) {
    missionId = mission.Id;
    SetText(titleLabel.get(), mission.DisplayName);
    SetText(descriptionLabel.get(), mission.Description);
    SetText(progressLabel.get(), GameTexts::Format(TextId::MissionProgress, {N(mission.Progress), N(mission.Target)}));
    SetText(rewardLabel.get(), N(mission.RewardCoins));

    // A target of zero or less gives an empty bar instead of a division by zero; 30 of 40 gives
    // 0.75, and 50 of 40 is held at 1.
    const float fraction =
        mission.Target <= 0 ? 0.0f
                            : std::clamp(static_cast<float>(mission.Progress) / static_cast<float>(mission.Target), 0.0f, 1.0f);
    if (Image* fill = progressFill.get()) {
        fill->SetFillAmount(fraction);
        if (fill->type() != Image::Type::Filled) {
            // The bar grows from the right edge, as the text reads.
            RectTransform* rt = fill->rectTransform();
            // At 0.25 the anchors run from 0.75 to 1, the right-hand quarter of the parent.
            rt->SetAnchorMin(Vector2(1.0f - fraction, rt->anchorMin().y));
            rt->SetAnchorMax(Vector2(1.0f, rt->anchorMax().y));
            fill->SetEnabled(fraction > 0.001f);
        }
    }
    const bool complete = mission.Progress >= mission.Target;
    SetText(claimLabel.get(), GameTexts::Get(mission.Claimed ? TextId::MissionClaimed
                                             : !complete     ? TextId::MissionInProgress
                                                             : TextId::MissionClaim));
    if (Button* b = claimButton.get()) b->SetInteractable(complete && !mission.Claimed);
    // A finished mission keeps its message, so the result of a claim survives a rebind that
    // follows it.
    if (!complete) SetText(feedbackLabel.get(), "");
}

void DailyMissionCard::Claim() {
    const DailyMissionClaimResult result = Services().dailyMissions().Claim(missionId);
    Services().audio().Play(result == DailyMissionClaimResult::Success ? SoundCue::Claim : SoundCue::Denied, 1.0f, 1.0f);
    TextId feedback = TextId::MissionsChanged;
    switch (result) {
        case DailyMissionClaimResult::Success: feedback = TextId::MissionClaimSuccess; break;
        case DailyMissionClaimResult::NotComplete: feedback = TextId::MissionNotComplete; break;
        case DailyMissionClaimResult::AlreadyClaimed: feedback = TextId::MissionAlreadyClaimed; break;
        case DailyMissionClaimResult::NotFound: feedback = TextId::MissionsChanged; break;
    }
    SetText(feedbackLabel.get(), GameTexts::Get(feedback));
}

}  // namespace rl
