// Killing the game at any moment must never cost a completed run its report, nor send it
// twice: a child process plays runs (save, then report) and is killed (SIGKILL) at a
// random moment; after the next start every run the profile counts has exactly one
// complete report in the analytics queue.
//   ROADLOOM_KILL_ITERATIONS (default 100) and ROADLOOM_KILL_SEED tune a run by hand.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "analytics/race_end_session.h"
#include "platform/core/log.h"
#include "platform/storage/files.h"
#include "fresh_services.h"
#include "services/game_services.h"

namespace rl::test {
namespace {

long EnvOr(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

// One run as the run controller ends it; every run goes further than the last, so each
// report has the same lines: 13, and a 14th in a milestone run.
void PlayOneRun() {
    Services().analytics().RaceStarted("sc02_jet");
    Services().profile().BeginRun();
    Services().analytics().FlyTakeOff();
    Services().profile().AdvanceRun(1.0f, 10.0f * float(Services().profile().Data().totalRuns + 1));
    Services().profile().CollectCoins(1);
    const RunSummaryData run = Services().profile().CompleteRun(Services().profile().Data().totalRuns + 1);
    Services().analytics().RaceEnded(run, "sc02_jet", false, true, Services().profile().Data().totalRuns);
}

[[noreturn]] void PlayForever(const std::string& queue, int reportFd) {
    StartSession(queue);
    const char started = 's';
    if (write(reportFd, &started, 1) != 1) _exit(3);
    for (;;) PlayOneRun();
}

TEST(RaceEndKillTest, KillingTheGameNeverLosesNorRepeatsARunsReport) {
    const long iterations = EnvOr("ROADLOOM_KILL_ITERATIONS", 100);
    const auto seed = static_cast<uint32_t>(EnvOr(
        "ROADLOOM_KILL_SEED", static_cast<long>(std::chrono::steady_clock::now().time_since_epoch().count() & 0x7fffffff)));
    std::printf("race-end kill test: %ld iterations, ROADLOOM_KILL_SEED=%u\n", iterations, seed);
    std::mt19937 rng(seed);

    SetAnalyticsSdk(nullptr);
    test::FreshInstall();
    const std::string queue = Files::InData("race-end-kill.jsonl");
    std::filesystem::remove(queue);
    StartSession(queue);
    using Clock = std::chrono::steady_clock;
    const auto t0 = Clock::now();
    for (int i = 0; i < 4; ++i) PlayOneRun();
    const auto perRunUs = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0).count() / 4;
    std::printf("race-end kill test: one run's save and report take about %ld us\n", static_cast<long>(perRunUs));
    std::uniform_int_distribution<long> delayUs(0, 1000 + 3 * perRunUs);

    long resent = 0, unsaved = 0;
    for (long i = 0; i < iterations; ++i) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        fflush(nullptr);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            PlayForever(queue, fds[1]);
        }
        close(fds[1]);
        char started = 0;
        ASSERT_EQ(read(fds[0], &started, 1), 1);  // kills land in the runs, not in the start
        close(fds[0]);
        usleep(static_cast<useconds_t>(delayUs(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the playing process ended by itself, status " << status;

        {
            LogCapture log;
            StartSession(queue);
            resent += log.Contains(LogLevel::Info, "did not finish reporting");
            unsaved += log.Contains(LogLevel::Info, "never reached the saved profile");
        }
        const auto reports = ReportsByKey(ReportLines(queue));
        ASSERT_EQ(static_cast<int>(reports.size()), Services().profile().Data().totalRuns)
            << "iteration " << i << ": one report per completed run";
        for (const auto& [key, lines] : reports) {
            const bool milestone = lines.back().what.find("Milestone:Races:") != std::string::npos;
            ASSERT_EQ(lines.size(), milestone ? 14u : 13u) << "iteration " << i << ", report " << key;
            for (size_t n = 0; n < lines.size(); ++n)
                ASSERT_EQ(lines[n].id, key + "-" + std::to_string(n + 1)) << "iteration " << i << ": each line once";
            ASSERT_NE(lines.front().what.find("\"kind\":\"progression\""), std::string::npos) << "iteration " << i;
        }
    }
    std::printf("race-end kill test: %d runs reported; after %ld kills the next start finished a saved run's report, "
                "after %ld it dropped the report of a run that was not saved\n",
                Services().profile().Data().totalRuns, resent, unsaved);
    SetAnalyticsSdk(nullptr);
    test::FreshInstall();
    std::filesystem::remove(queue);
}

}  // namespace
}  // namespace rl::test
