/*
 * Turns the player profile into label texts on the statistics panel. Enabling subscribes to
 * profile changes and to the open and close buttons, then fills the labels once; afterwards a
 * profile change or an opening runs the same full rewrite. The rewrite formats each value through
 * the short helpers and hands it to one setter that skips missing labels and unchanged texts.
 * Nothing is cached here: the profile service holds the data and the panel object's active flag is
 * the open state.
 */
#include "menu/profile_stats_controller.h"

#include "audio/button_sound.h"
#include "platform/ui/button.h"
#include "platform/ui/rtl_label.h"
#include "profile/player_profile.h"
#include "run/player_stats_formatter.h"
#include "services/game_services.h"
#include "texts/game_texts.h"
#include "services/game_services.h"

namespace rl {

namespace {
// Takes long long so that narrower counters widen on the call and one helper serves them all.
std::string N(long long v) { return PlayerStatsFormatter::GroupThousands(v); }
std::string Dur(float s) { return PlayerStatsFormatter::FormatDuration(s); }
std::string Dist(float d) { return PlayerStatsFormatter::FormatDistance(d); }
}  // namespace

void ProfileStatsController::OnEnable() {
    // The handler captures this object, so the subscription has to end in OnDisable, which finds
    // it by the same owner key.
    Services().profile().ProfileChanged().Subscribe([this] { Refresh(); }, this);
    if (Button* b = openButton.get()) {
        b->onClick.Subscribe([this] { Open(); }, this);
        ButtonSound::Set(Services().audio(), b, SoundCue::PanelOpen);
    }
    if (Button* b = closeButton.get()) {
        b->onClick.Subscribe([this] { Close(); }, this);
        ButtonSound::Set(Services().audio(), b, SoundCue::PanelClose);
    }
    // Changes made while the component was disabled reached no handler, so the labels are brought
    // up to date here.
    Refresh();
}

void ProfileStatsController::OnDisable() {
    Services().profile().ProfileChanged().Unsubscribe(this);
    if (Button* b = openButton.get()) b->onClick.Unsubscribe(this);
    if (Button* b = closeButton.get()) b->onClick.Unsubscribe(this);
}

bool ProfileStatsController::IsOpen() const {
    const GameObject* p = profilePanel.get();
    // With no panel assigned this reports closed.
    return p && p->activeSelf();
}

void ProfileStatsController::Open() {
    if (GameObject* p = profilePanel.get()) p->SetActive(true);
    // The rewrite runs on every opening, even if no profile change was announced since the last
    // one.
    Refresh();
}

void ProfileStatsController::Close() {
    if (GameObject* p = profilePanel.get()) p->SetActive(false);
}

void ProfileStatsController::SetText(RtlLabel* label, const std::string& value) {
    // Setting only a differing text spares the label needless work, since one profile change
    // rewrites the whole panel and often alters few values. A null label is ignored, so callers
    // pass optional labels unchecked.
    if (label && label->text() != value) label->SetText(value);
}

void ProfileStatsController::SetValues(const std::vector<Ref<RtlLabel>>& labels, const std::vector<std::string>& values) {
    // Labels and values match by position, and the shorter list sets the limit: with 8 labels and
    // 11 values the last 3 values are dropped, while with 12 labels the twelfth keeps its old
    // text.
    const size_t n = std::min(labels.size(), values.size());
    for (size_t i = 0; i < n; ++i) SetText(labels[i].get(), values[i]);
}

void ProfileStatsController::Refresh() {
    // The panel's visibility is not checked, so labels stay current while it is closed.
    const PlayerProfileData& p = Services().profile().Data();
    const RunSummaryData& r = p.lastRun;  // a profile without runs holds an all-zero record

    SetText(bestScoreLabel.get(), N(p.bestScore));
    SetText(longestRunLabel.get(), Dur(p.longestRunSeconds));
    SetText(bestDistanceLabel.get(), Dist(p.bestDistance));

    // A heading over its value, blocks a blank line apart.
    const auto block = [](std::initializer_list<std::pair<TextId, std::string>> rows) {
        // The separator goes in only once there is text, so two rows give heading, value, blank
        // line, heading, value, with no blank line at either end.
        std::string text;
        for (const auto& [heading, value] : rows) {
            if (!text.empty()) text += "\n\n";
            text += GameTexts::Get(heading) + "\n" + value;
        }
        return text;
    };
    // For example, pair(5, 12) reads "5 / 12".
    const auto pair = [](long long first, long long second) { return N(first) + " / " + N(second); };
    SetText(lifetimeStatsRightLabel.get(), block({{TextId::StatsTotalRuns, N(p.totalRuns)},
                                                  {TextId::StatsTotalScore, N(p.totalScore)},
                                                  {TextId::StatsTotalPlayTime, Dur(p.totalPlaySeconds)},
                                                  {TextId::StatsTotalDistance, Dist(p.totalDistance)},
                                                  {TextId::StatsGatesPassed, N(p.totalGatesPassed)}}));
    SetText(lifetimeStatsLeftLabel.get(), block({{TextId::StatsNearMisses, N(p.totalNearMisses)},
                                                 {TextId::StatsNearMissScore, N(p.totalNearMissScore)},
                                                 {TextId::StatsCoinsCollected, N(p.totalCoinsCollected)},
                                                 {TextId::StatsNutsCollected, N(p.totalNutsCollected)},
                                                 {TextId::StatsCoinsBalanceLifetime, pair(p.totalCoins, p.lifetimeCoins)},
                                                 {TextId::StatsNutsBalanceLifetime, pair(p.totalNuts, p.lifetimeNuts)}}));
    // Here the localised text carries the value inside it, unlike the blocks above, which put the
    // value on its own line under a heading.
    const auto line = [](TextId id, const std::string& value) { return GameTexts::Format(id, {value}); };
    SetText(lastRunRightLabel.get(), line(TextId::RunScore, N(r.score)) + "\n\n" +
                                         line(TextId::RunTime, Dur(r.durationSeconds)) + "\n\n" +
                                         line(TextId::RunDistance, Dist(r.distance)) + "\n\n" +
                                         line(TextId::RunGates, N(r.gatesPassed)));
    SetText(lastRunLeftLabel.get(),
            line(TextId::RunNearMisses, N(r.nearMisses)) + "\n\n" + line(TextId::StatsLastNearMissScore, N(r.nearMissScore)) +
                "\n\n" + GameTexts::Format(TextId::StatsLastCoinsNuts, {N(r.coinsCollected), N(r.nutsCollected)}));

    // An empty list means this layout has no value rows, and the test saves formatting eleven
    // strings for nothing. The order of the values is the order the labels must have in the list.
    if (!lifetimeValueLabels.empty())
        SetValues(lifetimeValueLabels,
                  {N(p.totalRuns), N(p.totalScore), Dur(p.totalPlaySeconds), Dist(p.totalDistance),
                   N(p.totalGatesPassed), N(p.totalNearMisses), N(p.totalNearMissScore), N(p.totalCoinsCollected),
                   N(p.totalNutsCollected), pair(p.lifetimeCoins, p.totalCoins), pair(p.lifetimeNuts, p.totalNuts)});
    if (!lastRunValueLabels.empty())
        SetValues(lastRunValueLabels, {N(r.score), Dur(r.durationSeconds), Dist(r.distance), N(r.gatesPassed),
                                       N(r.nearMisses), N(r.nearMissScore),
                                       pair(r.nutsCollected, r.coinsCollected)});
}

}  // namespace rl
