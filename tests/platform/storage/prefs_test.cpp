/*
 * Checks that preferences outlive a restart and that damaged data costs as little as possible. The
 * fixture points the process-wide data path at a temporary folder, and a test plays a restart by
 * calling PlayerPrefs::Unload, after which the next read loads the file again. Tests either save
 * through PlayerPrefs or write a broken file by hand, then read values back, with LogCapture
 * counting warnings where they matter. One test feeds a broken asset to Resources instead, and the
 * last one saves by pausing the engine.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/storage/files.h"
#include "platform/storage/player_prefs.h"
#include "platform/storage/resources.h"

namespace rl {
namespace {

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("roadloom-prefs-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        // The path is shared by the whole process, so it is remembered here and put back at the
        // end.
        previous = Files::PersistentDataPath();
        Files::SetPersistentDataPath(dir.string());
        // Drops values loaded from the previous folder, so the first read of the test comes from
        // the new one.
        PlayerPrefs::Unload();
    }
    void TearDown() override {
        PlayerPrefs::Unload();
        std::filesystem::remove_all(dir);
        // Tests that run after these in the same process save in the usual folder again.
        Files::SetPersistentDataPath(previous);
    }
    std::filesystem::path dir;
    std::string previous;
};

TEST_F(PrefsTest, ValuesSurviveARestart) {
    PlayerPrefs::SetInt("best", 1250);
    PlayerPrefs::SetFloat("Audio.MusicVolume", 0.25f);
    PlayerPrefs::SetString("UserConsent", "yes");
    PlayerPrefs::Save();
    EXPECT_FALSE(Files::Exists(PlayerPrefs::FilePath() + ".tmp"));
    PlayerPrefs::Unload();
    EXPECT_EQ(PlayerPrefs::GetInt("best"), 1250);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("Audio.MusicVolume"), 0.25f);
    EXPECT_EQ(PlayerPrefs::GetString("UserConsent"), "yes");
    EXPECT_EQ(PlayerPrefs::GetInt("missing", 7), 7);
    EXPECT_EQ(PlayerPrefs::GetInt("UserConsent", 3), 3) << "a key of another type reads as the default";
    PlayerPrefs::DeleteKey("best");
    PlayerPrefs::Save();
    PlayerPrefs::Unload();
    EXPECT_FALSE(PlayerPrefs::HasKey("best"));
}

TEST_F(PrefsTest, CorruptFileIsReportedKeptAndReplacedByDefaults) {
    // Cut off in the middle of an entry, so it does not parse at all.
    ASSERT_TRUE(Files::WriteAllText(PlayerPrefs::FilePath(), "{\"ints\": {\"best\": 12"));
    // Has to be in place before the first Get, which is what loads the file and warns.
    LogCapture log;
    EXPECT_EQ(PlayerPrefs::GetInt("best", -1), -1);
    ASSERT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, PlayerPrefs::FilePath()));
    EXPECT_TRUE(Files::Exists(PlayerPrefs::FilePath() + ".corrupt-1"));
    PlayerPrefs::SetInt("best", 5);
    PlayerPrefs::Save();
    PlayerPrefs::Unload();
    EXPECT_EQ(PlayerPrefs::GetInt("best"), 5);
    // Saving the new store must not touch the copy of the broken one.
    std::string kept;
    ASSERT_TRUE(Files::ReadAllText(PlayerPrefs::FilePath() + ".corrupt-1", kept));
    EXPECT_EQ(kept, "{\"ints\": {\"best\": 12");
}

TEST_F(PrefsTest, MalformedAssetWarnsWithItsPath) {
    Resources::SetAssetsDir(dir.string());
    ASSERT_TRUE(Files::WriteAllText((dir / "Broken.json").string(), "[1, 2"));
    nlohmann::json j;
    LogCapture log;
    EXPECT_FALSE(Resources::LoadJson("Broken", j));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Broken.json"));
    EXPECT_FALSE(Resources::LoadJson("Missing", j));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Missing"));
    Resources::SetAssetsDir("");
}

}  // namespace
}  // namespace rl

namespace rl {
namespace {

// One unusable entry (a value that is not a number any more, a type from another
// version, a float too large for a float) costs that entry only; every other preference
// survives the restart, the warning names the entry and the old file is kept beside.
TEST_F(PrefsTest, OneBadEntryDoesNotCostTheOthers) {
    struct Case {
        const char* name;
        const char* file;
        const char* bad;  // named in the warning; reads as the default
    };
    // 1e300 and -1e39 are valid JSON numbers but lie beyond the largest float, about 3.4e38, on
    // either side.
    for (Case c : {Case{"string among ints", R"({"ints": {"best": 1250, "odd": "x"}, "floats": {"vol": 0.5}})", "ints.odd"},
                   Case{"null float", R"({"ints": {"best": 1250}, "floats": {"vol": 0.5, "bad": null}})", "floats.bad"},
                   Case{"float beyond a float", R"({"ints": {"best": 1250}, "floats": {"vol": 0.5, "bad": 1e300}})",
                        "floats.bad"},
                   Case{"negative float beyond a float", R"({"ints": {"best": 1250}, "floats": {"vol": 0.5, "bad": -1e39}})",
                        "floats.bad"},
                   Case{"section not an object", R"({"ints": {"best": 1250}, "floats": {"vol": 0.5}, "strings": 3})",
                        "strings"}}) {
        SCOPED_TRACE(c.name);
        // Without this the values of the case before would stay in memory and the new file would
        // not be read.
        PlayerPrefs::Unload();
        ASSERT_TRUE(Files::WriteAllText(PlayerPrefs::FilePath(), c.file));
        LogCapture log;
        EXPECT_EQ(PlayerPrefs::GetInt("best"), 1250);
        EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("vol"), 0.5f);
        EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("bad", 0.25f), 0.25f);
        EXPECT_FALSE(PlayerPrefs::HasKey("bad"));
        // Four calls read the store, yet the file is loaded and reported once.
        ASSERT_EQ(log.Count(LogLevel::Warning), 1);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, std::string("(") + c.bad + ")")) << log.entries()[0].message;
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "the old file is kept as")) << log.entries()[0].message;
    }
}

TEST_F(PrefsTest, NonFiniteFloatDoesNotWipeTheStoreOnRestart) {
    PlayerPrefs::SetInt("best", 1250);
    PlayerPrefs::SetString("name", "a");
    // JSON has no form for NaN or infinity, so these two cannot come back as they were.
    PlayerPrefs::SetFloat("broken", std::numeric_limits<float>::quiet_NaN());
    PlayerPrefs::SetFloat("far", std::numeric_limits<float>::infinity());
    {
        // Takes up what Save itself logs, so the capture below counts the reload alone.
        LogCapture log;
        PlayerPrefs::Save();
    }
    PlayerPrefs::Unload();
    LogCapture log;
    EXPECT_EQ(PlayerPrefs::GetInt("best"), 1250);
    EXPECT_EQ(PlayerPrefs::GetString("name"), "a");
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("broken", 2.0f), 2.0f);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0) << "the saved file itself is sound";
}

}  // namespace
}  // namespace rl

namespace rl {
namespace {

// A phone may end a paused app without it ever reaching its exit path.
TEST_F(PrefsTest, GoingToTheBackgroundWritesChanges) {
    // Engine state is shared between tests too, so it is reset before and after.
    Engine::ResetForTests();
    PlayerPrefs::SetInt("best", 1250);
    // Pausing is the one thing here that writes the file; Save is not called.
    Engine::SetApplicationPaused(true);
    PlayerPrefs::Unload();  // the process is gone; nothing else was saved
    EXPECT_EQ(PlayerPrefs::GetInt("best"), 1250);
    Engine::SetApplicationPaused(false);
    Engine::ResetForTests();
}

}  // namespace
}  // namespace rl
