/*
 * Binds the day's missions to the cards by position, counts the finished and claimable ones, and
 * keeps a countdown running to the daily reset. Mission and profile events both lead to Refresh,
 * which ends in RefreshTimer; a coroutine calls RefreshTimer as well, once a second. That timer
 * step also notices a new UTC day and asks the service for its missions, which can come back round
 * into Refresh.
 */
#include "garage/daily_missions_controller.h"

#include <chrono>
#include <cstdio>

#include "audio/button_sound.h"
#include "garage/daily_mission_card.h"
#include "platform/core/utc_clock.h"
#include "platform/ui/button.h"
#include "platform/ui/rtl_label.h"
#include "profile/daily_mission_service.h"
#include "profile/player_profile.h"
#include "run/player_stats_formatter.h"
#include "services/game_services.h"
#include "texts/game_texts.h"
#include "services/game_services.h"

namespace rl {

namespace {
void SetText(RtlLabel* label, const std::string& text) {
    if (label && label->text() != text) label->SetText(text);
}
}  // namespace

void DailyMissionsController::OnEnable() {
    // The service is initialized before the first Refresh below reads its missions.
    Services().dailyMissions().Initialize();
    Services().dailyMissions().MissionsChanged().Subscribe([this] { Refresh(); }, this);
    Services().profile().ProfileChanged().Subscribe([this] { Refresh(); }, this);
    if (Button* b = openButton.get()) {
        b->onClick.Subscribe([this] { Open(); }, this);
        ButtonSound::Set(Services().audio(), b, SoundCue::PanelOpen);
    }
    if (Button* b = closeButton.get()) {
        b->onClick.Subscribe([this] { Close(); }, this);
        ButtonSound::Set(Services().audio(), b, SoundCue::PanelClose);
    }
    Refresh();
    timerRoutine = StartCoroutine(UpdateResetTimer());
}

void DailyMissionsController::OnDisable() {
    Services().dailyMissions().MissionsChanged().Unsubscribe(this);
    Services().profile().ProfileChanged().Unsubscribe(this);
    if (Button* b = openButton.get()) b->onClick.Unsubscribe(this);
    if (Button* b = closeButton.get()) b->onClick.Unsubscribe(this);
    StopCoroutine(timerRoutine);
    timerRoutine = {};
}

bool DailyMissionsController::IsOpen() const {
    const GameObject* p = missionsPanel.get();
    return p && p->activeSelf();
}

void DailyMissionsController::Open() {
    if (GameObject* p = missionsPanel.get()) p->SetActive(true);
    // Runs after the panel is switched on, since RefreshTimer leaves the countdown text alone
    // while its label is hidden.
    Refresh();
}

void DailyMissionsController::Close() {
    if (GameObject* p = missionsPanel.get()) p->SetActive(false);
}

void DailyMissionsController::Refresh() {
    const std::vector<DailyMissionSnapshot>& missions = Services().dailyMissions().GetMissions();
    int complete = 0, claimable = 0;
    for (size_t i = 0; i < missions.size(); ++i) {
        const DailyMissionSnapshot& m = missions[i];
        if (m.Progress >= m.Target) {
            ++complete;
            if (!m.Claimed) ++claimable;
        }
        // Missions beyond the last card still count in the totals; they just have no card to be
        // shown on.
        if (i < cards.size())
            if (DailyMissionCard* card = cards[i].get()) card->Bind(m);
    }
    const auto n = [](long long v) { return PlayerStatsFormatter::GroupThousands(v); };
    SetText(completionLabel.get(), GameTexts::Format(TextId::MissionsCompletion,
                                                     {n(complete), n(static_cast<long long>(missions.size()))}));
    SetText(streakLabel.get(), GameTexts::Format(TextId::MissionsStreak, {n(Services().profile().Data().daily.loginStreak)}));
    if (GameObject* badge = claimBadge.get(); badge && badge->activeSelf() != (claimable > 0))
        badge->SetActive(claimable > 0);
    SetText(claimBadgeLabel.get(), std::to_string(claimable));
    // Forgets the confirmed day, so the RefreshTimer call below compares the stored date again.
    checkedDay_ = -1;
    RefreshTimer();
}

void DailyMissionsController::RefreshTimer() {
    RtlLabel* label = resetTimerLabel.get();
    if (!label) return;
    // The stored day is compared once per UTC day (and after each refresh), not every tick.
    const long long day =
        std::chrono::floor<std::chrono::days>(UtcClock::Now()).time_since_epoch().count();
    // Stands before the visibility test, so a day change is noticed while the panel is closed too.
    if (day != checkedDay_) {
        checkedDay_ = day;
        // A Refresh raised inside EnsureToday clears checkedDay_ and gets back to this test, so it
        // is the stored date matching the current one that ends the round.
        if (Services().profile().Data().daily.missionDateUtc != DailyMissionService::CurrentDateUtc()) {
            Services().dailyMissions().EnsureToday();  // its MissionsChanged refreshes the cards
            checkedDay_ = day;
        }
    }
    // A hidden panel needs no new text; Open refreshes it.
    if (!label->gameObject()->activeInHierarchy()) return;
    // 3725 seconds left give 1, 2 and 5, shown as 01:02:05; a full 86400 wraps to 00:00:00.
    const long long total = std::chrono::duration_cast<std::chrono::seconds>(DailyMissionService::TimeUntilReset()).count();
    const int hours = static_cast<int>((total / 3600) % 24);
    const int minutes = static_cast<int>((total / 60) % 60);
    const int seconds = static_cast<int>(total % 60);
    char time[32];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", hours, minutes, seconds);
    SetText(label, GameTexts::Format(TextId::MissionsReset, {time}));
}

Routine DailyMissionsController::UpdateResetTimer() {
    while (isActiveAndEnabled()) {
        RefreshTimer();
        // Real time keeps the ticks coming when game time is slowed or paused. The text is worked
        // out from the clock on each tick, so a late one adds no drift.
        co_await WaitForSecondsRealtime{1.0f};
    }
}

}  // namespace rl
