// Every Persian text the player can meet, read in one place: the game's own table, the car
// catalogue, the lessons and the house advertisement. Each must be spelt as Persian is
// written (joiners, Persian letters and digits) and numbers must use Persian separators.
#include "texts/game_texts.h"

#include <gtest/gtest.h>

#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "garage/garage_controller.h"
#include "platform/sdk/house_ad_sdk.h"
#include "platform/text/text_layout.h"
#include "profile/car_catalog.h"
#include "run/player_stats_formatter.h"
#include "texts/persian_spelling.h"
#include "tutorial/tutorial_sequence.h"

namespace rl::test {
namespace {

struct PlayerText {
    std::string where, text;
};

// Placeholders get a grouped number, so a format is checked as the player reads it.
std::string Filled(std::string text) {
    for (size_t at; (at = text.find('{')) != std::string::npos && at + 2 < text.size() && text[at + 2] == '}';)
        text.replace(at, 3, PlayerStatsFormatter::GroupThousands(12345));
    return text;
}

std::vector<PlayerText> EveryPlayerText() {
    std::vector<PlayerText> all;
    for (const GameTexts::Entry& e : GameTexts::All())
        all.push_back({"game text " + std::string(e.name), std::string(e.text)});
    const std::shared_ptr<const CarCatalog> catalog = CarCatalog::Load();
    for (const CarDefinition& car : catalog->cars)
        all.push_back({"Car Catalog: " + car.id, car.persianDisplayName});
    for (const TutorialSequenceRef& seq : TutorialLibrary::Get().All())
        for (size_t i = 0; i < seq->steps.size(); ++i) {
            const std::string where = "Tutorial Sequences: " + seq->id + " step " + std::to_string(i + 1);
            all.push_back({where, seq->steps[i].text});
            if (!seq->steps[i].hintOverride.empty()) all.push_back({where + " hint", seq->steps[i].hintOverride});
        }
    for (const std::string& t : HouseAdSdk::PlayerTexts()) all.push_back({"house advertisement", t});
    return all;
}

TEST(GameTextsTest, EveryTextIsSpeltAsPersianIsWritten) {
    const std::vector<PlayerText> all = EveryPlayerText();
    ASSERT_GT(all.size(), 150u);  // the table, the cars, the lessons and the ad were all found
    std::string report;
    for (const PlayerText& t : all) {
        EXPECT_FALSE(t.text.empty()) << t.where;
        for (const std::string& problem : PersianSpellingProblems(ToPersianDigits(Filled(t.text))))
            report += t.where + ": " + problem + "\n";
    }
    EXPECT_TRUE(report.empty()) << report;
}

// The rules behind the check above, on the misspellings players met and their corrections.
TEST(GameTextsTest, SpellingRulesCatchRunTogetherWordsAndPassTheirCorrections) {
    struct Case {
        const char* wrong;
        const char* right;
    };
    const std::vector<Case> cases = {
        {"پولکجمعکن", "پولک\u200cجمع\u200cکن"},
        {"جادهگردی", "جاده\u200cگردی"},
        {"مهرهجمعکن", "مهره\u200cجمع\u200cکن"},
        {"لاییکش", "لایی\u200cکش"},
        {"دروازهرو", "دروازه\u200cرو"},
        {"برد جمعآوری پولک", "برد جمع\u200cآوری پولک"},
        {"فرمانپذیری", "فرمان\u200cپذیری"},
        {"تعداد بازیها", "تعداد بازی\u200cها"},
        {"لاییهای ریسکی", "لایی\u200cهای ریسکی"},
        {"پولک جمعشده", "پولک جمع\u200cشده"},
        {"مهرههای جمعشده", "مهره\u200cهای جمع\u200cشده"},
        {"دروازههای ردشده", "دروازه\u200cهای ردشده"},
        {"کل مهرهها", "کل مهره\u200cها"},
        {"روی بخش مشخصشده بزن", "روی بخش مشخص\u200cشده بزن"},
        {"در حال آمادهسازی...", "در حال آماده\u200cسازی..."},
        {"ماموریتها عوض شدهاند", "مأموریت\u200cها عوض شده\u200cاند"},
        {"سریع تر از همیشه", "سریع\u200cتر از همیشه"},
        {"از روی ماشین ها", "از روی ماشین\u200cها"},
        {"جایزه ات را بگیر", "جایزه\u200cات را بگیر"},
        {"یدونه ای", "یدونه\u200cای"},
        {"اداره میشود", "اداره می\u200cشود"},
        {"دکمهی بازی", "دکمه\u200cی بازی"},
        {"فوق العاده", "فوق\u200cالعاده"},
        {"۵,۰۰۰", "۵٬۰۰۰"},
        {"۱.۴×", "۱٫۴×"},
        {"امتیاز: 12", "امتیاز: ۱۲"},
        {"سكه", "سکه"},
        {"بازي", "بازی"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(PersianSpellingProblems(c.wrong).empty()) << c.wrong;
        const std::vector<std::string> problems = PersianSpellingProblems(c.right);
        EXPECT_TRUE(problems.empty()) << c.right << ": " << (problems.empty() ? "" : problems.front());
    }
    // Words that only look like a prefix or a suffix are left alone.
    for (const char* fine : {"میان دو ماشین", "تنها", "بیشترین مسافت", "ماهی", "راه‌ها", "کارها", "در همه\u200cی بازی\u200cها"})
        EXPECT_TRUE(PersianSpellingProblems(fine).empty()) << fine;
}

std::string IcuPersian(double value, int maxFraction) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString s = icu::number::NumberFormatter::withLocale(icu::Locale("fa"))
                                     .precision(icu::number::Precision::minMaxFraction(0, maxFraction))
                                     .formatDouble(value, status)
                                     .toString(status);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    std::string out;
    s.toUTF8String(out);
    return out;
}

TEST(GameTextsTest, NumbersReadAsIcuWritesThemInPersian) {
    for (long long v : {0LL, 7LL, 999LL, 1000LL, 1200LL, 5000LL, 12345LL, 999999LL, 1234567LL, 2147483647LL})
        EXPECT_EQ(ToPersianDigits(PlayerStatsFormatter::GroupThousands(v)), IcuPersian(static_cast<double>(v), 0)) << v;
    EXPECT_EQ(ToPersianDigits(PlayerStatsFormatter::FormatDistance(123456.4f)), IcuPersian(123456, 0) + " متر");
    for (float speed : {1.0f, 1.25f, 1.4f, 1.6f, 2.5f})
        EXPECT_EQ(ToPersianDigits(GarageController::FormatSpeed(speed)), IcuPersian(speed, 2) + "×") << speed;
}

// The rest of the code asks the table for its texts: a Persian string literal anywhere
// else would escape the checks above.
TEST(GameTextsTest, PersianTextsLiveInTheTable) {
    namespace fs = std::filesystem;
    const fs::path src = fs::path(ROADLOOM_SOURCE_DIR) / "src";
    // Each exception with its reason.
    const std::vector<std::string> allowed = {
        "texts/game_texts.cpp",             // the table itself
        "platform/sdk/house_ad_sdk.cpp",    // stands in for an ad network; checked through PlayerTexts()
        "scenes/ui_demo_scene.cpp",         // developer demo scenes, not part of the game
        "scenes/ad_demo_scene.cpp",
        "profile/car_definition.h",         // a car's name when the catalogue gives none (the catalogue is checked)
        "garage/garage_car_carousel.cpp",   // an object's name, never shown
    };
    std::string found;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(src)) {
        const std::string ext = e.path().extension().string();
        if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        const std::string rel = fs::relative(e.path(), src).generic_string();
        if (std::find(allowed.begin(), allowed.end(), rel) != allowed.end()) continue;
        std::ifstream in(e.path());
        std::stringstream buffer;
        buffer << in.rdbuf();
        const std::string code = buffer.str();
        // String literals outside comments; a byte 0xD8..0xDB starts an Arabic-script letter.
        bool inString = false;
        std::string literal;
        int line = 1;
        for (size_t i = 0; i < code.size(); ++i) {
            const char c = code[i];
            if (c == '\n') ++line;
            if (!inString) {
                if (c == '/' && i + 1 < code.size() && code[i + 1] == '/') {
                    while (i < code.size() && code[i] != '\n') ++i;
                    ++line;
                } else if (c == '/' && i + 1 < code.size() && code[i + 1] == '*') {
                    for (i += 2; i + 1 < code.size() && !(code[i] == '*' && code[i + 1] == '/'); ++i)
                        if (code[i] == '\n') ++line;
                    ++i;
                } else if (c == '\'') {
                    i += (i + 1 < code.size() && code[i + 1] == '\\') ? 3 : 2;
                } else if (c == '"') {
                    inString = true;
                    literal.clear();
                }
                continue;
            }
            if (c == '\\') {
                literal += code.substr(i, 2);
                ++i;
            } else if (c == '"') {
                inString = false;
                for (char b : literal)
                    if (static_cast<unsigned char>(b) >= 0xD8 && static_cast<unsigned char>(b) <= 0xDB) {
                        found += rel + ":" + std::to_string(line) + ": \"" + literal + "\"\n";
                        break;
                    }
            } else {
                literal += c;
            }
        }
    }
    EXPECT_TRUE(found.empty()) << "Persian texts outside src/texts/game_texts.cpp:\n" << found;
}

}  // namespace
}  // namespace rl::test
