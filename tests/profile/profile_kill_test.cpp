// Killing the game while it saves must never cost the player a save: a child process
// saves the profile over and over and is killed (SIGKILL) at a random moment; the next
// start must load a valid profile holding at least the last save that completed.
//   ROADLOOM_KILL_ITERATIONS (default 200) and ROADLOOM_KILL_SEED tune a run by hand.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>

#include "platform/core/log.h"
#include "profile/player_profile.h"
#include "fresh_services.h"
#include "services/game_services.h"

namespace rl {
namespace {

long EnvOr(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

constexpr int32_t kLoaded = -2;

// The child: load (which saves once), then credit one coin and save, reporting each
// completed save.
[[noreturn]] void SaveForever(int reportFd) {
    test::RestartProcess();
    Services().profile().Data();
    if (write(reportFd, &kLoaded, sizeof kLoaded) != static_cast<ssize_t>(sizeof kLoaded)) _exit(3);
    for (;;) {
        Services().profile().AddCoins(1);  // saves before it returns
        int32_t saved = Services().profile().Data().totalCoins;
        if (write(reportFd, &saved, sizeof saved) != static_cast<ssize_t>(sizeof saved)) _exit(3);
    }
}

TEST(ProfileKillTest, KillingASavingProcessNeverLosesProgress) {
    const long iterations = EnvOr("ROADLOOM_KILL_ITERATIONS", 200);
    const auto seed = static_cast<uint32_t>(
        EnvOr("ROADLOOM_KILL_SEED", static_cast<long>(std::chrono::steady_clock::now().time_since_epoch().count() & 0x7fffffff)));
    std::printf("kill test: %ld iterations, ROADLOOM_KILL_SEED=%u\n", iterations, seed);
    std::mt19937 rng(seed);

    test::FreshInstall();
    // Kills spread over the child's start and its first few saves, however fast the disk.
    using Clock = std::chrono::steady_clock;
    auto t0 = Clock::now();
    Services().profile().Data();  // a load saves once
    for (int i = 0; i < 3; ++i) Services().profile().Save();
    const auto perSaveUs = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0).count() / 4;
    std::uniform_int_distribution<long> delayUs(0, 1000 + 3 * perSaveUs);
    std::printf("kill test: one save takes about %ld us\n", static_cast<long>(perSaveUs));
    int32_t floor = Services().profile().Data().totalCoins;
    long killedMidSave = 0;
    for (long i = 0; i < iterations; ++i) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        fflush(nullptr);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            SaveForever(fds[1]);
        }
        close(fds[1]);
        // Every other kill waits for the child's load, so both the load's save and the
        // saves after it are hit.
        int32_t value = 0, lastReported = -1;
        if (i % 2 == 1)
            while (read(fds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value) && value != kLoaded) {
            }
        usleep(static_cast<useconds_t>(delayUs(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process ended by itself, status " << status;
        while (read(fds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value))
            if (value >= 0) lastReported = value;
        close(fds[0]);
        const int32_t completed = std::max(floor, lastReported);
        killedMidSave += lastReported >= 0;

        test::RestartProcess();
        LogCapture log;
        const int32_t loaded = Services().profile().Data().totalCoins;
        ASSERT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0)
            << "iteration " << i << ": " << (log.entries().empty() ? "" : log.entries().front().message);
        // The save in flight may have finished before it was reported: one more is fine.
        ASSERT_GE(loaded, completed) << "iteration " << i << " lost a completed save";
        ASSERT_LE(loaded, completed + 1) << "iteration " << i;
        floor = loaded;
    }
    std::printf("kill test: %ld of %ld kills came after at least one completed save; %d coins saved\n", killedMidSave,
                iterations, floor);
}

}  // namespace
}  // namespace rl
