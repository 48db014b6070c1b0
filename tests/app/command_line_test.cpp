// Runs the real roadloom executable with wrong options and damaged files: each must end
// with a non-zero status (2 for a usage error, 1 for a failure while running) and one
// line saying what went wrong, never a silent success.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::vector<std::string> errorLines;  // stderr, less the game's own [info] and [warning] lines
    std::vector<std::string> warnings;    // the [warning] lines
};

std::string ShellQuoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

class CommandLine : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = fs::temp_directory_path() / ("roadloom-cli-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "folder");
        fs::create_directories(dir / "read-only");
        chmod((dir / "read-only").c_str(), 0555);
        Write("plain", "not a folder");
        Write("good.txt", "touch 0 5 100 100\n# a comment may hold anything: \x01\nkey 3 4 Return\n");
        Write("overflow.txt", "touch 1 2 10 10\ntouch 1 99999999999 10 10\n");
        Write("huge.txt", "key 1 999999999999999999999999 Return\n");
        Write("negative.txt", "key -1 3 Return\n");
        Write("backwards.txt", "key 5 1 Return\n");
        Write("nul.txt", std::string("key 1 2 Ret\0urn\n", 16));
        Write("control.txt", "\x01jump 1 2\n");
        Write("words.txt", "touch 1 2 ten 10\n");
        SetUpHostileFiles();
    }
    static void SetUpHostileFiles() {
        // Sparse: larger than the game reads, without taking the disk.
        for (const char* name : {"oversize.txt", "oversize-recording.txt"}) {
            Write(name, "");
            fs::resize_file(dir / name, (size_t{64} << 20) + 1);
        }
        // A line of exactly the longest length is read; one byte more is refused.
        const std::string longest = "key 1 2 Return #" + std::string(4096 - 16, 'x');
        Write("longest-line.txt", "touch 0 1 10 10\n" + longest + "\n");
        Write("overlong-line.txt", "touch 0 1 10 10\n" + longest + "x\n");
        Write("overlong-recording.txt", "roadloom-recording 1\ngame " ROADLOOM_VERSION "\n" + longest + "x\n");
        const std::string recording = "roadloom-recording 1\ngame " ROADLOOM_VERSION
                                      "\nseed 1\nframe-time 0.02\nscene Empty\nsize 540x960\ncar ";
        Write("known-car.txt", recording + "taxi\nfinal 3 no run in progress\n");
        Write("unknown-car.txt", recording + "flying_carpet\nfinal 3 no run in progress\n");
        mkfifo((dir / "fifo").c_str(), 0600);
    }
    static void TearDownTestSuite() {
        chmod((dir / "read-only").c_str(), 0755);
        fs::remove_all(dir);
    }
    static void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
    }

    // Runs roadloom with `args` (the data folder kept in the scratch folder unless `dataDir`
    // names another). `as` goes before the executable (a command that runs it as another user).
    static Outcome Roadloom(const std::vector<std::string>& args, const std::string& as = "", std::string dataDir = "") {
        std::string err = (dir / "stderr.txt").string();
        if (dataDir.empty()) dataDir = (dir / "data").string();
        std::string cmd = "ROADLOOM_DATA_DIR=" + ShellQuoted(dataDir) + " " + as + ShellQuoted(ROADLOOM_EXE);
        for (const std::string& a : args) cmd += " " + ShellQuoted(a);
        cmd += " >/dev/null 2>" + ShellQuoted(err);
        Outcome run;
        int raw = std::system(cmd.c_str());
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        std::ifstream in(err, std::ios::binary);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("[warning]", 0) == 0) run.warnings.push_back(line);
            else if (line.rfind("[info]", 0) != 0) run.errorLines.push_back(line);
        return run;
    }

    // A fault: the status and one line on stderr holding `line`; a good run: status 0, silent.
    static void ExpectOutcome(const Outcome& run, int status, const std::string& line) {
        EXPECT_EQ(run.status, status);
        if (status == 0) {
            EXPECT_TRUE(run.errorLines.empty()) << run.errorLines[0];
            return;
        }
        ASSERT_EQ(run.errorLines.size(), 1u) << "one line, not " << run.errorLines.size();
        EXPECT_EQ(run.errorLines[0].rfind("roadloom: ", 0), 0u) << run.errorLines[0];
        EXPECT_NE(run.errorLines[0].find(line), std::string::npos) << run.errorLines[0];
    }

    static inline fs::path dir;
};

