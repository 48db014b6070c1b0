/*
 * Rewrites the statistics labels from the player profile. Enabling, opening the panel and a
 * profile change all lead to the same Refresh, which reads the profile afresh and formats it
 * through the three short helpers below, so no figure is kept here. Subscriptions use `this` as
 * their key, which OnDisable needs to remove them. Labels and buttons that are not set are
 * skipped.
 */
#include "menu/profile_stats_controller.h"

#include "audio/button_sound.h"
#include "platform/ui/button.h"
#include "platform/ui/rtl_label.h"
#include "profile/player_profile.h"
#include "run/player_stats_formatter.h"

namespace rl {

namespace {
std::string N(long long v) { return PlayerStatsFormatter::GroupThousands(v); }
std::string Dur(float s) { return PlayerStatsFormatter::FormatDuration(s); }
std::string Dist(float d) { return PlayerStatsFormatter::FormatDistance(d); }
}  // namespace

void ProfileStatsController::OnEnable() {
    PlayerProfile::ProfileChanged().Subscribe([this] { Refresh(); }, this);
    if (Button* b = openButton.get()) {
        b->onClick.Subscribe([this] { Open(); }, this);
        ButtonSound::Set(b, SoundCue::PanelOpen);
    }
    if (Button* b = closeButton.get()) {
        b->onClick.Subscribe([this] { Close(); }, this);
        ButtonSound::Set(b, SoundCue::PanelClose);
    }
    // Profile changes made while this was disabled did not reach it, so the labels are brought up
    // to date here.
    Refresh();
}

void ProfileStatsController::OnDisable() {
    PlayerProfile::ProfileChanged().Unsubscribe(this);
    if (Button* b = openButton.get()) b->onClick.Unsubscribe(this);
    if (Button* b = closeButton.get()) b->onClick.Unsubscribe(this);
}

bool ProfileStatsController::IsOpen() const {
    const GameObject* p = profilePanel.get();
    return p && p->activeSelf();
}

void ProfileStatsController::Open() {
    if (GameObject* p = profilePanel.get()) p->SetActive(true);
    Refresh();
}

void ProfileStatsController::Close() {
    if (GameObject* p = profilePanel.get()) p->SetActive(false);
}

// A label that already shows the value is left alone, so refreshing after an unrelated profile
// change costs only comparisons.
void ProfileStatsController::SetText(RtlLabel* label, const std::string& value) {
    if (label && label->text() != value) label->SetText(value);
}

// Pairs labels with values by position and stops at the shorter list: 8 labels against 11 values
// show the first 8. A null label is skipped without shifting the ones after it.
void ProfileStatsController::SetValues(const std::vector<Ref<RtlLabel>>& labels, const std::vector<std::string>& values) {
    const size_t n = std::min(labels.size(), values.size());
    for (size_t i = 0; i < n; ++i) SetText(labels[i].get(), values[i]);
}

// Runs whether or not the panel is showing, so a hidden panel is kept current too.
void ProfileStatsController::Refresh() {
    const PlayerProfileData& p = PlayerProfile::Data();
    const RunSummaryData& r = p.lastRun;  // a profile without runs holds an all-zero record

    SetText(bestScoreLabel.get(), N(p.bestScore));
    SetText(longestRunLabel.get(), Dur(p.longestRunSeconds));
    SetText(bestDistanceLabel.get(), Dist(p.bestDistance));

    SetText(lifetimeStatsRightLabel.get(),
            "تعداد بازیها\n" + N(p.totalRuns) + "\n\nمجموع امتیاز\n" + N(p.totalScore) + "\n\nمجموع زمان بازی\n" +
                Dur(p.totalPlaySeconds) + "\n\nمجموع مسافت\n" + Dist(p.totalDistance) + "\n\nدروازههای ردشده\n" +
                N(p.totalGatesPassed));
    SetText(lifetimeStatsLeftLabel.get(),
            "لاییهای ریسکی\n" + N(p.totalNearMisses) + "\n\nامتیاز لایی\n" + N(p.totalNearMissScore) +
                "\n\nپولک جمعشده\n" + N(p.totalCoinsCollected) + "\n\nمهرههای جمعشده\n" + N(p.totalNutsCollected) +
                "\n\nموجودی / کل پولک\n" + N(p.totalCoins) + " / " + N(p.lifetimeCoins) + "\n\nموجودی / کل مهرهها\n" +
                N(p.totalNuts) + " / " + N(p.lifetimeNuts));
    SetText(lastRunRightLabel.get(), "امتیاز: " + N(r.score) + "\n\nزمان: " + Dur(r.durationSeconds) +
                                         "\n\nفاصله: " + Dist(r.distance) + "\n\nدروازه: " + N(r.gatesPassed));
    SetText(lastRunLeftLabel.get(), "لایی ریسکی: " + N(r.nearMisses) + "\n\nامتیاز لایی: " + N(r.nearMissScore) +
                                        "\n\nپولک / مهره: " + N(r.coinsCollected) + " / " + N(r.nutsCollected));

    // SetValues matches by position, so the order of these values must follow the order of the
    // labels. The two pairs at the end put the lifetime figure before the balance.
    if (!lifetimeValueLabels.empty())
        SetValues(lifetimeValueLabels,
                  {N(p.totalRuns), N(p.totalScore), Dur(p.totalPlaySeconds), Dist(p.totalDistance),
                   N(p.totalGatesPassed), N(p.totalNearMisses), N(p.totalNearMissScore), N(p.totalCoinsCollected),
                   N(p.totalNutsCollected), N(p.lifetimeCoins) + " / " + N(p.totalCoins),
                   N(p.lifetimeNuts) + " / " + N(p.totalNuts)});
    // The same rule of position holds here; the last of the seven values joins nuts and coins,
    // nuts first.
    if (!lastRunValueLabels.empty())
        SetValues(lastRunValueLabels, {N(r.score), Dur(r.durationSeconds), Dist(r.distance), N(r.gatesPassed),
                                       N(r.nearMisses), N(r.nearMissScore),
                                       N(r.nutsCollected) + " / " + N(r.coinsCollected)});
}

}  // namespace rl
