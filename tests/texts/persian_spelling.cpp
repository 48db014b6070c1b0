/*
 * Checks a text for Persian spelling in three passes: single characters, then spellings of two
 * words searched in the whole text, then word by word. The text is first decoded from UTF-8 to
 * code points, so letters can be compared and indexed singly. The word pass cuts out runs of
 * letters and joiners and hands each to the word rules along with its neighbour before it, which
 * is how an ending parted by a space is noticed. Messages gather in one list, in the order of the
 * passes.
 */
#include "texts/persian_spelling.h"

#include <algorithm>
#include <string_view>

namespace rl::test {
namespace {

constexpr char32_t kZwnj = 0x200C;

std::u32string Decode(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // The mask keeps the lead byte's payload: 0x1F for two bytes, 0x0F for three, 0x07 for
        // four. The joiner is E2 80 8C: 0xE2 & 0x0F is 2, shifting in 0x00 gives 0x80, and
        // shifting in 0x0C gives 0x200C.
        char32_t cp = len == 1 ? c : c & (0xFF >> (len + 1));
        for (int k = 1; k < len && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += static_cast<size_t>(len);
    }
    return out;
}

// For messages only: the joiner comes out as a tag, so the result must not be compared with the
// text or decoded again.
std::string Encode(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) {
        if (c == kZwnj) {
            out += "<ZWNJ>";  // visible in messages
        } else if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::u32string U(std::string_view s) { return Decode(std::string(s)); }

bool IsMark(char32_t c) { return (c >= 0x064B && c <= 0x065F) || c == 0x0670; }
bool IsLetter(char32_t c) {
    // Marks count as letters here so that a vowelled word is not cut in two at the mark.
    return (c >= 0x0621 && c <= 0x064A) || (c >= 0x0671 && c <= 0x06D3) || IsMark(c);
}
// The joiner belongs to the word, so a word reaches CheckWord whole, with its joiners in place.
bool IsWordChar(char32_t c) { return IsLetter(c) || c == kZwnj; }
bool IsDigit(char32_t c) { return (c >= '0' && c <= '9') || (c >= 0x06F0 && c <= 0x06F9) || (c >= 0x0660 && c <= 0x0669); }

// Letters that join the letter after them; the others (alef, dal, ré, vav ...) never do, so
// a suffix after them needs no joiner to stay apart.
bool JoinsForward(char32_t c) {
    switch (c) {
        case 0x0621: case 0x0622: case 0x0623: case 0x0624: case 0x0625: case 0x0627: case 0x0629:
        case 0x062F: case 0x0630: case 0x0631: case 0x0632: case 0x0648: case 0x0698:
            return false;
        default:
            return IsLetter(c) && !IsMark(c);
    }
}

bool EndsWith(const std::u32string& s, const std::u32string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}
bool StartsWith(const std::u32string& s, const std::u32string& start) {
    return s.size() >= start.size() && s.compare(0, start.size(), start) == 0;
}
// Matches the whole string, not a part of it, so an exempt word does not exempt longer words built
// on it.
bool In(const std::u32string& w, std::initializer_list<std::string_view> list) {
    return std::any_of(list.begin(), list.end(), [&](std::string_view s) { return U(s) == w; });
}

// Compounds and words the game writes, each in its one spelling: their parts run together
// (the joiner dropped) or another spelling of the word is refused.
struct Variant {
    std::string wrong, right;
};
const std::vector<Variant>& Variants() {
    static const std::vector<Variant> list = [] {
        // The first entry has no space and is looked for inside words; the second has one and is
        // looked for in the whole text. Its run-together form comes from the compound list below.
        std::vector<Variant> v = {{"ماموریت", "مأموریت"}, {"فوق العاده", "فوق\u200cالعاده"}};
        for (std::string_view compound :
             {"جمع\u200cآوری", "جمع\u200cشده", "جمع\u200cکن", "فرمان\u200cپذیری", "آماده\u200cسازی", "مشخص\u200cشده",
              "جاده\u200cگردی", "دروازه\u200cرو", "لایی\u200cکش", "شده\u200cاند", "فوق\u200cالعاده", "بی\u200cپایان",
              "همین\u200cجا", "یکی\u200cیکی", "هاچ\u200cبک", "طولانی\u200cترین", "سریع\u200cتر"}) {
            std::string joined(compound);
            // The joiner takes three bytes in UTF-8, hence the 3; the loop goes on until none is
            // left.
            for (size_t at; (at = joined.find("\u200c")) != std::string::npos;) joined.erase(at, 3);
            v.push_back({joined, std::string(compound)});
        }
        return v;
    }();
    return list;
}

// The word must not be empty, since its first and last characters are read at once. The previous
// word is empty when nothing stands before this one or something other than a space parts them.
// One word can add several problems.
void CheckWord(const std::u32string& word, const std::u32string& previous, std::vector<std::string>& out) {
    const std::string w = Encode(word);
    auto problem = [&](const std::string& what) { out.push_back("\"" + w + "\": " + what); };

    if (word.front() == kZwnj || word.back() == kZwnj || word.find(U("\u200c\u200c")) != std::u32string::npos)
        problem("a joiner with no letter on one side");

    // The last piece is where suffixes sit; an earlier joiner already parts what comes before.
    const size_t lastJoiner = word.rfind(kZwnj);
    const std::u32string last = lastJoiner == std::u32string::npos ? word : word.substr(lastJoiner + 1);
    // Without a joiner, find gives npos and this is the whole word, just as the last piece is.
    const std::u32string first = word.substr(0, word.find(kZwnj));

    // The verb prefixes are kept apart: می‌شود, نمی‌دانم.
    for (std::string_view prefix : {"نمی", "می"}) {
        const std::u32string p = U(prefix);
        if (StartsWith(first, p) && first.size() > p.size() &&
            !In(first, {"میان", "میز", "میزان", "میل", "میدان", "میوه", "میلیون", "میهن", "میخ", "میراث", "مینی",
                        "میلی", "میمون", "میش"})) {
            problem("the prefix " + std::string(prefix) + " is written apart, with a joiner");
            break;
        }
    }
    if (word == U("می") || word == U("نمی")) problem("the prefix is joined to its verb with a joiner, not a space");

    // Plural and comparative suffixes after a letter that would join them.
    for (std::string_view suffix : {"هایشان", "هایتان", "هایمان", "هایی", "هایت", "هایش", "هایم", "های", "ها"}) {
        const std::u32string s = U(suffix);
        // In کتابها the suffix takes 2 of 6 letters, so the letter before it is at 6 - 2 - 1 = 3,
        // ب, which joins: a problem. In دیوارها it is ر, which does not join, so the word passes.
        // The size test must come before the index, which would otherwise wrap below zero.
        if (EndsWith(last, s) && last.size() > s.size() && JoinsForward(last[last.size() - s.size() - 1]) &&
            !In(last, {"تنها", "بها", "انتها", "نهایی", "نهایت", "تنهایی", "انتهایی"})) {
            problem("the suffix " + std::string(suffix) + " is written apart, with a joiner");
            break;
        }
    }
    for (std::string_view suffix : {"ترین", "تری", "تر"}) {
        const std::u32string s = U(suffix);
        // The exempt words are either comparatives written as one word, such as بهتر, or words
        // whose own letters end this way, such as دفتر.
        if (EndsWith(last, s) && last.size() > s.size() && JoinsForward(last[last.size() - s.size() - 1]) &&
            !In(last, {"بیشتر", "کمتر", "بهتر", "بیشترین", "کمترین", "بهترین", "بیشتری", "کمتری", "بهتری", "دفتر",
                       "دختر", "چتر", "شتر", "کتری", "متر", "دکتر", "بستر"})) {
            problem("the suffix " + std::string(suffix) + " is written apart, with a joiner");
            break;
        }
    }
    // Endings after a silent heh: جاده‌ی، دونه‌ای، شده‌اند، جایزه‌ات.
    for (std::string_view ending : {"هاند", "هایم", "هاید", "هام", "هات", "هاش", "هی"}) {
        const std::u32string e = U(ending);
        if (EndsWith(last, e) && last.size() > e.size() &&
            !In(last, {"ماهی", "راهی", "گاهی", "کوتاهی", "آگاهی", "نگاهی", "الهی", "پناهی", "سپاهی", "همراهی",
                       "اشتباهی", "تباهی", "گمراهی", "ابهام", "الهام", "سهام", "جهات", "دهی", "بدهی", "کوهی"})) {
            problem("after a silent heh the ending is joined with a joiner");
            break;
        }
    }
    if (!previous.empty() && previous.back() == U("ه")[0] &&
        In(word, {"ای", "ام", "ات", "اش", "اند", "ایم", "اید", "ی"}))
        problem("joined to \"" + Encode(previous) + "\" with a joiner, not a space");
    if (In(word, {"تر", "ترین", "ها", "های"}) && !previous.empty())
        problem("joined to \"" + Encode(previous) + "\" with a joiner, not a space");

    // Searching inside the word also finds a compound that carries a suffix. Entries with a space
    // are left out because a word never holds one.
    for (const Variant& v : Variants())
        if (v.wrong.find(' ') == std::string::npos && word.find(U(v.wrong)) != std::u32string::npos)
            problem("written " + v.right);
}

}  // namespace

std::vector<std::string> PersianSpellingProblems(const std::string& shownUtf8) {
    std::vector<std::string> out;
    const std::u32string t = Decode(shownUtf8);
    for (size_t i = 0; i < t.size(); ++i) {
        const char32_t c = t[i];
        // Each digit gives its own message, so "12" gives two.
        if (c >= '0' && c <= '9') out.push_back("Latin digit '" + std::string(1, static_cast<char>(c)) + "'");
        if (c >= 0x0660 && c <= 0x0669) out.push_back("Arabic digit " + Encode(std::u32string(1, c)) + " (Persian: ۰–۹)");
        if (c == 0x064A) out.push_back("Arabic yeh ي (Persian: ی)");
        if (c == 0x0643) out.push_back("Arabic kaf ك (Persian: ک)");
        // Both neighbours must be digits, so a full stop or comma that ends a phrase passes. The
        // bounds are tested before the neighbours are read.
        if ((c == ',' || c == '.') && i > 0 && i + 1 < t.size() && IsDigit(t[i - 1]) && IsDigit(t[i + 1]))
            out.push_back(std::string("Latin separator '") + static_cast<char>(c) + "' between digits (Persian: ٬ ٫)");
    }
    // Spellings of more than one word.
    for (const Variant& v : Variants())
        if (v.wrong.find(' ') != std::string::npos && shownUtf8.find(v.wrong) != std::string::npos)
            out.push_back("\"" + v.wrong + "\": written " + v.right);
    std::u32string previous;
    for (size_t i = 0; i < t.size();) {
        if (!IsWordChar(t[i])) {
            // Only a space keeps two words neighbours for the joining checks.
            if (t[i] != ' ') previous.clear();
            ++i;
            continue;
        }
        // The character at i is already known to belong to a word, so the run holds at least one
        // character, as CheckWord needs, and the scan moves forward.
        size_t j = i;
        while (j < t.size() && IsWordChar(t[j])) ++j;
        const std::u32string word = t.substr(i, j - i);
        CheckWord(word, previous, out);
        previous = word;
        i = j;
    }
    return out;
}

}  // namespace rl::test
