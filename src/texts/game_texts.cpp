/*
 * Holds the game's Persian texts in one compile-time table and serves them by id. A row's position
 * is its id's value, so Get is a plain index into a list of strings copied from the table on first
 * use, and Format builds on Get to fill numbered placeholders. Two static assertions keep the
 * table and the enum in step, so a mismatch stops the build. The praise lines have no ids and sit
 * in a table of their own, which All joins to the rows.
 */
#include "texts/game_texts.h"

#include <array>
#include <vector>

namespace rl {
namespace {

// \u200c is the zero-width non-joiner: it keeps a suffix or the second half of a compound
// apart from a letter that would otherwise join it (بازی\u200cها, جمع\u200cآوری).
struct Row {
    TextId id;
    // The enumerator's spelling, which All hands out beside the text.
    std::string_view name;
    // A view of a string literal, so it stays valid for the whole run and the table can be
    // constexpr.
    std::string_view text;
};

// Builds the id and its name from the same token, so the two cannot drift apart and a misspelled
// id does not compile.
#define RL_TEXT(id, text) Row{TextId::id, #id, text}

// Keep the rows in the order of the TextId enumerators: a new text goes at the same place here as
// its id has there. Texts with {0} or {1} are meant for Format; Get returns them with the braces
// still in.
constexpr Row kRows[] = {
    RL_TEXT(MenuTitle, "جاده\u200cی بی\u200cپایان"),
    RL_TEXT(MenuStatsButton, "آمار"),
    RL_TEXT(MenuPlay, "شروع بازی"),
    RL_TEXT(MenuGarage, "گاراژ"),
    RL_TEXT(MenuMissions, "مأموریت\u200cها"),
    RL_TEXT(MenuSound, "صدا"),
    RL_TEXT(CoinGlyph, "پ"),
    RL_TEXT(NutGlyph, "م"),
    RL_TEXT(ConsentTitle, "تبلیغات شخصی"),
    RL_TEXT(ConsentQuestion, "بازی رایگان است و با تبلیغات اداره می\u200cشود.\nاجازه می\u200cدهی تبلیغات بر اساس علاقه\u200cهایت انتخاب شوند؟"),
    RL_TEXT(ConsentAgree, "موافقم"),
    RL_TEXT(ConsentDecline, "مخالفم"),
    RL_TEXT(GarageSpeed, "سرعت"),
    RL_TEXT(GarageCollectionRange, "برد جمع\u200cآوری پولک"),
    RL_TEXT(GarageSteering, "فرمان\u200cپذیری"),
    RL_TEXT(AbilityNitro, "نیترو"),
    RL_TEXT(AbilityShield, "سپر"),
    RL_TEXT(AbilityRevive, "احیا"),
    RL_TEXT(AbilityFly, "پرواز"),
    RL_TEXT(GaragePrice, "قیمت: {0} پولک"),
    RL_TEXT(GarageRepairPrice, "هزینه تعمیر: {0} مهره"),
    RL_TEXT(GarageActionMissing, "ناموجود"),
    RL_TEXT(GarageActionBroken, "خراب"),
    RL_TEXT(GarageActionSelected, "انتخاب شده"),
    RL_TEXT(GarageActionSelect, "انتخاب"),
    RL_TEXT(GarageActionBuy, "خرید"),
    RL_TEXT(GarageActionLocked, "قفل"),
    RL_TEXT(GarageRepairNotEnoughNuts, "مهره ناکافی"),
    RL_TEXT(GarageRepairFull, "تعمیر کامل"),
    RL_TEXT(GarageRepairInfinite, "نامحدود"),
    RL_TEXT(GarageRepairHealthy, "سلامت کامل"),
    RL_TEXT(GarageRepairLocked, "قفل"),
    RL_TEXT(GarageRepairMissing, "ناموجود"),
    RL_TEXT(GaragePurchasedAndSelected, "خودرو خریداری و انتخاب شد"),
    RL_TEXT(GarageSelected, "خودرو انتخاب شد"),
    RL_TEXT(GarageNotEnoughCoins, "پولک کافی نیست"),
    RL_TEXT(GarageAlreadyOwned, "این خودرو قبلاً خریداری شده"),
    RL_TEXT(GarageBrokenCannotSelect, "این خودرو خراب است و باید تعمیر شود"),
    RL_TEXT(GarageCarUnavailable, "خودرو در دسترس نیست"),
    RL_TEXT(GarageRepaired, "خودرو کاملاً تعمیر شد"),
    RL_TEXT(GarageFullHealth, "سلامت خودرو کامل است"),
    RL_TEXT(GarageNotEnoughNutsForRepair, "مهره کافی برای تعمیر ندارید"),
    RL_TEXT(GarageNoRepairNeeded, "این خودرو به تعمیر نیاز ندارد"),
    RL_TEXT(GarageBuyFirst, "ابتدا خودرو را خریداری کنید"),
    RL_TEXT(GarageRepairImpossible, "تعمیر خودرو ممکن نیست"),
    RL_TEXT(GarageCoinsRewarded, "{0} پولک جایزه گرفتی!"),
    RL_TEXT(GarageNutsRewarded, "{0} مهره جایزه گرفتی!"),
    RL_TEXT(GarageStatusBroken, "خودرو خراب است؛ برای استفاده آن را تعمیر کنید"),
    RL_TEXT(GarageStatusActive, "خودروی فعال"),
    RL_TEXT(GarageStatusOwned, "خریداری شده"),
    RL_TEXT(GarageStatusAffordable, "آماده خرید"),
    RL_TEXT(GarageStatusNeedCoins, "برای خرید پولک بیشتری لازم است"),
    RL_TEXT(GarageHealth, "سلامت"),
    RL_TEXT(GarageHealthInfinite, "سلامت: نامحدود"),
    RL_TEXT(GarageHealthValue, "سلامت: {0} / {1}"),
    RL_TEXT(GarageSpeedTitle, "تنظیم سرعت"),
    RL_TEXT(GarageSpeedHint, "برای کاهش سرعت، به راست بکشید"),
    RL_TEXT(SpeedMultiplier, "{0}×"),
    RL_TEXT(PurchaseConfirmTitle, "این خودرو رو می\u200cخری؟"),
    RL_TEXT(PurchaseConfirmPrice, "قیمت: {0} پولک"),
    RL_TEXT(PurchaseConfirmBalance, "بعد از خرید: {0} پولک"),
    RL_TEXT(PurchaseConfirmYes, "بخر"),
    RL_TEXT(PurchaseConfirmNo, "نه"),
    RL_TEXT(PurchaseCelebration, "مبارکه!"),
    RL_TEXT(MissionsTitle, "مأموریت\u200cهای روزانه"),
    RL_TEXT(MissionsCompletion, "{0} از {1} انجام شده"),
    RL_TEXT(MissionsStreak, "ورود پیاپی: {0}"),
    RL_TEXT(MissionsReset, "مأموریت جدید: {0}"),
    RL_TEXT(MissionProgress, "{0} / {1}"),
    RL_TEXT(MissionClaimed, "دریافت شد"),
    RL_TEXT(MissionInProgress, "در حال انجام"),
    RL_TEXT(MissionClaim, "دریافت جایزه"),
    RL_TEXT(MissionClaimSuccess, "جایزه دریافت شد!"),
    RL_TEXT(MissionNotComplete, "مأموریت هنوز تمام نشده"),
    RL_TEXT(MissionAlreadyClaimed, "قبلاً دریافت شده"),
    RL_TEXT(MissionsChanged, "مأموریت\u200cها عوض شده\u200cاند"),
    RL_TEXT(MissionCoinsName, "پولک\u200cجمع\u200cکن"),
    RL_TEXT(MissionCoinsDescription, "25 پولک جمع کن."),
    RL_TEXT(MissionScoreName, "شکارچی امتیاز"),
    RL_TEXT(MissionScoreDescription, "در مجموع بازی\u200cهایت 30 امتیاز بگیر."),
    RL_TEXT(MissionDistanceName, "جاده\u200cگردی"),
    RL_TEXT(MissionDistanceDescription, "در مجموع 1٬200 متر رانندگی کن."),
    RL_TEXT(MissionRunsName, "سه دور رانندگی"),
    RL_TEXT(MissionRunsDescription, "3 بازی را تمام کن."),
    RL_TEXT(MissionGatesName, "دروازه\u200cرو"),
    RL_TEXT(MissionGatesDescription, "از 15 دروازه رد شو."),
    RL_TEXT(MissionNearMissesName, "لایی\u200cکش"),
    RL_TEXT(MissionNearMissesDescription, "6 لایی ریسکی بکش."),
    RL_TEXT(MissionNutsName, "مهره\u200cجمع\u200cکن"),
    RL_TEXT(MissionNutsDescription, "12 مهره جمع کن."),
    RL_TEXT(StatsTitle, "آمار من"),
    RL_TEXT(StatsBestScore, "بهترین امتیاز"),
    RL_TEXT(StatsLongestRun, "طولانی\u200cترین بازی"),
    RL_TEXT(StatsBestDistance, "بیشترین مسافت"),
    RL_TEXT(StatsLifetimeHeading, "در همه\u200cی بازی\u200cها"),
    RL_TEXT(StatsLastRunHeading, "آخرین بازی"),
    RL_TEXT(StatsTotalRuns, "تعداد بازی\u200cها"),
    RL_TEXT(StatsTotalScore, "مجموع امتیاز"),
    RL_TEXT(StatsTotalPlayTime, "مجموع زمان بازی"),
    RL_TEXT(StatsTotalDistance, "مجموع مسافت"),
    RL_TEXT(StatsGatesPassed, "دروازه\u200cهای ردشده"),
    RL_TEXT(StatsNearMisses, "لایی\u200cهای ریسکی"),
    RL_TEXT(StatsNearMissScore, "امتیاز لایی"),
    RL_TEXT(StatsCoinsCollected, "پولک جمع\u200cشده"),
    RL_TEXT(StatsNutsCollected, "مهره\u200cهای جمع\u200cشده"),
    RL_TEXT(StatsCoinsBalanceLifetime, "موجودی / کل پولک"),
    RL_TEXT(StatsNutsBalanceLifetime, "موجودی / کل مهره\u200cها"),
    RL_TEXT(StatsLastNearMissScore, "امتیاز لایی: {0}"),
    RL_TEXT(StatsLastCoinsNuts, "پولک / مهره: {0} / {1}"),
    RL_TEXT(Meters, "{0} متر"),
    RL_TEXT(NewRecord, "رکورد جدید ثبت شد!"),
    RL_TEXT(RunScore, "امتیاز: {0}"),
    RL_TEXT(RunTime, "زمان: {0}"),
    RL_TEXT(RunDistance, "فاصله: {0}"),
    RL_TEXT(RunGates, "دروازه: {0}"),
    RL_TEXT(RunNearMisses, "لایی ریسکی: {0}"),
    RL_TEXT(RunCoins, "پولک: +{0}"),
    RL_TEXT(RunNuts, "مهره: +{0}"),
    RL_TEXT(BestScoreLine, "بالاترین امتیاز: {0}"),
    RL_TEXT(BestDistanceLine, "بیشترین مسافت: {0}"),
    RL_TEXT(HudScore, "امتیاز"),
    RL_TEXT(HudDistance, "مسافت"),
    RL_TEXT(HudCoins, "پولک"),
    RL_TEXT(HudBest, "رکورد"),
    RL_TEXT(GameOverTitle, "تصادف کردی!"),
    RL_TEXT(GameOverAgain, "دوباره"),
    RL_TEXT(GameOverMenu, "منو"),
    RL_TEXT(GameOverDoubleCoins, "پولک\u200cها رو دو برابر کن"),
    RL_TEXT(GameOverCoinsDoubled, "پولک\u200cهای این دور دو برابر شد: +{0}"),
    RL_TEXT(ReviveTitle, "یه شانس دیگه!"),
    RL_TEXT(ReviveOffer, "یه تبلیغ کوتاه ببین و\nاز همین\u200cجا ادامه بده"),
    RL_TEXT(ReviveDecline, "نه، ممنون"),
    RL_TEXT(ReviveWaiting, "صبر کن..."),
    RL_TEXT(ReviveNotReady, "الان تبلیغی نیست"),
    RL_TEXT(PauseTitle, "بازی متوقف شد"),
    RL_TEXT(PauseResume, "ادامه"),
    RL_TEXT(PauseBackToMenu, "منوی اصلی"),
    RL_TEXT(ResumeGetReady, "آماده باش!"),
    RL_TEXT(AbilityNoGas, "بنزین کافی نیست!"),
    RL_TEXT(AbilityShieldSaved, "سپر نجاتت داد!"),
    RL_TEXT(AbilityReviveUsed, "شانس دوم!"),
    RL_TEXT(OfferCoinsTitle, "پولک کم داری!"),
    RL_TEXT(OfferCoinsMessage, "یه تبلیغ کوتاه ببین و پولک جایزه بگیر"),
    RL_TEXT(OfferCoinsReward, "+{0} پولک"),
    RL_TEXT(OfferNutsTitle, "مهره کم داری!"),
    RL_TEXT(OfferNutsMessage, "یه تبلیغ کوتاه ببین و مهره جایزه بگیر"),
    RL_TEXT(OfferNutsReward, "+{0} مهره"),
    RL_TEXT(OfferWatch, "دیدن تبلیغ"),
    RL_TEXT(OfferLoading, "در حال آماده\u200cسازی..."),
    RL_TEXT(OfferShowing, "صبر کن..."),
    RL_TEXT(OfferSkipped, "تبلیغ کامل دیده نشد"),
    RL_TEXT(OfferFailed, "الان تبلیغی نیست، بعداً امتحان کن"),
    RL_TEXT(TutorialTapHint, "برای ادامه، صفحه رو لمس کن"),
    RL_TEXT(TutorialPressHint, "روی بخش مشخص\u200cشده بزن"),
};

#undef RL_TEXT

// Checks each row's id against its index at compile time. If two neighbours were swapped, each id
// would fetch the other's text; here the first of them already returns false.
constexpr bool InIdOrder() {
    for (size_t i = 0; i < std::size(kRows); ++i)
        if (static_cast<size_t>(kRows[i].id) != i) return false;
    return true;
}
// Needed beside the order check: a table that lacks only its last rows is still in order and would
// pass that one. It relies on Count standing after the last real id, with the ids numbered from 0
// without gaps.
static_assert(std::size(kRows) == static_cast<size_t>(TextId::Count), "one text per id");
static_assert(InIdOrder(), "the rows follow the ids' order");

// Kept out of kRows because these have no TextId; a line can be added or removed here without
// touching the enum.
constexpr std::string_view kPraise[] = {
    "بببنازم", "ایول داری", "ناز شستت", "راننده فقط خودت", "فوق\u200cالعاده", "شاهکار", "یدونه\u200cای",
    "دسسسسس خوشش", "بابا مشتی", "دست مریزاد", "تمیییییز", "فرمون دست خودته", "دریفت قوی", "اووفففف",
    "زبونم قاصره", "مهارت خالص", "لجندری", "سلطان تویی", "کارت درسته", "سرعت!!!", "سلطان جاده!",
};

// Get returns a reference to a std::string, which the table's views cannot supply, so the texts
// are copied once. The static is built on the first call, and its initialization is thread-safe.
// The list never changes afterwards, so references into it stay good until the program's statics
// are destroyed.
const std::vector<std::string>& Texts() {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> t;
        // One allocation for the list, as the final count is known.
        t.reserve(std::size(kRows));
        for (const Row& r : kRows) t.emplace_back(r.text);
        return t;
    }();
    return texts;
}

}  // namespace

