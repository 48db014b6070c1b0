// Files named on the command line, read line by line: lines come out as std::getline would
// split them, also across the reader's chunks, and what is not a bounded regular file is refused.
#include "platform/storage/line_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace rl {
namespace {

namespace fs = std::filesystem;

class LineFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps two runs at once apart; tests in one process share the name, so
        // TearDown has to remove the folder.
        dir = fs::temp_directory_path() / ("roadloom-line-file-" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Each call overwrites the same file, so a path from an earlier call then shows the new text.
    std::string Write(const std::string& text) {
        const std::string path = (dir / "file.txt").string();
        // Binary mode keeps '\r' and '\0' as given, and the temporary stream closes at the end of
        // the statement, before anyone reads the file.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        return path;
    }
    // The lines of the file, or the error after "ERROR: ".
    static std::vector<std::string> Lines(const std::string& path) {
        std::vector<std::string> lines;
        std::string error;
        int expected = 1;
        const bool ok = LineFile::ForEachLine(path, "test file", [&](std::string_view line, int lineNo) {
            EXPECT_EQ(lineNo, expected++);
            lines.emplace_back(line);
            return true;
        }, error);
        // Lines read before the failure are dropped, so a refused file gives one entry.
        if (!ok) return {"ERROR: " + error};
        return lines;
    }

    fs::path dir;
};

TEST_F(LineFileTest, SplitsLinesAsGetlineDoes) {
    // Lines of 100 bytes and their '\n': one of them straddles the end of the first 64 KiB read.
    std::string many;
    std::vector<std::string> manyLines;
    for (int i = 0; i < 700; ++i) {
        // 96 letters and a 4-digit number make 100 bytes, 101 with the newline. 64 KiB is 65536 =
        // 648 * 101 + 88, so the 649th line is cut after 88 bytes.
        manyLines.push_back(std::string(96, char('a' + i % 26)) + std::to_string(1000 + i));
        many += manyLines.back() + "\n";
    }
    // Exactly the limit is still accepted; the refusal test below goes one byte over.
    const std::string longest(LineFile::kMaxLineBytes, 'x');
    const struct {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"\n", {""}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\nb\n", {"a\r", "b"}},  // the parsers treat '\r' as white space
        {std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
        {longest + "\n" + longest, {longest, longest}},
        {many, manyLines},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        EXPECT_EQ(Lines(Write(c.text)), c.lines);
    }
}

TEST_F(LineFileTest, RefusesWhatIsNotABoundedRegularFile) {
    const std::string sparse = (dir / "sparse.txt").string();
    std::ofstream(sparse).close();
    // Sets the size to one byte over the limit without writing 64 MiB of text.
    fs::resize_file(sparse, LineFile::kMaxBytes + 1);
    const std::string limit = Write("ok\n" + std::string(LineFile::kMaxLineBytes + 1, 'x') + "\n");
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {"/dev/zero", "test file is not a regular file (a device or a pipe may never end); give a file"},
        {"/dev/null", "test file is not a regular file"},
        {dir.string(), "test file is a folder, not a file"},
        {(dir / "missing.txt").string(), "cannot read test file (No such file or directory)"},
        {sparse, "test file is larger than 64 MiB, the most the game reads"},
        {limit, "test file line 2 is longer than 4096 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::vector<std::string> lines = Lines(c.path);
        ASSERT_FALSE(lines.empty());
        // A prefix test, so a case may give just the start of the message, as /dev/null does.
        EXPECT_EQ(lines.back().rfind("ERROR: " + c.error, 0), 0u) << lines.back();
    }
}

TEST_F(LineFileTest, StopsWhenTheCallerDoes) {
    const std::string path = Write("one\ntwo\nthree\n");
    std::string error = "the caller's";
    int seen = 0;
    EXPECT_FALSE(LineFile::ForEachLine(path, "test file", [&](std::string_view, int lineNo) { return ++seen, lineNo < 2; }, error));
    EXPECT_EQ(seen, 2);
    // A stop by the caller also returns false but leaves error alone, which tells it from a
    // refused file.
    EXPECT_EQ(error, "the caller's");
}

}  // namespace
}  // namespace rl
