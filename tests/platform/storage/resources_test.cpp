/*
 * Checks how the assets folder is located, how asset files are read and how a resource path turns
 * into a JSON file. Each test builds the folders it needs under a scratch root that the fixture
 * empties before and removes after it. Expected paths are built from the same root and compared as
 * strings, so they have to be in normal form.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/storage/files.h"
#include "platform/storage/resources.h"

namespace rl {
namespace {

namespace fs = std::filesystem;

// A scratch folder laid out like an install prefix or a build folder.
class AssetFiles : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("roadloom-resources-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }
    // Creates the folder with its parents and returns its path.
    std::string Make(const std::string& rel) {
        fs::create_directories(root / rel);
        return (root / rel).string();
    }
    // Builds a path without creating anything. Normalising removes "." and ".." parts, which would
    // make equal paths differ as text.
    std::string At(const std::string& rel) const { return (root / rel).lexically_normal().string(); }
    fs::path root;
};

TEST_F(AssetFiles, AssetsAreFoundFromTheExecutablesOwnPlace) {
    struct Case {
        const char* what;
        std::vector<const char*> dirs;  // folders that exist
        const char* exe;
        const char* overrideDir;        // relative to the scratch root, "" for none
        const char* expected;           // relative to the scratch root, "SOURCE" for the built-from tree
    };
    // The cases share one root that is not emptied between them, so a layout that must not see
    // another's folders has its own top folder, such as "opt" or "pack".
    const Case cases[] = {
        {"installed prefix", {"usr/bin", "usr/share/roadloom"}, "usr/bin/roadloom", "", "usr/share/roadloom"},
        {"the prefix wins over a stray assets folder beside it", {"opt/bin/assets", "opt/share/roadloom"},
         "opt/bin/roadloom", "", "opt/share/roadloom"},
        {"assets beside the executable", {"pack/assets"}, "pack/roadloom", "", "pack/assets"},
        {"build folder inside the source tree", {"src/assets", "src/build"}, "src/build/roadloom", "", "src/assets"},
        {"the override wins over everything", {"usr/bin", "usr/share/roadloom", "mine"}, "usr/bin/roadloom", "mine",
         "mine"},
        {"nothing near the executable", {"lone/bin"}, "lone/bin/roadloom", "", "SOURCE"},
        {"a file named like the folder is no folder", {"f/bin", "f/share"}, "f/bin/roadloom", "", "SOURCE"},
        {"executable path unknown", {}, "", "", "SOURCE"},
    };
    // Puts a regular file where the search from f/bin would expect the share/roadloom folder.
    Files::WriteAllText(At("f/share/roadloom"), "not a folder");
    for (const Case& c : cases) {
        for (const char* d : c.dirs) Make(d);
        // Empty stays empty: At("") would give the scratch root itself, which is not the same as
        // an unknown path.
        std::string exe = *c.exe ? At(c.exe) : "";
        std::string override = *c.overrideDir ? At(c.overrideDir) : "";
        // The source path does not exist on disk; it is expected back exactly as it was passed in.
        std::string expected = std::string(c.expected) == "SOURCE" ? "/built/from/assets" : At(c.expected);
        EXPECT_EQ(Resources::LocateAssetsDir(exe, override, "/built/from/assets"), expected) << c.what;
    }
}

TEST_F(AssetFiles, AssetsAreReadWholeThroughFileStreams) {
    // Longer than one read chunk, with Persian text and a NUL byte: nothing may be cut or changed.
    std::string big(40000, 'x');
    big += "\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85";
    // The NUL is added through a counted string, since a plain literal would end at it. The total
    // is 40000 + 8 + 1 + 3 = 40012 bytes.
    big += std::string(1, '\0') + "end";
    ASSERT_TRUE(Files::WriteAllText(At("big.json"), big));
    ASSERT_TRUE(Files::WriteAllText(At("empty.json"), ""));
    // A folder with a file's name: some systems let it be opened and only fail at the read.
    Make("folder.json");

    // Starts non-empty to show that a read replaces the text and does not append to it.
    std::string text = "old";
    ASSERT_TRUE(Files::ReadAsset(At("big.json"), text));
    EXPECT_EQ(text, big);
    ASSERT_TRUE(Files::ReadAsset(At("empty.json"), text));
    EXPECT_EQ(text, "");

    for (const char* bad : {"missing.json", "folder.json"}) {
        text = "kept";
        EXPECT_FALSE(Files::ReadAsset(At(bad), text)) << bad;
        EXPECT_EQ(text, "kept") << bad << ": a failed read leaves the caller's text alone";
    }
}

TEST_F(AssetFiles, JsonAssetsLoadByResourcePathFromTheAssetsDir) {
    // Kept so that the global assets folder can be put back for later tests.
    std::string previous = Resources::AssetsDir();
    Resources::SetAssetsDir(Make("share/roadloom"));
    Make("share/roadloom/Audio");
    ASSERT_TRUE(Files::WriteAllText(At("share/roadloom/Audio/Sound Library.json"), R"({"b": 1, "a": 2})"));
    nlohmann::ordered_json j;
    ASSERT_TRUE(Resources::LoadOrderedJson("Audio/Sound Library", j));
    // A plain nlohmann::json sorts its keys and would give "a" first.
    EXPECT_EQ(j.begin().key(), "b") << "the file's key order is kept";
    EXPECT_EQ(Resources::PathOf("Audio/Sound Library"), At("share/roadloom/Audio/Sound Library.json"));
    Resources::SetAssetsDir(previous);
}

}  // namespace
}  // namespace rl
