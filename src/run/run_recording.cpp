/*
 * Attach hooks the active recorder or replay to the game once per process; with neither present it
 * does nothing. The first loaded scene then settles the car, and each completed run goes to both
 * sides as the same text, so a replay is compared with exactly what a recording writes.
 */
#include "run/run_recording.h"

#include <cstdio>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/input_recorder.h"
#include "profile/car_selection_service.h"
#include "profile/player_profile.h"
#include "services/game_services.h"

namespace rl {

namespace {
// Set only once a recorder or replay is found, so a call made too early does not block a later
// one.
bool g_attached = false;
bool g_carDone = false;

std::string Fields(const RunSummaryData& r) {
    char buf[320];
    // Nine significant digits are enough to tell any two floats apart, so two runs that differ in
    // the last bit give different text.
    std::snprintf(buf, sizeof buf,
                  "score %d distance %.9g duration %.9g gates %d near-misses %d near-miss-score %d coins %d nuts %d risky-coins %d",
                  r.score, static_cast<double>(r.distance), static_cast<double>(r.durationSeconds), r.gatesPassed, r.nearMisses,
                  r.nearMissScore, r.coinsCollected, r.nutsCollected, r.riskyCoinsCollected);
    return buf;
}

void OnFirstScene() {
    if (g_carDone) return;
    g_carDone = true;
    const CarDefinition* selected = Services().carSelection().SelectedCar();
    if (InputRecorder* rec = InputRecorder::Active()) rec->SetCar(selected ? selected->id : std::string());
    if (InputReplay* replay = InputReplay::Active()) {
        const std::string& want = replay->recording().car;
        // A recording that names no car, or names the one already selected, leaves the selection
        // alone.
        if (want.empty() || (selected && selected->id == want)) return;
        const CarDefinition* car = Services().carSelection().Catalog() ? Services().carSelection().Catalog()->Find(want) : nullptr;
        // A car that is absent from the catalog or refused by Select gives a warning, and the
        // replay carries on with the current one.
        if (!car || Services().carSelection().Select(car) != CarPurchaseResult::Selected)
            Log::Warning("Replay: the recorded car \"" + want + "\" cannot be selected in this profile; the replay drives \"" +
                         (selected ? selected->id : std::string("none")) + "\" and may differ");
    }
}
}  // namespace

std::string RunRecording::SummaryText(const RunSummaryData& run) { return Fields(run); }

std::string RunRecording::StateText() {
    if (!Services().profile().IsRunActive()) return "no run in progress";
    return "run in progress: " + Fields(Services().profile().CurrentRun());
}

void RunRecording::Attach() {
    if (g_attached) return;
    InputRecorder* rec = InputRecorder::Active();
    InputReplay* replay = InputReplay::Active();
    if (!rec && !replay) return;
    g_attached = true;
    if (rec) rec->SetFinalState(&RunRecording::StateText);
    if (replay) replay->SetFinalState(&RunRecording::StateText);
    Services().profile().RunCompleted().Subscribe([](const RunSummaryData& run) {
        // Looked up when the run completes, not captured in Attach, so no pointer is kept in the
        // subscription.
        if (InputRecorder* r = InputRecorder::Active()) r->AddSummary(SummaryText(run));
        if (InputReplay* p = InputReplay::Active()) p->CheckSummary(SummaryText(run));
    });
    SceneManager::sceneLoaded().Subscribe([](Scene&) { OnFirstScene(); });
}

}  // namespace rl
