// roadloom: command line, window or headless, and the frame loop.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/alloc_counter.h"
#include "platform/core/app.h"
#include "platform/core/app_options.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/main_loop.h"
#include "platform/core/random.h"
#include "platform/core/sanitizer_defaults.h"  // a sanitized game started by the tests checks leaks at exit
#include "platform/device/backends.h"
#include "platform/input/input_recorder.h"
#include "platform/input/scripted_input.h"
#include "platform/render/graphics.h"
#include "platform/sdk/queued_analytics.h"
#include "platform/storage/files.h"
#include "platform/storage/player_prefs.h"
#include "profile/car_catalog.h"
#include "profile/car_selection_service.h"
#include "profile/player_profile.h"
#include "bot/autopilot.h"
#include "run/run_recording.h"
#include "services/game_services.h"

using namespace rl;

namespace {

struct FrameStats {
    std::vector<float> ms;
    std::vector<uint64_t> allocs;
    void Reserve(long frames) {
        size_t n = frames > 0 ? static_cast<size_t>(frames) : 1u << 20;
        ms.reserve(std::min<size_t>(n, 1u << 22));
        allocs.reserve(std::min<size_t>(n, 1u << 22));
    }
    void Add(float frameMs, uint64_t frameAllocs) {
        if (ms.size() < ms.capacity()) {
            ms.push_back(frameMs);
            allocs.push_back(frameAllocs);
        }
    }
    void Print(long frames) const {
        std::printf("frames: %ld\n", frames);
        if (ms.empty()) return;
        std::vector<float> s = ms;
        std::sort(s.begin(), s.end());
        auto at = [&](double q) { return s[std::min(s.size() - 1, static_cast<size_t>(q * static_cast<double>(s.size() - 1) + 0.5))]; };
        std::printf("frame time ms: min %.3f  median %.3f  p99 %.3f  max %.3f\n", s.front(), at(0.5), at(0.99), s.back());
        // Steady state: leave out the first second of start-up work.
        size_t skip = std::min<size_t>(allocs.size() / 2, 60);
        uint64_t total = 0, worst = 0, framesWith = 0;
        for (size_t i = skip; i < allocs.size(); ++i) {
            total += allocs[i];
            worst = std::max(worst, allocs[i]);
            framesWith += allocs[i] > 0;
        }
        size_t n = allocs.size() - skip;
        std::printf("heap allocations per frame after the first %zu: mean %.2f  max %llu  frames with any %llu of %zu\n",
                    skip, n ? static_cast<double>(total) / static_cast<double>(n) : 0.0,
                    static_cast<unsigned long long>(worst), static_cast<unsigned long long>(framesWith), n);
    }
};

// One line on stderr; the exit status says what kind of failure it was.
int Fail(int status, const std::string& message) {
    std::fprintf(stderr, "roadloom: %s\n", message.c_str());
    return status;
}

constexpr int kFailedWhileRunning = 1;
constexpr int kUsageError = 2;

// True when the catalogue has the car; else `ids` lists the cars it has ("" if none).
bool KnownCar(const std::string& id, std::string& ids) {
    const std::shared_ptr<const CarCatalog> catalog = CarCatalog::Load();
    if (catalog && catalog->Find(id)) return true;
    ids.clear();
    if (catalog)
        for (const CarDefinition& c : catalog->cars) ids += (ids.empty() ? "" : ", ") + c.id;
    return false;
}

// --car: the catalogue must know the car; "" if it does, else the message.
std::string CheckCar(const std::string& id) {
    std::string ids;
    if (KnownCar(id, ids)) return {};
    return "--car \"" + id + "\": the car catalogue has no such car" + (ids.empty() ? std::string() : "; its cars: " + ids);
}

// Before the first scene is built, as the garage would leave it: the car owned, whole and
// selected. A start-up hook registered now runs after the game's own (the profile is loaded
// by then), and the scene's road reads the car's speed as it is built.
std::string g_car;
void ApplyCar(const std::string& id) {
    g_car = id;
    RegisterStartupHook(StartupWave::BeforeSceneLoad, [] {
        Services().profile().EnsureLoaded();
        const CarCatalog* catalog = Services().carSelection().Catalog();
        const CarDefinition* def = catalog ? catalog->Find(g_car) : nullptr;
        if (!def) return;
        Services().profile().UnlockCar(g_car);
        if (!def->infiniteHealth) Services().profile().SetCarHealth(g_car, def->maxHealth);
        if (Services().carSelection().Select(def) != CarPurchaseResult::Selected)
            Log::Warning("--car: \"" + g_car + "\" could not be selected; the run drives the profile's own car");
        else
            Services().profile().Save();
    });
}

}  // namespace

