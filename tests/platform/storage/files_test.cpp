/*
 * Checks how Files keeps damaged files beside the original and how it reports a failed atomic
 * write, using real files in a temporary folder. The fixture makes a fresh folder per test and
 * names one save file in it, which the tests break, move or block. Copies carry a .corrupt-N
 * suffix, so the expected names are built from that same path and read back to see which content
 * ended up where.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/core/log.h"
#include "platform/storage/files.h"

namespace rl {
namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test name keeps tests of this fixture apart, and the removal below clears what an
        // interrupted run left behind.
        dir = fs::temp_directory_path() / ("roadloom-files-" + std::string(
                                                                   ::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = (dir / "save.json").string();
    }
    void TearDown() override { fs::remove_all(dir); }
    static std::string Read(const std::string& path) {
        std::string text;
        // The result is dropped, so compare with text that is not empty; otherwise a failed read
        // could pass for an empty file.
        Files::ReadAllText(path, text);
        return text;
    }
    fs::path dir;
    std::string file;
};

// Copies count up from the newest, the oldest files beyond the few kept go, and what is
// not a copy of ours (a folder moved aside, names that only look alike) stays.
TEST_F(FilesTest, CorruptCopiesKeepTheNewestFewAndLeaveTheRestAlone) {
    // Number 1 stays free while a folder takes 2, so numbering must go on from the highest and not
    // fill the gap.
    fs::create_directories(file + ".corrupt-2/inside");
    ASSERT_TRUE(Files::WriteAllText(file + ".corrupt-2/inside/note.txt", "someone's"));
    for (const char* lookalike : {".corrupt-x", ".corrupt-007", ".corrupt-", ".corrupt-3.tmp"})
        ASSERT_TRUE(Files::WriteAllText(file + lookalike, "not ours"));

    // Four more than are kept, so the oldest four copies have to go.
    const int copies = Files::kKeptCorruptCopies + 4;
    for (int i = 1; i <= copies; ++i) {
        ASSERT_TRUE(Files::WriteAllText(file, "broken " + std::to_string(i)));
        // The folder holds number 2, so the first copy is 3 and they go on from there.
        EXPECT_EQ(Files::PreserveCorrupt(file), file + ".corrupt-" + std::to_string(i + 2));
    }
    std::vector<std::string> expected = {file + ".corrupt-2"};
    // If 3 were kept there would be 7 copies: i runs from 5 to 7, giving numbers 7, 8 and 9 after
    // the folder's 2.
    for (int i = copies - Files::kKeptCorruptCopies + 1; i <= copies; ++i) expected.push_back(file + ".corrupt-" + std::to_string(i + 2));
    EXPECT_EQ(Files::CorruptCopies(file), expected);
    EXPECT_EQ(Read(expected.back()), "broken " + std::to_string(copies));
    EXPECT_EQ(Read(file + ".corrupt-2/inside/note.txt"), "someone's");
    for (const char* lookalike : {".corrupt-x", ".corrupt-007", ".corrupt-", ".corrupt-3.tmp"})
        EXPECT_EQ(Read(file + lookalike), "not ours") << lookalike;
}

TEST_F(FilesTest, MoveAsideKeepsAFolderWhole) {
    ASSERT_TRUE(Files::WriteAllText(file + ".corrupt-1", "an older copy"));
    fs::create_directories(file + "/a/b");
    ASSERT_TRUE(Files::WriteAllText(file + "/a/b/c.txt", "deep"));
    std::string error;
    EXPECT_EQ(Files::MoveAside(file, &error), file + ".corrupt-2") << error;
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(Read(file + ".corrupt-2/a/b/c.txt"), "deep");
    EXPECT_EQ(Read(file + ".corrupt-1"), "an older copy");
    EXPECT_EQ(Files::MoveAside(file, &error), "") << "nothing there to move";
    EXPECT_FALSE(error.empty());
}

// A failed write says which file and why, not a guess.
TEST_F(FilesTest, AFailedAtomicWriteSaysWhatIsWrong) {
    struct Case {
        const char* why;
        std::string folder;  // made where a file should be
        std::string message;
    };
    const Case cases[] = {
        {"a folder at the temporary file", file + ".tmp/x", "'" + file + ".tmp' cannot be opened for writing: Is a directory"},
        {"a full folder at the file", file + "/x", "'" + file + "' cannot be replaced: "},
    };
    for (const Case& c : cases) {
        // Emptied per case, so what blocked the case before cannot cause this failure.
        fs::remove_all(dir);
        fs::create_directories(c.folder);
        LogCapture log;
        std::string error;
        EXPECT_FALSE(Files::WriteAllTextAtomic(file, "text", &error)) << c.why;
        // rfind at position 0 tests for a prefix, which lets the second message leave the system's
        // reason open.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.why << ": " << error;
        EXPECT_TRUE(fs::is_directory(c.folder)) << c.why << ": the folder is not touched";
        EXPECT_FALSE(fs::is_regular_file(file + ".tmp")) << c.why << ": no temporary file is left";
    }
}

}  // namespace
}  // namespace rl
