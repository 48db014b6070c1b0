// A completed run reports its end exactly once, wherever the game is stopped between the
// save of the run and the last line of its report: the next start sends what is missing.
#include <gtest/gtest.h>

#include <filesystem>

#include "analytics/race_end_session.h"
#include "platform/core/log.h"
#include "platform/core/utc_clock.h"
#include "platform/storage/files.h"
#include "profile/player_profile.h"
#include "fresh_services.h"
#include "services/game_services.h"

namespace rl::test {
namespace {

namespace fs = std::filesystem;

// The result of the read is ignored, so callers that need the file assert that the text is not
// empty.
std::string Read(const std::string& path) {
    std::string text;
    Files::ReadAllText(path, text);
    return text;
}

// Keeps one analytics queue file per test and offers a run in two steps, the save and the report,
// so that a test can stop the game between them.
class RaceEndReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed time makes the completion time the same in each case. That time is part of the
        // key that identifies a run's report.
        UtcClock::SetOverride(UtcClock::TimePoint{} + std::chrono::hours(24 * 20000));
        queue = Files::InData("race-end-test.jsonl");
        Fresh();
    }
    void TearDown() override {
        // The SDK is let go before its queue file is removed, and the real clock comes back with
        // an empty override.
        SetAnalyticsSdk(nullptr);
        UtcClock::SetOverride(std::nullopt);
        fs::remove(queue);
    }
    // A fresh install, started once.
    void Fresh() {
        // The old session ends before the install and the queue are wiped. Only then does a new
        // session start on an empty queue.
        SetAnalyticsSdk(nullptr);
        test::FreshInstall();
        fs::remove(queue);
        StartSession(queue);
    }
    // A run as the run controller plays it, up to and including its save.
    static RunSummaryData PlayRunUntilSaved() {
        Services().analytics().RaceStarted("sc02_jet");
        // The run must have begun before distance and coins are added, and CompleteRun then saves
        // the profile.
        Services().profile().BeginRun();
        Services().analytics().FlyTakeOff();
        Services().analytics().FlyAirTime(2.25f);
        Services().analytics().RaceCrashed(CrashKind::Flip);
        Services().profile().AdvanceRun(10.0f, 95.0f);
        Services().profile().CollectCoins(7);
        return Services().profile().CompleteRun(42);
    }
    // The run controller's next step: the report.
    static void Report(const RunSummaryData& run) {
        // CompleteRun has already counted this run, so the total passed here is 1 for the first
        // run, which makes it a milestone.
        Services().analytics().RaceEnded(run, "sc02_jet", false, true, Services().profile().Data().totalRuns);
    }
    std::string queue;
};