// A replay's scratch profile goes however main returns (and at the end of the last frame,
// for a browser's loop that never returns).
struct ScratchFolder {
    std::string path;
    ~ScratchFolder() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

// What the frame loop and the end of the run use. It lives off main's stack: in a browser
// main returns before the first frame, and its stack is used again by everything after.
struct Session {
    AppOptions opt;
    std::unique_ptr<InputReplay> replay;
    ScratchFolder scratchData;
    std::unique_ptr<InputRecorder> recorder;
    FrameStats stats;
    // The game's services, for the life of the process.
    std::unique_ptr<GameServices> services;
    std::chrono::steady_clock::time_point last;
    long frames = 0;
    int status = 0;
};

int main(int argc, char** argv) {
    auto session = std::make_unique<Session>();
    AppOptions& opt = session->opt;
    ParseResult parsed = ParseAppOptions(std::vector<std::string>(argv + 1, argv + argc), opt);
    if (!parsed.ok) return Fail(kUsageError, parsed.error);
    if (opt.help) {
        std::fputs(AppUsage(), stdout);
        return 0;
    }
    if (opt.version) {
        std::printf("roadloom %s\n", ROADLOOM_VERSION);
        return 0;
    }
    if (ParseResult paths = CheckAppPaths(opt); !paths.ok) return Fail(kUsageError, paths.error);
    // A replay is the recorded process again: its seed, frame times, first scene and screen.
    std::unique_ptr<InputReplay>& replay = session->replay;
    ScratchFolder& scratchData = session->scratchData;
    if (!opt.replay.empty()) {
        InputRecording recording;
        std::string error;
        bool incompatible = false;
        if (!recording.LoadFile(opt.replay, error, incompatible)) return Fail(kUsageError, error);
        opt.seed = recording.seed;
        opt.fixedDt = recording.frameTime;
        opt.scene = recording.scene;
        opt.width = recording.width;
        opt.height = recording.height;
        opt.frames = recording.endFrame;
        recording.ApplyEnvironment();
        // The recorded car, given to the scratch profile as --car would: a run with a bought
        // car replays with it. Another car would drive another run, so a car this build does
        // not have is refused up front, as a recording of another version is.
        if (!recording.car.empty()) {
            if (std::string ids; !KnownCar(recording.car, ids))
                return Fail(kUsageError, "cannot replay " + Quoted(opt.replay) + ": it was driven with the car " +
                                             Quoted(recording.car) + ", which this build's car catalogue does not have" +
                                             (ids.empty() ? std::string() : " (its cars: " + ids + ")"));
            opt.car = recording.car;
        }
        // A fresh profile unless told otherwise: every replay starts alike and none touches
        // the player's own saves.
        if (opt.dataDir.empty()) {
            std::string tmpl = (std::filesystem::temp_directory_path() / "roadloom-replay-XXXXXX").string();
            if (!::mkdtemp(tmpl.data())) return Fail(kFailedWhileRunning, "cannot make a scratch data folder for the replay");
            scratchData.path = opt.dataDir = tmpl;
        }
        replay = std::make_unique<InputReplay>(std::move(recording));
    }
    if (!opt.scene.empty() && !SceneManager::Exists(opt.scene))
        return Fail(kUsageError, "there is no scene called \"" + opt.scene + "\"");
    // A broken script is a wrong file like any other: refuse it before anything starts. It is
    // read only here; the input backend plays this same one.
    if (!opt.inputScript.empty()) {
        std::string error;
        auto script = std::make_unique<ScriptedInput>(false);
        if (!script->LoadFile(opt.inputScript, error)) return Fail(kUsageError, error);
        ScriptedInput::SetStartupScript(std::move(script));
    }
    if (opt.safeArea) Screen::SetSafeArea(*opt.safeArea);
    if (!opt.car.empty()) {
        if (std::string error = CheckCar(opt.car); !error.empty()) return Fail(kUsageError, error);
    }

    // The data folder is made now: one that cannot be made or written is refused before the
    // run, rather than a run played on with nothing saved.
    if (const DataDirChoice data = ChosenDataDir(opt); !data.path.empty()) {
        std::string error;
        if (!Files::TrySetPersistentDataPath(data.path, error))
            return Fail(kUsageError, std::string(data.source) + " " + Quoted(data.path) + ": " + error);
    }

    // The game's services, once the data folder is known: what follows hooks itself to them
    // (the profile loads on first use, or before the first scene). Held through a reference
    // like the rest, since the page's last frame comes after main has returned.
    std::unique_ptr<GameServices>& services = session->services;
    services = std::make_unique<GameServices>();

    const uint32_t seed = opt.seed ? *opt.seed : static_cast<uint32_t>(std::time(nullptr));
    Random::InitState(seed);
    // Recorded on request, and always in a window so that F9 can keep the last run.
    std::unique_ptr<InputRecorder>& recorder = session->recorder;
    if (!opt.record.empty() || (!opt.headless && !replay))
        recorder = std::make_unique<InputRecorder>(seed, opt.fixedDt, opt.scene, opt.width, opt.height);
    if (!opt.car.empty()) ApplyCar(opt.car);
    RunRecording::Attach();
    if (opt.autopilot >= 0) Autopilot::Configure(opt.autopilot, opt.runs);
    if (!opt.analyticsUrl.empty()) AnalyticsOptions::Defaults().collectorUrl = opt.analyticsUrl;
    if (!opt.analyticsLog.empty()) AnalyticsOptions::Defaults().queuePath = opt.analyticsLog;
    Application::SetHeadless(opt.headless);
    Screen::SetSize(opt.width, opt.height);

    std::string backendError;
    if (!Backends::CreateAll(opt, backendError)) return Fail(kFailedWhileRunning, backendError);

    FrameStats& stats = session->stats;
    if (opt.stats) stats.Reserve(opt.frames);

    Engine::Boot(opt.scene);

    using Clock = std::chrono::steady_clock;
    auto& last = session->last;
    last = Clock::now();
    long& frames = session->frames;
    auto frame = [&]() -> bool {
        if (Engine::quitRequested() || (opt.frames >= 0 && frames >= opt.frames)) return false;
        auto start = Clock::now();
        float dt = opt.fixedDt > 0.0f ? opt.fixedDt : std::chrono::duration<float>(start - last).count();
        if (replay) dt = replay->FrameTime(Time::frameCount() + 1);
        if (recorder) recorder->NoteFrameTime(Time::frameCount() + 1, dt);
        last = start;
        uint64_t allocsBefore = AllocCounter::Count();
        Engine::Tick(dt);
        ++frames;
        if (recorder && recorder->TakeSaveRequest()) {
            char name[64];
            std::time_t now = std::time(nullptr);
            std::strftime(name, sizeof name, "recordings/run-%Y%m%d-%H%M%S.txt", std::gmtime(&now));
            std::string path = Files::InData(name), error;
            if (recorder->Save(path, error)) Log::Info("Recording saved to " + path);
            else Log::Warning(error);
        }
        if (opt.stats) {
            float ms = std::chrono::duration<float, std::milli>(Clock::now() - start).count();
            stats.Add(ms, AllocCounter::Count() - allocsBefore);
        }
        return true;
    };

    int& status = session->status;
    auto finish = [&] {
        // The picture of the last frame, before the scene and the renderer go away. The folder
        // was checked at start, but the disk may still refuse (full, removed, not a real folder).
        if (!opt.screenshot.empty()) {
            std::string error;
            if (Graphics::SaveScreenshot(opt.screenshot, error)) Log::Info("Screenshot written to " + opt.screenshot);
            else status = Fail(kFailedWhileRunning, error);
        }

        if (recorder && !opt.record.empty()) {
            std::string error;
            if (recorder->Save(opt.record, error)) Log::Info("Recording written to " + opt.record);
            else status = Fail(kFailedWhileRunning, error);
        }
        if (replay) {
            std::string report;
            bool same = replay->Finish(report);
            std::printf("replay: %s\n", report.c_str());
            if (!same) status = kFailedWhileRunning;
        }

        PlayerPrefs::Save();
        if (opt.stats) {
            stats.Print(frames);
            for (auto& reporter : Application::Reporters()) std::printf("%s\n", reporter().c_str());
        }
        Engine::Shutdown();
        services.reset();
        ShutdownSdks();
        Backends::DestroyAll();
        recorder.reset();
        replay.reset();
        // The browser may never return from the loop: the scratch profile goes here.
        if (!scratchData.path.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(scratchData.path, ec);
            scratchData.path.clear();
        }
        std::fflush(stdout);
    };
    MainLoop::Run(frame, finish);
    if (!MainLoop::ReturnsAfterTheLastFrame()) {
        session.release();  // the page's frames go on using it after main has returned
        return 0;
    }
    return status;
}