TEST_F(CommandLine, FaultsExitNonZeroWithOneClearLine) {
    const std::string d = dir.string() + "/";
    const bool root = geteuid() == 0;
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string line;  // a fragment of the one line on stderr
    } cases[] = {
        // Pictures: checked before the run, so a long run is not wasted.
        {{"--frames", "2", "--screenshot", d + "missing/x.png"}, 2, "the folder \"" + d + "missing\" does not exist"},
        {{"--frames", "2", "--screenshot", d + "plain/x.png"}, 2, "\"" + d + "plain\" is not a folder"},
        {{"--frames", "2", "--screenshot", d + "plain/deeper/x.png"}, 2, "\"" + d + "plain\" is a file, not a folder"},
        {{"--frames", "2", "--screenshot", d + "folder"}, 2, "is a folder; give the picture's file name"},
        // Nobody, root included, creates files in /proc: root passes the check and fails at the write.
        {{"--frames", "2", "--screenshot", "/proc/roadloom-shot.png"}, root ? 1 : 2, "/proc/roadloom-shot.png"},
        {{"--frames", "0", "--screenshot", d + "none.png"}, 1, "No frame was drawn"},
        {{"--headless", "--frames", "2", "--screenshot", d + "x.png"}, 2, "--headless draws none"},
        // Input scripts.
        {{"--headless", "--frames", "2", "--input-script", d + "folder"}, 2, "is a folder, not a script file"},
        {{"--headless", "--frames", "2", "--input-script", d + "missing.txt"}, 2, "does not exist"},
        {{"--headless", "--frames", "2", "--input-script", d + "overflow.txt"}, 2,
         "input script line 2: frame 99999999999 is too large; frames go up to 2147483646"},
        {{"--headless", "--frames", "2", "--input-script", d + "huge.txt"}, 2,
         "frame 999999999999999999999999 is too large"},
        {{"--headless", "--frames", "2", "--input-script", d + "negative.txt"}, 2, "frame -1 is negative"},
        {{"--headless", "--frames", "2", "--input-script", d + "backwards.txt"}, 2,
         "the end frame 1 comes before the start frame 5"},
        {{"--headless", "--frames", "2", "--input-script", d + "nul.txt"}, 2, "input script line 1: holds a NUL byte"},
        {{"--headless", "--frames", "2", "--input-script", d + "control.txt"}, 2,
         "unknown command \"\\x01jump\" (touch, drag or key)"},
        {{"--headless", "--frames", "2", "--input-script", d + "words.txt"}, 2, "pixel positions must be numbers"},
        // The safe area: finite, not negative, not empty, inside the screen.
        {{"--headless", "--frames", "2", "--safe-area", "0,0,nan,nan"}, 2, "--safe-area \"0,0,nan,nan\" needs x,y,w,h"},
        {{"--headless", "--frames", "2", "--safe-area", "0,0,inf,100"}, 2, "--safe-area"},
        {{"--headless", "--frames", "2", "--safe-area", "-10,0,100,100"}, 2, "--safe-area"},
        {{"--headless", "--frames", "2", "--safe-area", "0,0,-100,100"}, 2, "--safe-area"},
        {{"--headless", "--frames", "2", "--safe-area", "0,0,541,960"}, 2, "inside the 540x960 screen"},
        {{"--headless", "--frames", "2", "--size", "1080x1920", "--safe-area", "0,0,541,960"}, 0, ""},
        {{"--headless", "--frames", "2", "--safe-area", "1,2,3"}, 2, "--safe-area"},
        {{"--headless", "--frames", "2", "--safe-area", "0,0,10,10px"}, 2, "--safe-area"},
        // The rest of the words.
        {{"--headless", "--frames", "-1"}, 2, "--frames needs a whole number"},
        {{"--headless", "--frames", "99999999999"}, 2, "from 0 to 2147483647"},
        {{"--headless", "--frames", "2", "--fixed-dt", "nan"}, 2, "--fixed-dt needs"},
        {{"--headless", "--frames", "2", "--seed", "-1"}, 2, "--seed needs"},
        {{"--headless", "--frames", "2", "--scene", "Nowhere"}, 2, "there is no scene called \"Nowhere\""},
        {{"--headless", "--frames", "2", "--data-dir", d + "plain"}, 2, "is not a folder"},
        {{"--headless", "--frobnicate"}, 2, "unknown option \"--frobnicate\""},
        {{"--headless", "--frames"}, 2, "--frames needs"},
        // And runs that are fine.
        {{"--headless", "--frames", "8", "--input-script", d + "good.txt"}, 0, ""},
        {{"--frames", "3", "--screenshot", d + "shot.png"}, 0, ""},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        SCOPED_TRACE(shown);
        ExpectOutcome(Roadloom(c.args), c.status, c.line);
    }
    EXPECT_TRUE(fs::file_size(dir / "shot.png") > 1000) << "the good run wrote its picture";
}