// No process is killed here. Each case puts the files into the state a kill at that moment would
// leave, then starts the session again and compares the queue with that of an undisturbed run.
TEST_F(RaceEndReportTest, AReportCutOffByAKillIsCompletedOnceAtTheNextStart) {
    enum class Kill { Never, BeforeTheReport, InsideTheReport, BeforeItIsCrossedOff, BeforeTheRunIsSaved };
    struct Case {
        const char* why;
        Kill kill;
    };
    // The undisturbed case has to stay first, because it fills the list the later cases are
    // compared with.
    const Case cases[] = {
        {"not killed", Kill::Never},
        {"killed between the save and the report", Kill::BeforeTheReport},
        {"killed after three lines of the report, the fourth cut in half", Kill::InsideTheReport},
        {"killed after the report, before it was crossed off", Kill::BeforeItIsCrossedOff},
        {"killed before the run was saved", Kill::BeforeTheRunIsSaved},
    };
    std::vector<std::string> expected;  // what the uninterrupted run sends
    for (const Case& c : cases) {
        Fresh();
        // The profile file is copied before the run, so the last case can put it back as if the
        // run had never been saved.
        const std::string main = Read(PlayerProfile::SavePath());
        ASSERT_FALSE(main.empty());
        const RunSummaryData run = PlayRunUntilSaved();
        // A finished report removes this file. The copy lets the cases below restore it after
        // Report has run.
        const std::string pending = Read(AnalyticsEvents::PendingRaceEndPath());
        ASSERT_FALSE(pending.empty()) << c.why << ": the report is kept before the run is saved";
        switch (c.kill) {
            case Kill::Never:
                Report(run);
                break;
            // The files are already in the right state: the run is saved, its report is pending
            // and nothing has been sent.
            case Kill::BeforeTheReport:
                break;
            // The whole report is written first and the queue is then cut: three complete report
            // lines and half of the fourth remain.
            case Kill::InsideTheReport: {
                Report(run);
                std::string text = Read(queue), cut;
                size_t reportLines = 0, pos = 0;
                while (pos < text.size()) {
                    const size_t nl = text.find('\n', pos);
                    // The line keeps its newline, hence the plus one: with pos 0 and the newline
                    // at 9, ten characters are taken.
                    const std::string line = text.substr(pos, nl - pos + 1);
                    // Only lines with a race id are counted. Other lines in the queue are copied
                    // unchanged and do not move the cut.
                    if (line.find("\"id\":\"race-") != std::string::npos && ++reportLines == 4) {
                        cut += line.substr(0, line.size() / 2);
                        break;
                    }
                    cut += line;
                    pos = nl + 1;
                }
                // Guards the case itself: with fewer than four report lines nothing would have
                // been cut, and the test would pass without testing anything.
                ASSERT_EQ(reportLines, 4u) << c.why;
                ASSERT_TRUE(Files::WriteAllText(queue, cut));
                ASSERT_TRUE(Files::WriteAllText(AnalyticsEvents::PendingRaceEndPath(), pending));
                break;
            }
            case Kill::BeforeItIsCrossedOff:
                Report(run);
                // All lines are in the queue but the report still counts as pending, so the next
                // start must notice that nothing is missing and send no line twice.
                ASSERT_TRUE(Files::WriteAllText(AnalyticsEvents::PendingRaceEndPath(), pending));
                break;
            case Kill::BeforeTheRunIsSaved:
                // The profile as it was before the run's save landed.
                ASSERT_TRUE(Files::WriteAllText(PlayerProfile::SavePath(), main));
                break;
        }

        // Opened only now, so it holds the messages of the two restarts and not those of the run.
        LogCapture log;
        StartSession(queue);  // the next start
        StartSession(queue);  // and the one after: nothing more
        EXPECT_FALSE(fs::exists(AnalyticsEvents::PendingRaceEndPath())) << c.why;
        // Finishing an interrupted report is normal work and may log only at the info level.
        EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0) << c.why;

        const std::vector<ReportLine> lines = ReportLines(queue);
        // The pending report names a run that the restored profile does not know. It must be
        // dropped, and the steps below, which expect a report, are skipped.
        if (c.kill == Kill::BeforeTheRunIsSaved) {
            EXPECT_EQ(Services().profile().Data().totalRuns, 0) << c.why;
            EXPECT_TRUE(lines.empty()) << c.why << ": a run that was never counted is never reported";
            EXPECT_TRUE(log.Contains(LogLevel::Info, "never reached the saved profile")) << c.why;
            continue;
        }
        ASSERT_EQ(Services().profile().Data().totalRuns, 1) << c.why;
        const std::string key = AnalyticsEvents::RaceEndKey(Services().profile().Data().profileId, run.completedUtc);
        std::vector<std::string> sent;
        for (size_t i = 0; i < lines.size(); ++i) {
            // The ids are the key with a number from 1 up. A repeated, missing or misplaced line
            // would break the sequence.
            EXPECT_EQ(lines[i].id, key + "-" + std::to_string(i + 1)) << c.why << ": each line once, in order";
            sent.push_back(lines[i].what);
        }
        if (c.kill == Kill::Never) {
            expected = sent;
            // The catalogue of a run's end, with the run's car and counters.
            ASSERT_EQ(sent.size(), 14u);
            // The score is the 42 given to CompleteRun.
            EXPECT_NE(sent[0].find("\"score\":42"), std::string::npos) << sent[0];
            EXPECT_NE(sent[3].find("Race:CarDistance:sc02_jet"), std::string::npos) << sent[3];
            EXPECT_NE(sent[5].find("Race:CrashBy:Flip"), std::string::npos) << sent[5];
            EXPECT_NE(sent[10].find("Ability:Fly:AirTimePerRace"), std::string::npos) << sent[10];
            // The air time of 2.25 is sent as 2.2, since a half goes to the even tenth.
            EXPECT_NE(sent[10].find("\"value\":2.2}"), std::string::npos) << sent[10];
            EXPECT_NE(sent[13].find("Milestone:Races:001"), std::string::npos) << sent[13];
        } else {
            // The ids were checked above against this case's own key, so only the contents are
            // compared with the undisturbed run.
            EXPECT_EQ(sent, expected) << c.why;
            EXPECT_TRUE(log.Contains(LogLevel::Info, "did not finish reporting")) << c.why;
        }
    }
}

// A report that cannot be read is dropped with a warning, and nothing else is disturbed.
TEST_F(RaceEndReportTest, AnUnreadablePendingReportIsDropped) {
    // The run is saved but never reported, so a pending report exists, which the loop overwrites
    // with each bad text.
    const RunSummaryData run = PlayRunUntilSaved();
    // The texts fail in different ways, among them a number as the time, an array instead of an
    // object, and an object that lacks most of its fields.
    for (const char* text : {"", "{\"completedUtc\": 5}", "[1,2]", "{\"completedUtc\": \"x\", \"carId\": \"a\"}"}) {
        ASSERT_TRUE(Files::WriteAllText(AnalyticsEvents::PendingRaceEndPath(), text));
        LogCapture log;
        StartSession(queue);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "is not a race-end report; it was deleted")) << text;
        EXPECT_FALSE(fs::exists(AnalyticsEvents::PendingRaceEndPath())) << text;
        // Nothing may be sent from a report that cannot be read, not even part of it.
        EXPECT_TRUE(ReportLines(queue).empty()) << text;
    }
    // Only the report is lost. The run itself is still in the profile, unchanged after all the
    // restarts.
    EXPECT_EQ(Services().profile().Data().lastRun, run);
}

}  // namespace
}  // namespace rl::test
