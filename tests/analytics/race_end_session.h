#pragma once
// Helpers for tests of run reports across restarts: a "session" is what a start of the
// game does before the first run (profile loaded, analytics started on a queue file, the
// held-back events released), and the report lines are read back from that queue.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "analytics/analytics_events.h"
#include "platform/sdk/queued_analytics.h"
#include "profile/player_profile.h"
#include "fresh_services.h"
#include "services/game_services.h"

namespace rl::test {

// A new process: what was in memory is gone, the files stay.
inline void StartSession(const std::string& queue) {
    SetAnalyticsSdk(nullptr);
    test::RestartProcess();
    AnalyticsOptions options;
    options.queuePath = queue;
    options.maxQueueBytes = int64_t(1) << 30;  // nothing is dropped here
    auto sdk = std::make_unique<QueuedAnalytics>(options);
    sdk->Initialize();
    SetAnalyticsSdk(std::move(sdk));
    Services().profile().Data();  // loaded before the first scene
    Services().analytics().AfterInitialize();
}

// A run report's line in the queue: its id and what it says (the line without id and time).
struct ReportLine {
    std::string id;
    std::string what;
};

// The whole lines of the queue that belong to run reports, in order.
inline std::vector<ReportLine> ReportLines(const std::string& queue) {
    std::vector<ReportLine> lines;
    std::ifstream in(queue);
    for (std::string text; std::getline(in, text);) {
        auto j = nlohmann::json::parse(text, nullptr, false);
        if (!j.is_object() || !j["id"].is_string()) continue;
        const std::string id = j["id"].get<std::string>();
        if (id.rfind("race-", 0) != 0) continue;
        j.erase("id");
        j.erase("time");
        lines.push_back({id, j.dump()});
    }
    return lines;
}

// The report lines by report key (the id without its "-N"), each key's lines in order.
inline std::map<std::string, std::vector<ReportLine>> ReportsByKey(const std::vector<ReportLine>& lines) {
    std::map<std::string, std::vector<ReportLine>> reports;
    for (const ReportLine& l : lines) reports[l.id.substr(0, l.id.rfind('-'))].push_back(l);
    return reports;
}

}  // namespace rl::test
