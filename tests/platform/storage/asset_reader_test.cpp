/*
 * Checks how AssetReader turns JSON that may be wrong into usable values: a faulty field leaves
 * the caller's default or a clamped value in place and logs one warning that names the file and
 * the path to the field. The caller's variable serves as both input and output: it holds the
 * default before the call and the result after it. Readers obtained from Section and Items add to
 * the warning count of the document they came from, and that count has a limit on what gets
 * written. The tests hand over parsed text or documents built in code, except the last two, which
 * write files to a temporary directory and point the process-wide assets directory at it. Messages
 * are mostly compared word for word, so a change of wording in the reader has to be made here too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "platform/core/log.h"
#include "platform/storage/asset_reader.h"
#include "platform/storage/files.h"
#include "platform/storage/resources.h"

namespace rl {
namespace {

using nlohmann::json;

// Every read of "Test Asset": field "v" of section "s", with default `def` and the range the
// case names. `warning` empty means no warning at all.
struct NumberCase {
    const char* json;
    float expected;
    // Compared with the whole message, not searched for within it.
    const char* warning;
    // Last and defaulted, so that only the rows that depend on UseDefault need to name it.
    OutOfRange mode = OutOfRange::Clamp;
};

// Absent and wrong are kept apart: a missing field or section is silent, while a value of the
// wrong type, null included, is reported. The two range modes differ in the result: -3 is clamped
// to the nearer limit 1, but 0 under UseDefault goes back to 26.
TEST(AssetReader, NumbersAreCheckedAndReported) {
    const NumberCase cases[] = {
        {R"({"s": {"v": 30.5}})", 30.5f, ""},
        {R"({"s": {"v": 7}})", 7.0f, "", OutOfRange::UseDefault},
        {R"({"s": {}})", 26.0f, ""},
        {R"({})", 26.0f, ""},
        {R"({"s": {"v": 1e30}})", 120.0f,
            "Test Asset.json: s.v = 1e+30 is out of range [1, 120]; using 120"},
        {R"({"s": {"v": -3}})", 1.0f, "Test Asset.json: s.v = -3 is out of range [1, 120]; using 1"},
        {R"({"s": {"v": 0}})", 26.0f,
            "Test Asset.json: s.v = 0 is out of range [1, 120]; using the default 26", OutOfRange::UseDefault},
        {R"({"s": {"v": "fast"}})", 26.0f,
            "Test Asset.json: s.v = \"fast\" is a text, not a number; using the default 26"},
        {R"({"s": {"v": null}})", 26.0f,
            "Test Asset.json: s.v = null is null, not a number; using the default 26"},
        {R"({"s": "fast"})", 26.0f,
            "Test Asset.json: s = \"fast\" is a text, not an object; using its defaults"},
        {R"([1, 2])", 26.0f, "Test Asset.json: the top level is an array, not an object; using the defaults"},
        {R"(12)", 26.0f, "Test Asset.json: the top level is a number, not an object; using the defaults"},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.json);
        LogCapture log;
        AssetReader asset("Test Asset", json::parse(c.json));
        float v = 26.0f;
        // The section is absent in one row, a text in another, and in two more the top level is no
        // object at all. Section must still return a reader that can be used, since the call is
        // chained without a check.
        asset.Section("s").Float("v", v, 1.0f, 120.0f, c.mode);
        EXPECT_EQ(v, c.expected);
        // Tests the first character: an empty string starts with its terminating zero, which is
        // false.
        if (*c.warning) {
            // ASSERT rather than EXPECT, because the next line indexes the entries and must not
            // run on an empty log.
            ASSERT_EQ(log.Count(LogLevel::Warning), 1);
            EXPECT_EQ(log.entries()[0].message, c.warning);
            // The fault was met by the section's reader, yet it is the parent that is asked: both
            // share one count.
            EXPECT_EQ(asset.WarningCount(), 1);
        } else {
            // The streamed message is evaluated only when the expectation fails, so entries()[0]
            // is not touched on an empty log.
            EXPECT_EQ(log.Count(LogLevel::Warning), 0) << log.entries()[0].message;
        }
    }
}

TEST(AssetReader, NonFiniteNumbersFromCodeKeepTheDefault) {
    // Parsed text cannot hold them (1e400 fails to parse), but a document built in code can.
    LogCapture log;
    json doc = {{"v", std::numeric_limits<double>::infinity()}, {"n", std::nan("")}};
    AssetReader asset("Test Asset", doc);
    float v = 26.0f, n = 3.0f;
    // Infinity is above 120 but must not be clamped to it as 1e30 is: a value that is not finite
    // says nothing about which limit was meant.
    EXPECT_FALSE(asset.Float("v", v, 1.0f, 120.0f));
    // NaN compares false with both limits, so a plain range check would let it through however
    // wide the range is. It needs a test of its own.
    EXPECT_FALSE(asset.Float("n", n, -1e9f, 1e9f));
    EXPECT_EQ(v, 26.0f);
    EXPECT_EQ(n, 3.0f);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Test Asset.json: v = inf is not a finite number; using the default 26"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Test Asset.json: n = nan is not a finite number; using the default 3"));
}

// 12.0 counts as whole, while 12.5 is refused and not rounded. 99999999999999999999 does not fit
// 64 bits, so the parser keeps it as a floating-point number, and the message shows 1e+20. The
// large negative number fits 64 bits but not an int: cut to 32 bits it would be 1, which also
// clamps to 4, so only the full value in the message proves that the range was checked before
// narrowing.
TEST(AssetReader, WholeNumbersAndTheirLimits) {
    struct Case {
        const char* json;
        int expected;
        const char* warning;
    } cases[] = {
        {R"({"n": 12})", 12, ""},
        {R"({"n": 12.0})", 12, ""},
        {R"({"n": 12.5})", 10, "Test Asset.json: n = 12.5 is not a whole number; using the default 10"},
        {R"({"n": 99999999999999999999})", 64, "Test Asset.json: n = 1e+20 is out of range [4, 64]; using 64"},
        {R"({"n": -9223372036854775807})", 4,
         "Test Asset.json: n = -9223372036854775807 is out of range [4, 64]; using 4"},
        {R"({"n": true})", 10, "Test Asset.json: n = true is a boolean, not a number; using the default 10"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        int n = 10;
        AssetReader("Test Asset", json::parse(c.json)).Int("n", n, 4, 64);
        EXPECT_EQ(n, c.expected) << c.json;
        if (*c.warning) {
            ASSERT_EQ(log.Count(LogLevel::Warning), 1) << c.json;
            EXPECT_EQ(log.entries()[0].message, c.warning);
        } else {
            EXPECT_EQ(log.Count(LogLevel::Warning), 0) << c.json;
        }
    }
}

// The variables are reused from one read to the next, so the default in a later message is
// whatever the previous successful read left there. Reordering the reads changes the expected
// texts.
TEST(AssetReader, TextsFlagsAndColours) {
    LogCapture log;
    AssetReader asset("Test Asset", json::parse(R"({
        "name": "Sedan", "empty": "", "kind": "coins", "badKind": "gems", "on": true, "onText": "yes",
        "rgb": [0.5, 0.25, 1], "rgba": [1, 0, 0, 0.5], "html": "#FF000080", "bright": [2, 0.5, -1],
        "short": [1, 0], "nanColor": [0, "x", 0], "badHtml": "#GG0000",
        "offset": [1, 2, 3], "far": [1, 500, 3], "pair": [1]
    })"));
    std::string s = "default";
    EXPECT_TRUE(asset.String("name", s));
    EXPECT_EQ(s, "Sedan");
    // With false as the third argument an empty text is a fault, and s keeps "Sedan" from the read
    // before.
    EXPECT_FALSE(asset.String("empty", s, false));
    EXPECT_EQ(s, "Sedan");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Test Asset.json: empty is empty; using the default \"Sedan\""));
    std::string kind = "nuts";
    EXPECT_TRUE(asset.String("kind", kind, {"coins", "nuts"}));
    EXPECT_EQ(kind, "coins");
    // The default reported is "coins", from the read just above, not the initial "nuts".
    EXPECT_FALSE(asset.String("badKind", kind, {"coins", "nuts"}));
    EXPECT_TRUE(log.Contains(LogLevel::Warning,
                             "badKind = \"gems\" is not one of \"coins\", \"nuts\"; using the default \"coins\""));
    // A secret's value stays out of the log, whatever is wrong with it.
    std::string key = "built-in";
    EXPECT_FALSE(AssetReader("Keys", json::parse(R"({"k": 1234567})")).Secret("k", key));
    EXPECT_FALSE(AssetReader("Keys", json::parse(R"({"k": ""})")).Secret("k", key));
    EXPECT_TRUE(AssetReader("Keys", json::parse(R"({"k": "s3cr3t"})")).Secret("k", key));
    EXPECT_EQ(key, "s3cr3t");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Keys.json: k is a number, not a text; using the default"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Keys.json: k is empty; using the default"));
    // The default of a secret is withheld as well: other messages quote the default, but these
    // stop at "using the default".
    for (const LogEntry& e : log.entries()) {
        EXPECT_EQ(e.message.find("1234567"), std::string::npos) << e.message;
        EXPECT_EQ(e.message.find("built-in"), std::string::npos) << e.message;
    }
    bool on = false;
    EXPECT_TRUE(asset.Bool("on", on));
    EXPECT_TRUE(on);
    // The text "yes" is not converted. The flag stays true because the previous read set it, not
    // because of the text.
    EXPECT_FALSE(asset.Bool("onText", on));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "onText = \"yes\" is a text, not true or false; using the default true"));

    Color c;
    // Three components are enough; alpha is then filled in as 1.
    EXPECT_TRUE(asset.Color("rgb", c));
    EXPECT_EQ(c, Color(0.5f, 0.25f, 1.0f, 1.0f));
    EXPECT_TRUE(asset.Color("rgba", c));
    EXPECT_EQ(c, Color(1.0f, 0.0f, 0.0f, 0.5f));
    EXPECT_TRUE(asset.Color("html", c));
    // The last two hex digits are alpha: 80 is 128 of 255, about 0.502.
    EXPECT_NEAR(c.a, 128 / 255.0f, 1e-6f);
    // A clamped colour still counts as read, so this returns true although it warns: 2 becomes 1,
    // -1 becomes 0 and the absent alpha is 1.
    EXPECT_TRUE(asset.Color("bright", c));
    EXPECT_EQ(c, Color(1.0f, 0.5f, 0.0f, 1.0f));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "bright = [2,0.5,-1] has components outside [0, 1]; using [1, 0.5, 0, 1]"));
    // Here nothing can be clamped, so the whole colour is refused, even when a single component is
    // wrong. The expected value is what "bright" left in c, which shows that no component was
    // written before the fault was found.
    for (const char* bad : {"short", "nanColor", "badHtml"}) {
        // Cleared on each pass so that the count of one below belongs to this field alone.
        log.Clear();
        EXPECT_FALSE(asset.Color(bad, c)) << bad;
        EXPECT_EQ(c, Color(1.0f, 0.5f, 0.0f, 1.0f)) << bad;
        EXPECT_EQ(log.Count(LogLevel::Warning), 1) << bad;
        EXPECT_TRUE(log.Contains(LogLevel::Warning, std::string(bad) + " = ")) << bad;
    }

    Vector3 v(0.0f);
    EXPECT_TRUE(asset.Vector3("offset", v, -10, 10));
    EXPECT_EQ(v, Vector3(1, 2, 3));
    // Clamped per component: only 500 moves, to 10, and its neighbours stay.
    EXPECT_TRUE(asset.Vector3("far", v, -10, 10));
    EXPECT_EQ(v, Vector3(1, 10, 3));
    Vector2 p(4.0f, 5.0f);
    // A wrong number of elements refuses the whole vector; the 1 that is there is not taken over.
    EXPECT_FALSE(asset.Vector2("pair", p, -10, 10));
    EXPECT_EQ(p, Vector2(4, 5));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "pair = [1] is not a pair [x, y]; using the default [4, 5]"));
}

TEST(AssetReader, ListsOfObjectsNameTheElement) {
    LogCapture log;
    AssetReader asset("Car Catalog", json::parse(R"({"cars": [
        {"id": "a", "price": 100}, 7, {"id": "c", "price": -5, "stats": {"speed": 9e9}}
    ], "notAList": {"id": "x"}, "tags": ["x", 3, "", "y"]})"));
    std::vector<std::pair<std::string, int>> cars;
    // The index is the position in the file, not a running count of accepted entries. Entry 1 is a
    // number and is skipped, so the callback sees 0 and 2, and a warning about the last car says
    // cars[2].
    asset.Items("cars", [&](AssetReader car, size_t index) {
        std::string id;
        int price = 0;
        float speed = 1.0f;
        car.String("id", id);
        car.Int("price", price, 0, 1000000);
        car.Section("stats").Float("speed", speed, 0.1f, 10.0f);
        EXPECT_NE(index, 1u);
        cars.emplace_back(id, price);
    });
    ASSERT_EQ(cars.size(), 2u);
    // The price of -5 was clamped to 0. A bad field does not remove its element from the list.
    EXPECT_EQ(cars[1], (std::pair<std::string, int>{"c", 0}));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Car Catalog.json: cars[1] = 7 is a number, not an object; skipped"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Car Catalog.json: cars[2].price = -5 is out of range [0, 1000000]; using 0"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Car Catalog.json: cars[2].stats.speed = 9000000000 is out of range [0.1, 10]; using 10"));

    int calls = 0;
    asset.Items("notAList", [&](AssetReader, size_t) { ++calls; });
    asset.Items("missing", [&](AssetReader, size_t) { ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "notAList = {\"id\":\"x\"} is an object, not a list; using none"));

    std::vector<std::string> tags;
    // Returns true although two of the four entries were skipped; it is enough that the value is a
    // list.
    EXPECT_TRUE(asset.Strings("tags", tags));
    EXPECT_EQ(tags, (std::vector<std::string>{"x", "y"}));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "tags[1] = 3 is a number, not a text; skipped"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "tags[2] is empty; skipped"));
    // The item readers are passed by value and nest further through Section, yet their warnings
    // have to arrive in the count of the document they came from.
    EXPECT_EQ(asset.WarningCount(), log.Count(LogLevel::Warning));
}

// A hostile list costs a few lines whatever its length: the cut is said once, up front,
// the first entries are read, and bad entries past the first few are summed up.
TEST(AssetReader, LongAndBadListsAreCutWithOneWarning) {
    // Builds a JSON array holding n copies of v.
    auto repeat = [](const json& v, size_t n) { return json(std::vector<json>(n, v)); };
    struct Case {
        const char* what;
        json list;
        size_t kept;                        // entries handed to the caller
        std::vector<std::string> warnings;  // in order
    };
    // With a limit of 8 and three bad entries named one by one, a million bad entries give 8 - 3 =
    // 5 in the summary. Entries past the limit are covered by the first warning and not counted
    // again. The fourth row has 4 bad entries, so 4 - 3 = 1, which also checks the singular
    // "entry", and its last element still reaches the callback.
    const Case cases[] = {
        {"a million good entries", repeat(json::object({{"n", 1}}), 1000000), 8,
         {"Test.json: list has 1000000 entries, more than 8; the rest are skipped"}},
        {"exactly the limit", repeat(json::object({{"n", 1}}), 8), 8, {}},
        {"a million bad entries", repeat(5, 1000000), 0,
         {"Test.json: list has 1000000 entries, more than 8; the rest are skipped",
          "Test.json: list[0] = 5 is a number, not an object; skipped",
          "Test.json: list[1] = 5 is a number, not an object; skipped",
          "Test.json: list[2] = 5 is a number, not an object; skipped",
          "Test.json: list has 5 more bad entries; skipped"}},
        {"one more bad entry than named", json::array({1, 2, 3, 4, json::object()}), 1,
         {"Test.json: list[0] = 1 is a number, not an object; skipped",
          "Test.json: list[1] = 2 is a number, not an object; skipped",
          "Test.json: list[2] = 3 is a number, not an object; skipped",
          "Test.json: list has 1 more bad entry; skipped"}},
        {"not a list", json("many"), 0, {"Test.json: list = \"many\" is a text, not a list; using none"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        AssetReader asset("Test", json::object({{"list", c.list}}));
        size_t calls = 0;
        asset.Items("list", [&](AssetReader item, size_t i) {
            EXPECT_LT(i, 8u) << "only the first entries are read";
            ++calls;
            int n = 0;
            item.Int("n", n, 0, 9);
        }, 8);
        EXPECT_EQ(calls, c.kept);
        std::vector<std::string> lines;
        for (const LogEntry& e : log.entries()) lines.push_back(e.message);
        // Compares the complete log in order, so an extra line or a cut announced too late fails
        // as well.
        EXPECT_EQ(lines, c.warnings);
    }

    // Lists of texts the same way; only a value that is no list keeps the caller's default.
    const struct {
        const char* what;
        json list;
        std::vector<std::string> kept;
        std::vector<std::string> warnings;
    } texts[] = {
        {"a million names", repeat("Game", 1000000), std::vector<std::string>(4, "Game"),
         {"Test.json: names has 1000000 entries, more than 4; the rest are skipped"}},
        {"a million numbers", repeat(7, 1000000), {},
         {"Test.json: names has 1000000 entries, more than 4; the rest are skipped",
          "Test.json: names[0] = 7 is a number, not a text; skipped",
          "Test.json: names[1] = 7 is a number, not a text; skipped",
          "Test.json: names[2] = 7 is a number, not a text; skipped",
          "Test.json: names has 1 more bad entry; skipped"}},
        {"an object", json::object({{"a", "b"}}), {"default"},
         {"Test.json: names = {\"a\":\"b\"} is an object, not a list of texts; using the default"}},
    };
    for (const auto& c : texts) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        AssetReader asset("Test", json::object({{"names", c.list}}));
        std::vector<std::string> names{"default"};
        asset.Strings("names", names, false, 4);
        EXPECT_EQ(names, c.kept);
        std::vector<std::string> lines;
        for (const LogEntry& e : log.entries()) lines.push_back(e.message);
        EXPECT_EQ(lines, c.warnings);
    }
}

// Past a hundred faults in one file the rest are counted, not written.
TEST(AssetReader, AFileFullOfFaultsWritesAHundredLines) {
    json doc = json::object();
    for (int i = 0; i < 5000; ++i) doc["v" + std::to_string(i)] = "loud";
    LogCapture log;
    AssetReader asset("Noisy", doc);
    for (int i = 0; i < 5000; ++i) {
        float v = 0.5f;
        asset.Float("v" + std::to_string(i), v, 0.0f, 1.0f);
        // Stops at the first wrong value instead of reporting up to 5000 failures.
        ASSERT_EQ(v, 0.5f);
    }
    // The count goes on past the limit on written lines, so it still tells how bad the file is.
    EXPECT_EQ(asset.WarningCount(), 5000);
    // One hundred faults plus the closing line make 101. The text below spells out the 100, so a
    // new limit has to be changed there too.
    ASSERT_EQ(log.Count(LogLevel::Warning), AssetReader::kMaxWarningsShown + 1);
    EXPECT_EQ(log.entries().back().message, "Noisy.json: more than 100 faults; the rest are not shown");
    // Another file has a budget of its own.
    AssetReader other("Other", json::object({{"v", "loud"}}));
    float v = 0.5f;
    other.Float("v", v, 0.0f, 1.0f);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Other.json: v = \"loud\""));
}

TEST(AssetReader, LoadsByResourcePathAndReadsDefaultsWhenAbsent) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "roadloom-asset-reader";
    std::filesystem::create_directories(dir / "Audio");
    // The assets directory is shared by the whole process, so it is kept here and put back at the
    // end; later tests would otherwise look in the deleted temporary directory.
    std::string previous = Resources::AssetsDir();
    Resources::SetAssetsDir(dir.string());
    ASSERT_TRUE(Files::WriteAllText((dir / "Audio" / "Library.json").string(), R"({"volume": 3})"));
    // The text ends after a valid volume. Had the parser kept what it read so far, the check below
    // would find 0.5 and not 0.7.
    ASSERT_TRUE(Files::WriteAllText((dir / "Broken.json").string(), R"({"volume": 0.5,)"));
    {
        LogCapture log;
        AssetReader lib = AssetReader::Load("Audio/Library");
        EXPECT_TRUE(lib.Found());
        float volume = 1.0f;
        lib.Float("volume", volume, 0.0f, 1.0f);
        EXPECT_EQ(volume, 1.0f);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "Audio/Library.json: volume = 3 is out of range [0, 1]; using 1"));
    }
    for (const char* name : {"Missing", "Broken"}) {
        LogCapture log;
        AssetReader asset = AssetReader::Load(name);
        EXPECT_FALSE(asset.Found()) << name;
        float volume = 0.7f;
        // A reader without a document can still be asked for sections and fields: they count as
        // absent, so they keep the default and add no warning to the loader's.
        EXPECT_FALSE(asset.Section("x").Float("volume", volume, 0.0f, 1.0f));
        EXPECT_FALSE(asset.Float("volume", volume, 0.0f, 1.0f));
        EXPECT_EQ(volume, 0.7f) << "a file that failed to parse gives nothing, not half a document";
        EXPECT_EQ(log.Count(LogLevel::Warning), 1) << name << ": only the loader's own warning";
    }
    Resources::SetAssetsDir(previous);
    std::filesystem::remove_all(dir);
}

// Who reports a file that is missing, broken or not an object: the loader, or (for a file
// with two readers, or one that words "missing" itself) nobody but the caller.
TEST(AssetReader, FileProblemsAreReportedAsTheCallerAsks) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "roadloom-asset-report";
    std::filesystem::create_directories(dir);
    std::string previous = Resources::AssetsDir();
    Resources::SetAssetsDir(dir.string());
    ASSERT_TRUE(Files::WriteAllText((dir / "Broken.json").string(), "{\"a\": 1,\n \"key\": \"00ff77aa"));
    ASSERT_TRUE(Files::WriteAllText((dir / "List.json").string(), "[1, 2]"));
    ASSERT_TRUE(Files::WriteAllText((dir / "Null.json").string(), "null"));
    struct Case {
        const char* name;
        AssetStatus status;
        const char* all;  // the one warning with LoadReport::All
        // Whether LoadReport::NotMissing still warns: false only for the file that does not exist.
        bool notMissingWarns;
    };
    // Status tells only whether the file was found and parsed. An array or null is valid JSON and
    // therefore Loaded, though it has no fields to read, which is why IsObject is checked
    // separately.
    const Case cases[] = {
        {"Missing", AssetStatus::Missing, "Asset \"Missing\" not found at ", false},
        {"Broken", AssetStatus::Malformed, "Broken.json is malformed: parse error at line 2, column", true},
        {"List", AssetStatus::Loaded, "List.json: the top level is an array, not an object; using the defaults", true},
        {"Null", AssetStatus::Loaded, "Null.json: the top level is null, not an object; using the defaults", true},
    };
    for (const Case& c : cases) {
        for (LoadReport report : {LoadReport::All, LoadReport::NotMissing, LoadReport::None}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(static_cast<int>(report)));
            LogCapture log;
            AssetReader asset = AssetReader::Load(c.name, report);
            EXPECT_EQ(asset.Status(), c.status);
            EXPECT_FALSE(asset.IsObject());
            int a = 0;
            // Done before the warnings are counted, so that a second complaint caused by reading
            // from an unusable document would show up.
            EXPECT_FALSE(asset.Int("a", a, 0, 9));
            // All warns in each of the four cases and None in no case. NotMissing differs between
            // them: silent for "Missing", one warning for "Broken".
            const bool warns = report == LoadReport::All || (report == LoadReport::NotMissing && c.notMissingWarns);
            ASSERT_EQ(log.Count(LogLevel::Warning), warns ? 1 : 0);
            if (warns) {
                EXPECT_TRUE(log.Contains(LogLevel::Warning, c.all)) << log.entries()[0].message;
            }
            // A parse problem says where, never the text it stopped at (it may be a key).
            for (const LogEntry& e : log.entries()) EXPECT_EQ(e.message.find("00ff77aa"), std::string::npos);
        }
    }
    Resources::SetAssetsDir(previous);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace rl