// Files that never end or are too large, and data folders that cannot hold a save, are
// refused before anything starts.
TEST_F(CommandLine, HostileFilesAndFoldersAreRefusedUpFront) {
    const std::string d = dir.string() + "/";
    const std::string notRegular = "is not a regular file (a device or a pipe may never end)";
    struct Case {
        std::vector<std::string> args;
        std::string dataDir;  // ROADLOOM_DATA_DIR, if not the scratch folder's
        int status;
        std::string line;
    } cases[] = {
        {{"--headless", "--frames", "2", "--input-script", "/dev/zero"}, "", 2, "input script \"/dev/zero\" " + notRegular},
        {{"--headless", "--frames", "2", "--input-script", "/dev/urandom"}, "", 2, notRegular},
        // A pipe with no writer would hold the game forever if it were opened to read.
        {{"--headless", "--frames", "2", "--input-script", d + "fifo"}, "", 2, notRegular},
        {{"--headless", "--frames", "2", "--input-script", d + "oversize.txt"}, "", 2, "is larger than 64 MiB"},
        {{"--headless", "--frames", "2", "--input-script", d + "overlong-line.txt"}, "", 2,
         "overlong-line.txt\" line 2 is longer than 4096 bytes"},
        {{"--headless", "--frames", "2", "--input-script", d + "longest-line.txt"}, "", 0, ""},
        {{"--headless", "--replay", "/dev/zero"}, "", 2, "recording \"/dev/zero\" " + notRegular},
        {{"--headless", "--replay", d + "oversize-recording.txt"}, "", 2, "is larger than 64 MiB"},
        {{"--headless", "--replay", d + "overlong-recording.txt"}, "", 2, "line 3 is longer than 4096 bytes"},
        // Another car drives another run: refused as a recording of another version is.
        {{"--headless", "--replay", d + "unknown-car.txt"}, "", 2,
         "it was driven with the car \"flying_carpet\", which this build's car catalogue does not have (its cars: default"},
        {{"--headless", "--replay", d + "known-car.txt"}, "", 0, ""},
        // The data folder: a file, or under one, by option or by environment, all alike.
        {{"--headless", "--frames", "2", "--data-dir", d + "plain"}, "", 2, "--data-dir \"" + d + "plain\" is not a folder"},
        {{"--headless", "--frames", "2", "--data-dir", d + "plain/sub"}, "", 2,
         "--data-dir \"" + d + "plain/sub\": \"" + d + "plain\" is a file, not a folder"},
        {{"--headless", "--frames", "2", "--data-dir", d + "plain/sub/deeper"}, "", 2, "\"" + d + "plain\" is a file"},
        {{"--headless", "--frames", "2"}, d + "plain", 2, "ROADLOOM_DATA_DIR \"" + d + "plain\" is not a folder"},
        {{"--headless", "--frames", "2"}, d + "plain/sub", 2, "ROADLOOM_DATA_DIR \"" + d + "plain/sub\": \"" + d + "plain\" is a file"},
        // --data-dir wins over the environment; a replay plays in a scratch folder of its own.
        {{"--headless", "--frames", "2", "--data-dir", d + "data"}, d + "plain", 0, ""},
        {{"--headless", "--replay", d + "known-car.txt"}, d + "plain", 0, ""},
    };
    for (const Case& c : cases) {
        std::string shown = c.dataDir.empty() ? "" : "ROADLOOM_DATA_DIR=" + c.dataDir + " ";
        for (const std::string& a : c.args) shown += a + " ";
        SCOPED_TRACE(shown);
        ExpectOutcome(Roadloom(c.args, "", c.dataDir), c.status, c.line);
    }
}