// An id outside the table, such as TextId::Count, gives an empty string and not a failure. That
// string is static too, so the returned reference never dangles.
const std::string& GameTexts::Get(TextId id) {
    static const std::string empty;
    const auto i = static_cast<size_t>(id);
    // One comparison covers both ends, since a negative id turns into a huge size_t.
    return i < Texts().size() ? Texts()[i] : empty;
}

// Replaces each {n} with the argument at index n, in whatever order and as often as the text names
// it. For GarageHealthValue, the arguments "3" and "5" fill the line's end as "3 / 5". The
// arguments are copied into the result, so their views need to live only for the call.
std::string GameTexts::Format(TextId id, std::initializer_list<std::string_view> args) {
    const std::string& format = Get(id);
    // Grown as it goes: a short result stays in the string's own buffer, off the heap (the
    // run's distance label is written ten times a second).
    std::string out;
    // Going byte by byte does not break the Persian letters: in UTF-8 the bytes of a multi-byte
    // character are all 0x80 or above, so none can be mistaken for a brace or a digit.
    for (size_t i = 0; i < format.size(); ++i) {
        // "{n}" with one digit n; anything else is copied as it is.
        if (format[i] == '{' && i + 2 < format.size() && format[i + 1] >= '0' && format[i + 1] <= '9' &&
            format[i + 2] == '}') {
            const auto n = static_cast<size_t>(format[i + 1] - '0');
            // A placeholder without an argument falls through to the plain copy and stays visible:
            // the same text given only "3" ends in "3 / {1}".
            if (n < args.size()) {
                out.append(args.begin()[n]);
                // Together with the loop's own step this passes the three characters of "{n}".
                // Only the format is scanned, so braces inside an argument are not expanded.
                i += 2;
                continue;
            }
        }
        out.push_back(format[i]);
    }
    return out;
}

// The span points at the constant table, so a caller may keep it.
std::span<const std::string_view> GameTexts::Praise() { return kPraise; }

// The rows come first, so an entry's index equals its id up to Count; the praise lines follow.
// They all share the name "Praise", so a name alone does not identify an entry.
std::span<const GameTexts::Entry> GameTexts::All() {
    // Built on the first call and kept, so the returned span stays valid between calls.
    static const std::vector<Entry> all = [] {
        std::vector<Entry> e;
        for (const Row& r : kRows) e.push_back({r.name, r.text});
        for (std::string_view p : kPraise) e.push_back({"Praise", p});
        return e;
    }();
    return all;
}

}  // namespace rl
