/*
 * Feeds small JSON documents to AudioLibrary::Read and checks what the library makes of them:
 * numbers pulled into range, wrong types replaced by defaults, long lists cut off, and lookups
 * that settle duplicates and unknown names. The JSON is wrapped in an AssetReader under a made-up
 * asset path, which turns up again as the prefix of the warnings. Tests that look at warnings
 * create a LogCapture before reading, because the messages come out while the library is parsed.
 * The horn test needs no JSON and fills a car profile by hand.
 */
#include <gtest/gtest.h>

#include <functional>

#include "audio/audio_library.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/log.h"
#include "platform/storage/asset_reader.h"
#include "services/game_services.h"

namespace rl::test {

namespace {
// nlohmann's parse throws on malformed text, so a typo in a test's JSON fails that test instead of
// yielding a library of defaults.
std::unique_ptr<AudioLibrary> Read(const char* json) {
    return AudioLibrary::Read(AssetReader("Audio/Audio Library", nlohmann::json::parse(json)));
}
}  // namespace

TEST(AudioLibraryAsset, BadValuesWarnByFieldAndKeepSafeDefaults) {
    // Start with an empty clip cache, so the count of missing-file messages at the end doesn't
    // depend on clips that earlier tests looked up.
    AudioClip::ClearCache();
    LogCapture log;
    auto lib = Read(R"({
        "windVolume": 7,
        "maxTrafficEngineVoices": -3,
        "trafficAudibleDistance": "far",
        "menuMusic": {"tracks": ["Audio/Clips/no_such_track"], "crossfade": -1},
        "cues": [
            {"label": "Click", "cue": 1, "clips": ["Audio/Clips/no_such_click", "Audio/Clips/no_such_click"]},
            {"label": "Mystery", "cue": 30, "clips": ["Audio/Clips/ui_click"]},
            {"label": "Loud", "cue": 40, "volume": 3, "cooldown": -2}
        ]
    })");
    ASSERT_NE(lib, nullptr);
    // A number out of range moves to the nearest bound (7 to 1, -3 to 0), while a value of the
    // wrong type, such as "far", leaves the field's default of 26.
    EXPECT_FLOAT_EQ(lib->windVolume, 1.0f);
    EXPECT_EQ(lib->maxTrafficEngineVoices, 0);
    EXPECT_FLOAT_EQ(lib->trafficAudibleDistance, 26.0f);
    EXPECT_FLOAT_EQ(lib->menuMusic.crossfade, 0.0f);
    // A listed track whose file is missing doesn't count as a track.
    EXPECT_FALSE(lib->menuMusic.HasTracks());
    EXPECT_EQ(lib->cues[1].cue, SoundCue::None);  // 30 is no cue: never played
    // The JSON gives cues by number: the entry "Loud" with cue 40 is found as Coin, its volume of
    // 3 cut to 1 and its cooldown of -2 raised to 0.
    EXPECT_FLOAT_EQ(lib->GetCue(SoundCue::Coin)->volume, 1.0f);
    EXPECT_FLOAT_EQ(lib->GetCue(SoundCue::Coin)->cooldown, 0.0f);
    EXPECT_EQ(lib->GetCue(SoundCue::Click)->PickClip(Services().audio().Random()), nullptr);  // its files are missing: silence
    for (const char* field : {"windVolume", "maxTrafficEngineVoices", "trafficAudibleDistance", "menuMusic.crossfade",
                              "cues[1].cue", "cues[2].volume", "cues[2].cooldown"})
        EXPECT_TRUE(log.Contains(LogLevel::Warning, field)) << field;
    // A missing clip is named once, however often the library lists it.
    int named = 0;
    // The Click cue lists this file twice, so a message per listing would bring the count to 2.
    for (const LogEntry& e : log.entries()) named += e.message.find("no_such_click.ogg") != std::string::npos;
    EXPECT_EQ(named, 1);
}

TEST(AudioLibraryAsset, LookupsLetTheFirstEntryWinAndUnknownCarsFallBack) {
    auto lib = Read(R"({
        "gameplayScenes": ["Game", "Shared"],
        "menuScenes": ["MainMenu", "Shared"],
        "cues": [{"label": "first", "cue": 42, "volume": 0.5}, {"label": "second", "cue": 42, "volume": 0.9},
                 {"label": "none", "cue": 0}],
        "fallbackCar": {"label": "any", "enginePitch": 0.9},
        "cars": [{"label": "a", "carIds": ["taxi", " ", ""], "enginePitch": 1.1},
                 {"label": "b", "carIds": ["taxi", "pickup"], "enginePitch": 0.8}]
    })");
    EXPECT_EQ(lib->GetCue(SoundCue::Gate)->label, "first");
    // None is never found, even though the JSON holds an entry with cue 0.
    EXPECT_EQ(lib->GetCue(SoundCue::None), nullptr);
    // "taxi" is claimed by both cars and goes to the first. Blank ids never match: car "a" lists "
    // " and "", yet both lookups end at the fallback car.
    struct Case {
        const char* id;
        const char* label;
    } cases[] = {{"taxi", "a"}, {"pickup", "b"}, {"", "any"}, {" ", "any"}, {"unknown", "any"}};
    for (const Case& c : cases) EXPECT_EQ(lib->GetCar(c.id).label, c.label) << '"' << c.id << '"';
    EXPECT_EQ(lib->GetPlaylistForScene("Shared"), &lib->gameplayMusic);  // gameplay is tried first
    EXPECT_EQ(lib->GetPlaylistForScene("MainMenu"), &lib->menuMusic);
    EXPECT_EQ(lib->GetPlaylistForScene("Garage"), nullptr);
}

