#pragma once
// Ties a recording or a replay of this process (platform/input/input_recorder.h) to the
// game: the selected car goes into the header, each completed run's summary is written or
// held against the recorded one, and the run in progress is the state at the end.
#include <string>

#include "profile/run_summary_data.h"

namespace rl {

class RunRecording {
public:
    // Call once, after the recorder or the replay was made and before the first scene.
    static void Attach();
    // The parts of a run that the input decides; the date and the records (which depend on
    // the profile's history) are left out. Floats in full, so any difference shows.
    static std::string SummaryText(const RunSummaryData& run);
    // The run in progress, or "no run" outside the game scene.
    static std::string StateText();
};

}  // namespace rl
