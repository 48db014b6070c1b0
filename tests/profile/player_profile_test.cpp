/*
 * Drives the player profile through its whole life on disk: first creation, saving, restart,
 * migration, repair and recovery from damaged files. A test usually prepares preferences and save
 * files, then calls Data(), whose first call in a session loads the profile, and compares the
 * result with the files, the log and the recorded integrity reports. A save writes a protected
 * main file and keeps the previous one as the backup, and a load that cannot use the main file
 * turns to the backup and then to a new profile. Preferences matter too, because a flag there
 * remembers that the device has written a protected save.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "analytics/analytics_events.h"
#include "platform/core/log.h"
#include "platform/storage/player_prefs.h"
#include "profile/coin_wallet.h"
#include "profile_test_util.h"
#include "fresh_services.h"
#include "services/game_services.h"

namespace rl {
namespace {

using test::ReadFile;
using test::ReadSave;
using test::Utc;
using test::WriteFile;
using test::WriteProtected;

class PlayerProfileTest : public ::testing::Test {
protected:
    // The clock is fixed before the profile is first loaded, since loading stamps the creation
    // time and the login date.
    void SetUp() override {
        UtcClock::SetOverride(Utc(2025, 3, 1));
        path = PlayerProfile::SavePath();
        backup = path + ".backup";
    }
    void TearDown() override {
        UtcClock::SetOverride(std::nullopt);
    }
    // Counts integrity reports with exactly this tag, so a test can also prove that a problem was
    // reported once and not repeatedly.
    static int Reports(const std::string& tag) {
        int n = 0;
        for (const auto& r : Services().analytics().Recorded()) n += r.name == "IntegrityIssue" && r.detail == tag;
        return n;
    }
    // Looks at the first numbered copy alone, so it suits tests in which the file has been set
    // aside once since the install.
    static bool CopyKept(const std::string& file, const std::string& content) {
        return Files::Exists(file + ".corrupt-1") && ReadFile(file + ".corrupt-1") == content;
    }
    // Version 5 needs no migration, and equal current and lifetime coins give validation nothing
    // to raise. The fixed id lets a test tell this record from a newly created profile.
    static PlayerProfileData Sample(int coins) {
        PlayerProfileData d;
        d.version = 5;
        d.profileId = "0123456789abcdef0123456789abcdef";
        d.createdUtc = "2025-01-01T00:00:00.0000000Z";
        d.totalCoins = coins;
        d.lifetimeCoins = coins;
        return d;
    }
    std::string path, backup;
};

TEST_F(PlayerProfileTest, FirstStartCreatesAndSavesANewProfile) {
    const PlayerProfileData& d = Services().profile().Data();
    EXPECT_EQ(d.version, 5);
    EXPECT_EQ(d.totalCoins, 0);
    EXPECT_EQ(d.totalNuts, 0);
    EXPECT_EQ(d.ownedCarIds, std::vector<std::string>{"default"});
    EXPECT_EQ(d.selectedCarId, "default");
    EXPECT_EQ(d.profileId.size(), 32u);
    EXPECT_EQ(d.profileId.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(d.createdUtc, "2025-03-01T12:00:00.0000000Z");
    EXPECT_EQ(d.lastPlayedUtc, d.createdUtc);
    EXPECT_EQ(d.daily.loginStreak, 1);
    EXPECT_TRUE(Files::Exists(path));
    // The first save has no earlier main file to keep, so there is no backup yet.
    EXPECT_FALSE(Files::Exists(backup));
    EXPECT_FALSE(Files::Exists(path + ".tmp"));
    // The save sets this flag, and later loads rely on it to refuse plain JSON and old
    // preferences.
    EXPECT_EQ(PlayerPrefs::GetInt("Profile.Protected"), 1);
    // The cast makes ReadFile's result an lvalue so that its address can be taken. A temporary
    // lives until the end of the full expression, so the pointer holds for the whole call.
    EXPECT_TRUE(SaveProtector::LooksProtected(&static_cast<const std::string&>(ReadFile(path))));
    EXPECT_EQ(ReadSave(path).profileId, d.profileId);

    const std::string first = ReadFile(path);
    Services().profile().Save();
    EXPECT_EQ(ReadFile(backup), first) << "the second save keeps the first main file as the backup";
    EXPECT_FALSE(Files::Exists(path + ".tmp"));
}

TEST_F(PlayerProfileTest, FirstStartCarriesLegacyPreferencesOver) {
    // The keys must be set before the first Data() call, which is when a new profile takes them
    // over.
    PlayerPrefs::SetInt("Coins.Total", 120);
    PlayerPrefs::SetInt("Coins.Lifetime", 80);
    PlayerPrefs::SetInt("best", 55);
    const PlayerProfileData& d = Services().profile().Data();
    EXPECT_EQ(d.totalCoins, 120);
    // The lifetime key said 80, but a lifetime total cannot be below the current balance, so it is
    // raised to 120.
    EXPECT_EQ(d.lifetimeCoins, 120);
    EXPECT_EQ(d.totalCoinsCollected, 120);
    EXPECT_EQ(d.bestScore, 55);

    test::FreshInstall();
    // Negative preferences are taken as 0 and not copied into the new profile.
    PlayerPrefs::SetInt("Coins.Total", -4);
    PlayerPrefs::SetInt("best", -1);
    EXPECT_EQ(Services().profile().Data().totalCoins, 0);
    EXPECT_EQ(Services().profile().Data().bestScore, 0);
}

// The plain preference keys seed a new profile only on a device that never wrote a
// protected save: elsewhere deleting the saves and editing them would mint coins.
TEST_F(PlayerProfileTest, PreferencesSeedANewProfileOnlyWhereNoProtectedSaveWasWritten) {
    struct Case {
        const char* why;
        int protectedBefore;
        const char* mainFile;  // nullptr: no main file
        int coins, best;
        std::vector<const char*> tags;
    };
    // Just the first row may keep the 999999 coins. The last two rows expect two reports, one for
    // the refused main file and one because no usable save was left.
    const Case cases[] = {
        {"an old version's device", 0, nullptr, 999999, 4242, {}},
        {"saves deleted", 1, nullptr, 0, 0, {"SaveMissing"}},
        {"main tampered, backup deleted", 1, "PRS1:AAAA", 0, 0, {"SaveTampered", "SaveMissing"}},
        {"main replaced by plain JSON", 1, R"({"totalCoins": 999999, "lifetimeCoins": 999999})", 0, 0,
         {"PlainSaveRejected", "SaveMissing"}},
    };
    for (const Case& c : cases) {
        test::FreshInstall();
        // Setting the flag by hand imitates a device that has saved before, without leaving any
        // save file behind.
        if (c.protectedBefore) PlayerPrefs::SetInt("Profile.Protected", 1);
        PlayerPrefs::SetInt("Coins.Total", 999999);
        PlayerPrefs::SetInt("Coins.Lifetime", 999999);
        PlayerPrefs::SetInt("best", 4242);
        if (c.mainFile) WriteFile(path, c.mainFile);
        // The capture must exist before Data(), because the warnings are logged during the load.
        LogCapture log;
        const PlayerProfileData& d = Services().profile().Data();
        EXPECT_EQ(d.totalCoins, c.coins) << c.why;
        EXPECT_EQ(d.lifetimeCoins, c.coins) << c.why;
        EXPECT_EQ(d.totalCoinsCollected, c.coins) << c.why;
        EXPECT_EQ(d.bestScore, c.best) << c.why;
        // In the refused cases the 999999 in the preference is overwritten with 0, so it cannot be
        // picked up by a later start either.
        EXPECT_EQ(PlayerPrefs::GetInt("Coins.Total"), c.coins) << c.why << ": the save mirrors the new profile";
        int reported = 0;
        for (const auto& r : Services().analytics().Recorded()) reported += r.name == "IntegrityIssue";
        // The total is compared as well as the single tags, so an unexpected extra report fails
        // the test.
        EXPECT_EQ(reported, static_cast<int>(c.tags.size())) << c.why;
        for (const char* tag : c.tags) EXPECT_EQ(Reports(tag), 1) << c.why << ": " << tag;
        EXPECT_EQ(log.Contains(LogLevel::Warning, "although this device has saved one before"), c.protectedBefore == 1)
            << c.why;
    }
}

TEST_F(PlayerProfileTest, ProgressSurvivesARestart) {
    Services().profile().Data();
    Services().profile().AddCoins(400);
    Services().profile().AddNuts(9);
    // Unlocking records ownership and takes no coins: the balance is still 400 after the restart.
    // It comes before selecting because validation resets a selected car that is not owned.
    ASSERT_TRUE(Services().profile().UnlockCar("pride"));
    ASSERT_TRUE(Services().profile().SelectCar("pride"));
    Services().profile().SetCarHealth("pride", 2);
    Services().profile().BeginRun();
    // 12.5 seconds at a speed of 20 give the distance of 250 expected after the restart.
    Services().profile().AdvanceRun(12.5f, 20.0f);
    Services().profile().CompleteRun(321);
    Services().profile().MarkTutorialCompleted("steering");
    // This is a copy and not a reference, so it still holds the old values once the services have
    // been restarted.
    const PlayerProfileData before = Services().profile().Data();

    // Moving on exactly one day makes the load after the restart count as the second login in a
    // row.
    UtcClock::SetOverride(Utc(2025, 3, 2));
    test::RestartProcess();
    const PlayerProfileData& after = Services().profile().Data();
    EXPECT_EQ(after.totalCoins, 400);
    EXPECT_EQ(after.totalNuts, 9);
    EXPECT_EQ(after.ownedCarIds, (std::vector<std::string>{"default", "pride"}));
    EXPECT_EQ(after.selectedCarId, "pride");
    ASSERT_EQ(after.carHealth.size(), 1u);
    EXPECT_EQ(after.carHealth[0].currentHealth, 2);
    EXPECT_EQ(after.bestScore, 321);
    EXPECT_FLOAT_EQ(after.bestDistance, 250.0f);
    EXPECT_FLOAT_EQ(after.longestRunSeconds, 12.5f);
    EXPECT_EQ(after.lastRun, before.lastRun);
    EXPECT_EQ(after.profileId, before.profileId);
    EXPECT_EQ(after.daily.loginStreak, 2) << "logged in on the next day";
    EXPECT_TRUE(Services().profile().HasCompletedTutorial("steering"));
    EXPECT_FALSE(Services().profile().HasCompletedTutorial(""));
}

TEST_F(PlayerProfileTest, TamperedMainFallsBackToTheBackup) {
    WriteProtected(backup, Sample(300));
    std::string main = Services().saveProtector().Protect(ProfileJson::Serialize(Sample(999999)));
    // The replacement depends on the current character so that the text is certain to change.
    // Always writing 'A' would change nothing where an 'A' already stood.
    main[main.size() - 10] = main[main.size() - 10] == 'A' ? 'B' : 'A';  // a hand edit
    WriteFile(path, main);
    const std::string backupBefore = ReadFile(backup);

    LogCapture log;
    EXPECT_EQ(Services().profile().Data().totalCoins, 300);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Player profile '" + path + "' failed its seal check and was ignored."));
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_EQ(Reports("SaveTampered"), 1);
    EXPECT_TRUE(CopyKept(path, main)) << "the unreadable file is kept before it goes";
    EXPECT_EQ(ReadSave(path).totalCoins, 300) << "the main file now holds the backup's data";
    // A normal save turns the old main file into the backup. Doing that here would replace the
    // last good save with the tampered one.
    EXPECT_EQ(ReadFile(backup), backupBefore) << "the first save after the fallback leaves the backup alone";
}

TEST_F(PlayerProfileTest, BrokenFilesOfEveryKindAreReportedAndNeverFatal) {
    struct Case {
        const char* why;
        std::string content;
        const char* warning;
        const char* tag;
    };
    // The rows are built before FreshInstall runs in the loop, yet the protected array must still
    // pass its seal check, so that its JSON shape is what fails. The binary row gives its length
    // of 7 because the text contains a zero byte that would otherwise end it. Broken plain JSON is
    // still reported as SaveUpgraded, since the fresh device accepts the format before parsing
    // fails.
    const Case cases[] = {
        {"empty", "", "failed its seal check", "SaveTampered"},
        {"white space", " \n\t", "failed its seal check", "SaveTampered"},
        {"truncated", Services().saveProtector().Protect(ProfileJson::Serialize(Sample(5))).substr(0, 60), "failed its seal check",
         "SaveTampered"},
        {"binary", std::string("\x89PNG\0\x01\x02", 7), "failed its seal check", "SaveTampered"},
        {"plain JSON cut short", "{\"totalCoins\": 12", "Unable to load player profile", "SaveUpgraded"},
        {"plain JSON of the wrong shape", "{} []", "Unable to load player profile", "SaveUpgraded"},
        {"protected array", Services().saveProtector().Protect("[1,2,3]"), "Unable to load player profile", nullptr},
    };
    for (const Case& c : cases) {
        test::FreshInstall();
        WriteFile(path, c.content);
        LogCapture log;
        const PlayerProfileData& d = Services().profile().Data();
        EXPECT_EQ(d.version, 5) << c.why;
        // The new profile must already be on disk, so the next start does not meet the broken file
        // again.
        EXPECT_EQ(ReadSave(path).profileId, d.profileId) << c.why << ": a good file is written";
        if (c.warning) {
            EXPECT_TRUE(log.Contains(LogLevel::Warning, c.warning)) << c.why;
            EXPECT_EQ(log.Count(LogLevel::Warning), 1) << c.why;
            EXPECT_TRUE(CopyKept(path, c.content)) << c.why << ": what could not be read is kept";
        }
        // A null tag means that the row makes no claim about reports.
        if (c.tag) {
            EXPECT_EQ(Reports(c.tag), 1) << c.why;
        }
    }
}

TEST_F(PlayerProfileTest, PlainJsonIsUpgradedOnlyOnADeviceThatNeverProtected) {
    const std::string plain = ProfileJson::Serialize(Sample(70));
    // No protected save has been written yet, so plain JSON is still accepted here.
    WriteFile(path, plain);
    EXPECT_EQ(Services().profile().Data().totalCoins, 70);
    EXPECT_EQ(Reports("SaveUpgraded"), 1);
    EXPECT_EQ(ReadSave(path).totalCoins, 70) << "rewritten protected";

    // Now this device has protected a save: plain JSON is a hand edit.
    test::RestartProcess();
    // The restart keeps the preferences, so the same text that was accepted above is now refused.
    WriteFile(path, plain);
    // Without this the load could fall back to a good backup and would never reach the new
    // profile. Removing a file that does not exist is no error.
    std::filesystem::remove(backup);
    LogCapture log;
    EXPECT_NE(Services().profile().Data().profileId, Sample(0).profileId) << "a new profile";
    EXPECT_EQ(Services().profile().Data().totalCoins, 0) << "a protected device's preferences are not carried over";
    EXPECT_EQ(Reports("PlainSaveRejected"), 1);
    EXPECT_EQ(Reports("SaveMissing"), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Player profile '" + path + "' is unprotected JSON and was ignored."));
    EXPECT_TRUE(CopyKept(path, plain));
}

TEST_F(PlayerProfileTest, MigratesOldAndFutureVersions) {
    PlayerPrefs::SetInt("Profile.Protected", 1);
    PlayerProfileData v2 = Sample(10);
    v2.version = 2;
    // Nuts in a version 2 record do not survive the migration: the three counters go from 44 to 0,
    // while the 10 coins stay.
    v2.totalNuts = v2.lifetimeNuts = v2.totalNutsCollected = 44;
    WriteProtected(path, v2);
    const PlayerProfileData& a = Services().profile().Data();
    EXPECT_EQ(a.version, 5);
    EXPECT_EQ(a.totalNuts, 0);
    EXPECT_EQ(a.lifetimeNuts, 0);
    EXPECT_EQ(a.totalNutsCollected, 0);
    EXPECT_EQ(a.totalCoins, 10);

    test::FreshInstall();
    PlayerProfileData v9 = Sample(10);
    // A version above 5 is brought down to 5 with its values kept. The text is held in a variable
    // below to compare it with the copy set aside.
    v9.version = 9;
    v9.totalNuts = v9.lifetimeNuts = 44;
    const std::string text = Services().saveProtector().Protect(ProfileJson::Serialize(v9));
    WriteFile(path, text);
    LogCapture log;
    const PlayerProfileData& b = Services().profile().Data();
    EXPECT_EQ(b.version, 5);
    EXPECT_EQ(b.totalNuts, 44) << "nothing else changes";
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "newer version (9)"));
    EXPECT_TRUE(CopyKept(path, text)) << "the newer file is kept before it is rewritten as version 5";
}

TEST_F(PlayerProfileTest, ValuesOfTheWrongTypeKeepTheirDefaultsAndTheRestLoads) {
    const std::string plain =
        R"({"version": 5, "totalCoins": "lots", "totalNuts": 7, "lifetimeNuts": 7, "ownedCarIds": ["default", 3, "pride"],
            "selectedCarId": "pride", "carHealth": [{"carId": "pride", "currentHealth": 2.5}], "daily": 4,
            "bestScore": 1e12, "unknownKey": {"x": 1}})";
    // The file is plain JSON on a device without the protected flag, so it is parsed and not
    // refused.
    WriteFile(path, plain);
    LogCapture log;
    const PlayerProfileData& d = Services().profile().Data();
    EXPECT_EQ(d.totalCoins, 0);
    EXPECT_EQ(d.totalNuts, 7);
    // The number 3 is dropped from the list and the valid ids around it close up in order.
    EXPECT_EQ(d.ownedCarIds, (std::vector<std::string>{"default", "pride"}));
    EXPECT_EQ(d.selectedCarId, "pride");
    ASSERT_EQ(d.carHealth.size(), 1u);
    // 2.5 is not a whole number, so the health keeps its default of 0, but the entry itself stays.
    EXPECT_EQ(d.carHealth[0].currentHealth, 0);
    EXPECT_EQ(d.bestScore, 2147483647) << "a total too large for 32 bits stops at the limit";
    // The warning names the path of each value that was dropped, with the index inside lists, and
    // one warning covers them together.
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "totalCoins, ownedCarIds[1], carHealth[0].currentHealth, daily"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    // The file did load, but the next save no longer holds the dropped values, so the original is
    // kept.
    EXPECT_TRUE(CopyKept(path, plain));
}

TEST_F(PlayerProfileTest, ValidationRepairsTheRecord) {
    PlayerProfileData d;
    d.profileId = "  ";
    // This is high enough to be reported, but the balance must not be touched. Lifetime coins are
    // equal, so the check against the lifetime total stays quiet.
    d.totalCoins = 6000000;
    d.lifetimeCoins = 6000000;
    d.totalNuts = 5;
    d.lifetimeNuts = 2;
    d.totalRuns = -3;
    d.totalDistance = -1.0f;
    // NaN compares false with everything, so a plain test for values below zero would let it
    // through.
    d.totalPlaySeconds = std::numeric_limits<float>::quiet_NaN();
    // The blank id goes, the earlier "a" gives way to the later one, and -4 becomes 0. What
    // remains is b with 2, a with 3 and c with 0.
    d.carHealth = {{"a", 1}, {"b", 2}, {"", 9}, {"a", 3}, {"c", -4}};
    d.daily.loginStreak = -2;
    // The first mission shows why the target is repaired before the progress: target 0 becomes 1,
    // and progress 4 is then cut to 1. The blank id is dropped and the progress of -1 becomes 0.
    d.daily.missions = {{"m1", 4, 0, -5, false}, {" ", 1, 1, 1, false}, {"m2", -1, 3, 10, true}};
    d.ownedCarIds = {"x"};
    d.selectedCarId = "y";
    d.ownedPaintIds = {};
    d.selectedPaintId = "gold";
    Services().profile().Validate(d);
    // The second pass finds the high balance again, because it was left as it is, so one report
    // proves the once-per-process limit. It also shows that repairing a repaired record changes
    // nothing.
    Services().profile().Validate(d);
    EXPECT_EQ(d.profileId.size(), 32u);
    EXPECT_EQ(d.totalCoins, 6000000) << "reports change nothing";
    EXPECT_EQ(Reports("BalanceTooHigh"), 1) << "once per process";
    EXPECT_EQ(Reports("NutsAboveLifetime"), 1);
    EXPECT_EQ(Reports("CoinsAboveLifetime"), 0);
    EXPECT_EQ(d.lifetimeNuts, 5);
    EXPECT_EQ(d.totalRuns, 0);
    EXPECT_EQ(d.totalDistance, 0.0f);
    EXPECT_EQ(d.totalPlaySeconds, 0.0f);
    ASSERT_EQ(d.carHealth.size(), 3u);
    EXPECT_EQ(d.carHealth[0].carId, "b");
    EXPECT_EQ(d.carHealth[0].currentHealth, 2);
    EXPECT_EQ(d.carHealth[1].carId, "a");
    EXPECT_EQ(d.carHealth[1].currentHealth, 3) << "the last of duplicates survives";
    EXPECT_EQ(d.carHealth[2].currentHealth, 0);
    EXPECT_EQ(d.daily.loginStreak, 0);
    ASSERT_EQ(d.daily.missions.size(), 2u);
    EXPECT_EQ(d.daily.missions[0].target, 1);
    EXPECT_EQ(d.daily.missions[0].progress, 1);
    EXPECT_EQ(d.daily.missions[0].rewardCoins, 0);
    EXPECT_EQ(d.daily.missions[1].progress, 0);
    // The default car is always owned, so it is added in front of the stored ids. The selected "y"
    // is not in the list and falls back to it.
    EXPECT_EQ(d.ownedCarIds, (std::vector<std::string>{"default", "x"}));
    EXPECT_EQ(d.selectedCarId, "default");
    EXPECT_EQ(d.ownedPaintIds, std::vector<std::string>{"default"});
    EXPECT_EQ(d.selectedPaintId, "default");
}

TEST_F(PlayerProfileTest, LoginStreakCountsConsecutiveUtcDays) {
    struct Step {
        UtcClock::TimePoint now;
        int streak;
        const char* why;
    };
    // The order of the rows matters, because each start reads the login date saved by the one
    // before. Setting the clock back to 2 March gives 1 and stores that date, which is why 3 March
    // then counts as the second day.
    const Step steps[] = {
        {Utc(2025, 3, 1, 23), 1, "first login"},
        {Utc(2025, 3, 2, 0), 2, "the next UTC day, one hour later"},
        {Utc(2025, 3, 4), 1, "a missed day"},
        {Utc(2025, 3, 4, 18), 1, "the same day again"},
        {Utc(2025, 3, 2), 1, "the clock set backwards"},
        {Utc(2025, 3, 3), 2, "and forwards a day from there"},
        {Utc(2024, 3, 1), 1, "a year back"},
        {Utc(2024, 2, 29), 1, "a leap day after a later one"},
        {Utc(2024, 3, 1), 2, "after a leap day"},
    };
    std::string lastPlayed;
    for (const Step& s : steps) {
        UtcClock::SetOverride(s.now);
        test::RestartProcess();
        const PlayerProfileData& d = Services().profile().Data();
        EXPECT_EQ(d.daily.loginStreak, s.streak) << s.why;
        EXPECT_EQ(d.daily.lastLoginDateUtc, UtcClock::ToDate(s.now)) << s.why;
        // The row is recognised by its text, so changing that text in the table would silently
        // skip this check. The second load is at 18:00 on the same day and must leave the time
        // from noon in place.
        if (std::string(s.why) == "the same day again") {
            EXPECT_EQ(d.lastPlayedUtc, lastPlayed) << "unchanged";
        }
        lastPlayed = d.lastPlayedUtc;
    }
    // The date is missing its zero padding. A lenient reader would see the day before 2 March and
    // raise the streak from 8 to 9, so the expected 1 proves that it is refused.
    Services().profile().Data().daily.lastLoginDateUtc = "2024-3-1";
    Services().profile().Data().daily.loginStreak = 8;
    Services().profile().Save();
    UtcClock::SetOverride(Utc(2024, 3, 2));
    test::RestartProcess();
    EXPECT_EQ(Services().profile().Data().daily.loginStreak, 1) << "an unreadable date starts again";
}

TEST_F(PlayerProfileTest, TutorialsAreMarkedOnce) {
    Services().profile().Data();
    Services().profile().MarkTutorialCompleted("intro");
    // Counted after the first mark, so neither the load's save nor that one is included. The
    // repeated id and the empty one must not add a save.
    int saves = Services().profile().saveCount();
    Services().profile().MarkTutorialCompleted("intro");
    Services().profile().MarkTutorialCompleted("");
    EXPECT_EQ(Services().profile().saveCount(), saves);
    EXPECT_EQ(Services().profile().Data().completedTutorials, std::vector<std::string>{"intro"});
}

// A full disk, a folder in the way: the old save stays and the next save tries again.
TEST_F(PlayerProfileTest, AFailedSaveKeepsTheOldFileAndTriesAgain) {
    Services().profile().AddCoins(10);
    const std::string saved = ReadFile(path);
    // A folder at the temporary path makes opening it for writing fail, and the entry inside keeps
    // a plain remove from clearing it away.
    std::filesystem::create_directories(path + ".tmp/blocked");
    LogCapture log;
    // The save inside this call fails, but the call returns normally and the coins are still
    // credited.
    Services().profile().AddCoins(5);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Unable to save player profile: '" + path +
                                                  ".tmp' cannot be opened for writing: Is a directory"))
        << "the message says what is wrong";
    EXPECT_EQ(ReadFile(path), saved);
    EXPECT_EQ(Services().profile().Data().totalCoins, 15) << "kept in memory";
    std::filesystem::remove_all(path + ".tmp");
    Services().profile().Save();
    EXPECT_EQ(ReadSave(path).totalCoins, 15);
    // The backup holds the last save that succeeded, so the failed attempt in between did not
    // disturb it.
    EXPECT_EQ(ReadSave(backup).totalCoins, 10);
}

// A folder where a save file belongs is moved aside with its contents, as an unreadable
// file is kept, and the session's saves go on: nothing of the player's or of the folder's
// is lost.
TEST_F(PlayerProfileTest, AFolderInPlaceOfASaveFileIsMovedAsideAndSavesGoOn) {
    struct Case {
        const char* why;
        bool backupFile;  // else the main file
        bool beforeLoad;  // else once the session is under way
    };
    const Case cases[] = {
        {"main, at start", false, true},
        {"main, during the session", false, false},
        {"backup, at start", true, true},
        {"backup, during the session", true, false},
    };
    for (const Case& c : cases) {
        test::FreshInstall();
        Services().profile().AddCoins(300);
        // Both files must hold 300, because either one may be replaced by the folder and the load
        // then depends on the other.
        Services().profile().Save();  // the backup holds the 300 too
        const std::string target = c.backupFile ? backup : path;
        auto block = [&] {
            // The file has to go first, since a folder cannot be created at a path that a file
            // occupies.
            std::filesystem::remove(target);
            std::filesystem::create_directories(target + "/photos");
            WriteFile(target + "/photos/keep.txt", "mine");
        };
        LogCapture log;
        if (c.beforeLoad) {
            block();
            test::RestartProcess();
            EXPECT_EQ(Services().profile().Data().totalCoins, 300) << c.why << ": loaded from the other file";
        } else {
            // The profile must be loaded before the folder appears, so that a save meets it and
            // not the load.
            Services().profile().Data();
            block();
        }
        Services().profile().AddCoins(5);  // saves
        // Two saves are needed to check both files: the first writes 305, and the second moves
        // that to the backup and writes 306.
        Services().profile().AddCoins(1);
        EXPECT_EQ(log.Count(LogLevel::Error), 0) << c.why << ": " << (log.entries().empty() ? "" : log.entries().back().message);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "'" + target + "' was a folder, not a save file; it was moved to"))
            << c.why;
        EXPECT_EQ(ReadSave(path).totalCoins, 306) << c.why;
        EXPECT_EQ(ReadSave(backup).totalCoins, 305) << c.why;
        // A folder moved aside is listed together with the corrupt copies of that path.
        const std::vector<std::string> moved = Files::CorruptCopies(target);
        ASSERT_EQ(moved.size(), 1u) << c.why;
        EXPECT_EQ(ReadFile(moved[0] + "/photos/keep.txt"), "mine") << c.why << ": the folder keeps its contents";
        test::RestartProcess();
        EXPECT_EQ(Services().profile().Data().totalCoins, 306) << c.why << ": the session's progress survives the exit";
    }
}

// Every start that meets a broken save keeps a copy of it, but only the newest few stay.
TEST_F(PlayerProfileTest, OnlyTheNewestCopiesOfBrokenSavesAreKept) {
    std::vector<std::string> broken;
    for (int i = 0; i < Files::kKeptCorruptCopies + 3; ++i) {
        test::RestartProcess();
        // The prefix makes the text look like a protected save, so it fails the seal check, and
        // the number tells the copies apart.
        broken.push_back("PRS1:broken-" + std::to_string(i));
        WriteFile(path, broken.back());
        Services().profile().Data();
    }
    const std::vector<std::string> kept = Files::CorruptCopies(path);
    ASSERT_EQ(kept.size(), static_cast<size_t>(Files::kKeptCorruptCopies));
    for (size_t i = 0; i < kept.size(); ++i) {
        // Three more files were broken than are kept, so the oldest copy left is broken[3], named
        // corrupt-4. Suffixes start at 1 and go on counting, even after older copies are deleted.
        const size_t n = broken.size() - kept.size() + i;
        EXPECT_EQ(kept[i], path + ".corrupt-" + std::to_string(n + 1));
        EXPECT_EQ(ReadFile(kept[i]), broken[n]);
    }
}

TEST_F(PlayerProfileTest, PickupsWaitForTheNextSave) {
    Services().profile().Data();
    Services().coins().BeginRun();
    Services().coins().Collect(5, false);
    // ReadSave looks at the file and not at the profile in memory, so it shows what a sudden exit
    // would leave behind.
    EXPECT_EQ(ReadSave(path).totalCoins, 0) << "a pickup alone is not saved";
    Services().coins().Save();  // the app goes to the background
    EXPECT_EQ(ReadSave(path).totalCoins, 5);
}

}  // namespace
}  // namespace rl