// Every list of the library, a hundred thousand entries long or of the wrong type: one warning
// each, and the library keeps the first entries (or its default).
TEST(AudioLibraryAsset, HostileListsCostOneWarningAndKeepTheFirstEntries) {
    using nlohmann::json;
    // The outer json(...) turns the vector into one JSON array of 100000 equal entries.
    auto many = [](const json& v) { return json(std::vector<json>(100000, v)); };
    const json clip = "Audio/Clips/ui_click";
    // The count function reads the size of the list under test after the read, and warning is the
    // start of the message that follows the asset path.
    struct Case {
        const char* what;
        json doc;
        std::function<size_t(const AudioLibrary&)> count;
        size_t kept;
        const char* warning;
    };
    // Braces decide the JSON type here: a list of pairs that each begin with a text becomes an
    // object, one more pair of braces wraps it in an array, and {1, 2} is a plain array. In the
    // wrong-type rows, kept is the size of the default list, which is 2 for menuScenes and 0 for
    // the others.
    const Case cases[] = {
        {"menu scenes", {{"menuScenes", many("Game")}}, [](const AudioLibrary& l) { return l.menuScenes.size(); }, 64,
         "menuScenes has 100000 entries, more than 64"},
        {"gameplay scenes", {{"gameplayScenes", many("Game")}},
         [](const AudioLibrary& l) { return l.gameplayScenes.size(); }, 64, "gameplayScenes has 100000 entries"},
        {"tracks", {{"menuMusic", {{"tracks", many(clip)}}}},
         [](const AudioLibrary& l) { return l.menuMusic.tracks.size(); }, 64, "menuMusic.tracks has 100000 entries"},
        {"cues", {{"cues", many({{"cue", 1}})}}, [](const AudioLibrary& l) { return l.cues.size(); }, 256,
         "cues has 100000 entries, more than 256"},
        {"clips of a cue", {{"cues", {{{"cue", 1}, {"clips", many(clip)}}}}},
         [](const AudioLibrary& l) { return l.cues.at(0).clips.size(); }, 64, "cues[0].clips has 100000 entries"},
        {"cars", {{"cars", many({{"carIds", {"taxi"}}})}}, [](const AudioLibrary& l) { return l.cars.size(); }, 256,
         "cars has 100000 entries, more than 256"},
        {"car ids", {{"fallbackCar", {{"carIds", many("taxi")}}}},
         [](const AudioLibrary& l) { return l.fallbackCar.carIds.size(); }, 256, "fallbackCar.carIds has 100000"},
        {"voice lines", {{"cars", {{{"driverVoiceLines", many(clip)}}}}},
         [](const AudioLibrary& l) { return l.cars.at(0).driverVoiceLines.size(); }, 64,
         "cars[0].driverVoiceLines has 100000 entries"},
        {"scenes not a list", {{"menuScenes", 5}}, [](const AudioLibrary& l) { return l.menuScenes.size(); }, 2,
         "menuScenes = 5 is a number, not a list of texts"},
        {"cues not a list", {{"cues", {{"cue", 1}}}}, [](const AudioLibrary& l) { return l.cues.size(); }, 0,
         "cues = {\"cue\":1} is an object, not a list"},
        {"tracks a text", {{"gameplayMusic", {{"tracks", clip}}}},
         [](const AudioLibrary& l) { return l.gameplayMusic.tracks.size(); }, 0, "gameplayMusic.tracks = \"Audio"},
        {"car profile a list", {{"fallbackCar", {1, 2}}},
         [](const AudioLibrary& l) { return l.fallbackCar.driverVoiceLines.size(); }, 0,
         "fallbackCar = [1,2] is an array, not an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        auto lib = AudioLibrary::Read(AssetReader("Audio/Audio Library", c.doc));
        ASSERT_NE(lib, nullptr);
        EXPECT_EQ(c.count(*lib), c.kept);
        // Exactly one: the cost in warnings must not grow with the length of the list. The assert
        // also guarantees that entries()[0] exists for the failure message below.
        ASSERT_EQ(log.Count(LogLevel::Warning), 1);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, std::string("Audio/Audio Library.json: ") + c.warning))
            << log.entries()[0].message;
    }
}

TEST(AudioLibraryAsset, HornsFallBackToWhatTheProfileHas) {
    // The horns are compared by pointer and never played, so the clips only have to be distinct
    // objects.
    auto clip = [](const char* n) { return std::make_shared<AudioClip>(n, std::vector<int16_t>(100), 1, 8000); };
    CarSoundProfile p;
    EXPECT_EQ(p.PickHornTap(Services().audio().Random()), nullptr);
    EXPECT_EQ(p.PickHornAngry(Services().audio().Random()), nullptr);
    p.hornTap2 = clip("tap2");
    EXPECT_EQ(p.PickHornTap(Services().audio().Random()), p.hornTap2);
    EXPECT_EQ(p.PickHornAngry(Services().audio().Random()), p.hornTap2);  // no angry horn: a tap
    p.hornAngry = clip("angry");
    for (int i = 0; i < 20; ++i) EXPECT_EQ(p.PickHornAngry(Services().audio().Random()), p.hornAngry);
    p.hornTap = clip("tap");
    // With both taps present, an even choice gives about 200 of 400 with a standard deviation of
    // 10. The bounds of 120 and 280 lie eight deviations away, so chance won't fail the test but a
    // lopsided choice will.
    int first = 0;
    for (int i = 0; i < 400; ++i) first += p.PickHornTap(Services().audio().Random()) == p.hornTap;
    EXPECT_GT(first, 120);
    EXPECT_LT(first, 280);
}

}  // namespace rl::test