// A replay refused once its scratch profile is made (its scene is unknown) leaves no folder behind.
TEST_F(CommandLine, ARefusedReplayRemovesItsScratchFolder) {
    const fs::path tmp = dir / "tmp";
    fs::create_directories(tmp);
    std::ifstream in(dir / "known-car.txt");
    std::stringstream text;
    text << in.rdbuf();
    Write("no-scene.txt", std::regex_replace(text.str(), std::regex("\nscene Empty\n"), "\nscene Nowhere\n"));
    ExpectOutcome(Roadloom({"--headless", "--replay", (dir / "no-scene.txt").string()}, "TMPDIR=" + ShellQuoted(tmp.string()) + " "),
                  2, "there is no scene called \"Nowhere\"");
    EXPECT_TRUE(fs::is_empty(tmp));
}

// A recording that --replay would refuse is still written, nothing lost, with a warning.
TEST_F(CommandLine, ARecordingTooLongToReplayIsKeptWithAWarning) {
    const std::string rec = (dir / "long-env.txt").string();
    // A run switch of the environment is recorded with its value, however long.
    Outcome run = Roadloom({"--headless", "--scene", "Empty", "--frames", "2", "--record", rec},
                           "ROADLOOM_ADS_NOTE=" + std::string(5000, 'n') + " ");
    ExpectOutcome(run, 0, "");
    ASSERT_EQ(run.warnings.size(), 1u);
    EXPECT_NE(run.warnings[0].find("has a line longer than 4096 bytes; --replay will not read it"), std::string::npos)
        << run.warnings[0];
    EXPECT_GT(fs::file_size(rec), 5000u);
    ExpectOutcome(Roadloom({"--headless", "--replay", rec}), 2, "is longer than 4096 bytes");
}

// Permission bits do not stop root, so as root the game runs as the unprivileged user
// "nobody" (uid 65534) for this case.
TEST_F(CommandLine, ReadOnlyFoldersAreRefusedBeforeTheRun) {
    std::string as;
    if (geteuid() == 0) {
        as = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
        if (std::system((as + "true >/dev/null 2>&1").c_str()) != 0)
            GTEST_SKIP() << "running as root, and setpriv cannot drop to an unprivileged user";
    }
    const fs::path readOnly = dir / "read-only";
    const struct {
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {{"--frames", "2", "--screenshot", (readOnly / "x.png").string()}, "cannot write into the folder"},
        // Else the run would play on and save nothing.
        {{"--headless", "--frames", "2", "--data-dir", readOnly.string()}, "\": cannot write into the folder"},
        {{"--headless", "--frames", "2", "--data-dir", (readOnly / "sub").string()}, "sub\": cannot make the folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        ExpectOutcome(Roadloom(c.args, as), 2, c.line);
    }
}

}  // namespace
