/*
 * Checks the way from a string to glyph quads: order on the line, letter joining, digits,
 * wrapping, alignment, caching and the choice of font. Many tests compare a text with its pieces
 * laid out alone, or draw the quads into an ink image and examine that, so they need no stored
 * pictures. FontLibrary, with its glyph atlas and chosen font, is shared by the whole process, and
 * the tests that choose another font set it back before they end. Those tests go through
 * TextLayoutCache and LogCapture, as a useless font must be reported once however many labels are
 * asked for.
 */
#include "platform/text/text_layout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/alloc_counter.h"
#include "platform/core/log.h"
#include "platform/storage/files.h"
#include "platform/text/text_raster.h"

namespace rl {
namespace {

using test::InkImage;

// Digit conversion is on unless a test turns it off, so 1250 in the tables below is drawn with
// Persian digits, in the whole line and in its pieces alike.
TextStyle Style(float size = 40.0f, TextAlignH h = TextAlignH::Left, bool wrap = false, bool persian = true) {
    TextStyle s;
    s.fontSize = size;
    s.alignH = h;
    s.alignV = TextAlignV::Middle;
    s.wrap = wrap;
    s.persianDigits = persian;
    return s;
}

TextLayout Layout(const std::string& text, const TextStyle& style = Style(), float w = 900, float h = 200) {
    TextLayout out;
    LayoutText(text, style, w, h, out);
    return out;
}

class TextLayoutTest : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp skips the test body, so the tests of this fixture may rely on a
    // font being there.
    void SetUp() override { ASSERT_TRUE(FontLibrary::Available()) << "install fonts-noto-core"; }
};

// The glyph boxes of a piece, as sizes and offsets from its first glyph.
struct Shape {
    std::vector<float> w, h, dx;
};
// Takes the quads from begin up to but not including end. Offsets count from the first glyph, so a
// piece has the same shape wherever it stands on the line; an empty range gives an empty shape.
Shape ShapeOf(const std::vector<GlyphQuad>& q, size_t begin, size_t end) {
    Shape s;
    for (size_t i = begin; i < end; ++i) {
        s.w.push_back(q[i].rect.width);
        s.h.push_back(q[i].rect.height);
        s.dx.push_back(q[i].rect.x - q[begin].rect.x);
    }
    return s;
}
// Sizes must match exactly, while offsets may differ by about a pixel, as rounding can fall
// differently within a longer line. A different glyph count ends this function but not the test
// that called it.
void ExpectSameShape(const Shape& a, const Shape& b, const std::string& what) {
    ASSERT_EQ(a.w.size(), b.w.size()) << what;
    for (size_t i = 0; i < a.w.size(); ++i) {
        EXPECT_EQ(a.w[i], b.w[i]) << what << " glyph " << i;
        EXPECT_EQ(a.h[i], b.h[i]) << what << " glyph " << i;
        EXPECT_NEAR(a.dx[i], b.dx[i], 1.01f) << what << " glyph " << i;
    }
}

// Quads come left to right, so a line shown correctly is its pieces, each shaped on its
// own, in screen order from left to right.
TEST_F(TextLayoutTest, MixedLinesComeOutInVisualOrder) {
    struct Case {
        std::string text;
        std::vector<std::string> piecesLeftToRight;
    };
    const std::vector<Case> cases = {
        {"امتیاز: 1250", {"1250", ":", "امتیاز"}},
        {"رکورد Best", {"Best", "رکورد"}},
        {"سکه 12 و 3", {"3", "و", "12", "سکه"}},
        {"Score: 1250", {"Score:", "1250"}},
        {"Level 3 مرحله", {"Level", "3", "مرحله"}},
    };
    for (const Case& c : cases) {
        const TextLayout whole = Layout(c.text);
        // Index of the first quad not yet matched. For the first row it moves over the quads of
        // 1250, then the colon, then the word. Spaces are in no piece, so the final count also
        // shows that they make no quads.
        size_t at = 0;
        for (const std::string& piece : c.piecesLeftToRight) {
            const TextLayout p = Layout(piece);
            ASSERT_LE(at + p.quads.size(), whole.quads.size()) << c.text << " / " << piece;
            ExpectSameShape(ShapeOf(whole.quads, at, at + p.quads.size()), ShapeOf(p.quads, 0, p.quads.size()),
                            c.text + " / " + piece);
            if (at > 0) {
                // The shapes hold offsets within a piece, so the order between pieces needs its
                // own check.
                EXPECT_GT(whole.quads[at].rect.x, whole.quads[at - 1].rect.x) << c.text;
            }
            at += p.quads.size();
        }
        EXPECT_EQ(at, whole.quads.size()) << c.text;
    }
}

// A right-to-left paragraph stays one whatever its first character: a pair of numbers reads
// its first number on the right, as its Persian heading does.
TEST_F(TextLayoutTest, RightToLeftParagraphsKeepTheirDirectionWithoutALetter) {
    struct Case {
        std::string text;
        TextDirection direction;
        std::vector<std::string> piecesLeftToRight;
    };
    // The first two rows have the same text: RightToLeft puts 900 on the left, while Auto finds no
    // letter and puts 250 there. U+066C is the Arabic thousands separator, which must not split
    // 1200 into two numbers.
    const std::vector<Case> cases = {
        {"250 / 900", TextDirection::RightToLeft, {"900", "/", "250"}},
        {"250 / 900", TextDirection::Auto, {"250", "/", "900"}},
        {"600 / 1\u066C200", TextDirection::RightToLeft, {"1\u066C200", "/", "600"}},
        {"سلامت: 1 / 3", TextDirection::Auto, {"3", "/", "1", ":", "سلامت"}},
        {"12 از 30", TextDirection::RightToLeft, {"30", "از", "12"}},
        {"Score: 1250", TextDirection::LeftToRight, {"Score:", "1250"}},
    };
    for (const Case& c : cases) {
        TextStyle style = Style();
        style.direction = c.direction;
        const TextLayout whole = Layout(c.text, style);
        size_t at = 0;
        for (const std::string& piece : c.piecesLeftToRight) {
            const TextLayout p = Layout(piece);
            ASSERT_LE(at + p.quads.size(), whole.quads.size()) << c.text << " / " << piece;
            ExpectSameShape(ShapeOf(whole.quads, at, at + p.quads.size()), ShapeOf(p.quads, 0, p.quads.size()),
                            c.text + " / " + piece);
            at += p.quads.size();
        }
        EXPECT_EQ(at, whole.quads.size()) << c.text;
    }
}

TEST_F(TextLayoutTest, ArabicLettersJoinAndFormLigatures) {
    struct Case {
        std::string text;
        int components;
    };
    // Dotless letters, so each joined word is exactly one blob of ink.
    const std::vector<Case> cases = {
        {"محمد", 1},
        {"م ح م د", 4},
        {"مم", 1},
        {"م\u200cم", 2},  // a zero-width non-joiner keeps them apart
        {"دو", 2},        // dal never joins to the next letter
    };
    for (const Case& c : cases) {
        const TextLayout l = Layout(c.text, Style(48));
        // Blobs are counted in the drawn picture, because the number of quads does not show
        // whether letters touch.
        const InkImage img = test::RasterizeLayout(l, 900, 200);
        EXPECT_EQ(test::CountInkComponents(img), c.components) << c.text;
    }
    // Lam followed by alef becomes one glyph.
    EXPECT_EQ(Layout("لا").quads.size(), 1u);
    // With a space between them the ligature must not form, and the space itself gives no quad,
    // hence 2.
    EXPECT_EQ(Layout("ل ا").quads.size(), 2u);
}

TEST_F(TextLayoutTest, PersianDigitsApplyToShownTextOnly) {
    struct Case {
        std::string text;
        bool persianDigits;
        std::string looksLike;  // shown with digit conversion off
    };
    // The last row mixes both kinds: digits that are Persian already stay, and 34 is converted
    // even though it follows Latin letters.
    const std::vector<Case> cases = {
        {"امتیاز: 1250", true, "امتیاز: ۱۲۵۰"},
        {"امتیاز: 1250", false, "امتیاز: 1250"},
        {"0123456789", true, "۰۱۲۳۴۵۶۷۸۹"},
        {"۱۲ and 34", true, "۱۲ and ۳۴"},
    };
    for (const Case& c : cases) {
        const std::string authored = c.text;
        TextStyle s = Style();
        s.persianDigits = c.persianDigits;
        const TextLayout a = Layout(authored, s);
        // The digits are written as they should appear and conversion is off, so this layout is
        // what the other must look like.
        const TextLayout b = Layout(c.looksLike, Style(40, TextAlignH::Left, false, false));
        ExpectSameShape(ShapeOf(a.quads, 0, a.quads.size()), ShapeOf(b.quads, 0, b.quads.size()), c.text);
        EXPECT_EQ(authored, c.text);
    }
    // And the two forms really do differ, or the table above proves nothing.
    EXPECT_NE(ShapeOf(Layout("1250", Style(40, TextAlignH::Left, false, false)).quads, 0, 4).w,
              ShapeOf(Layout("1250").quads, 0, 4).w);
    // Letters and spaces pass through; 1, 9 and 0 become U+06F1, U+06F9 and U+06F0.
    EXPECT_EQ(ToPersianDigits("a1b 90"), "a\u06F1b \u06F9\u06F0");
}

TEST_F(TextLayoutTest, WrapsOnSpacesKeepingTheFirstWordsOnTop) {
    const std::string text = "رکورد جدید ثبت شد!";
    // 2000 is wide enough for one line, which gives the natural width. 60% of that cannot hold the
    // text, so the second layout has to break it.
    const TextLayout oneLine = Layout(text, Style(40, TextAlignH::Right, true), 2000);
    ASSERT_EQ(oneLine.lineCount, 1);
    const float narrow = oneLine.size.x * 0.6f;
    const TextLayout wrapped = Layout(text, Style(40, TextAlignH::Right, true), narrow, 300);
    EXPECT_EQ(wrapped.lineCount, 2);
    EXPECT_LE(wrapped.size.x, narrow);
    EXPECT_EQ(wrapped.quads.size(), oneLine.quads.size());  // no word lost or split

    // The top line is the logically first words, shaped as they would be on their own.
    const TextLayout firstWords = Layout("رکورد جدید");
    // This is the lower edge of the first glyph's box, not a baseline. Glyphs whose boxes start
    // within 30 units of it are taken as the top line, which leaves room for dots and tails at
    // size 40.
    const float topBaselineGuess = wrapped.quads[0].rect.y;
    size_t topCount = 0;
    for (const GlyphQuad& q : wrapped.quads)
        if (q.rect.y > topBaselineGuess - 30 && q.rect.y < topBaselineGuess + 30) ++topCount;
    ASSERT_EQ(topCount, firstWords.quads.size());
    ExpectSameShape(ShapeOf(wrapped.quads, 0, topCount), ShapeOf(firstWords.quads, 0, topCount), "top line");
    // Right aligned: both lines end at the right edge.
    float rightTop = 0, rightBottom = 0;
    // The conditional picks the variable itself, so one statement raises rightTop for the top line
    // and rightBottom for the rest.
    for (size_t i = 0; i < wrapped.quads.size(); ++i) {
        const float r = wrapped.quads[i].rect.x + wrapped.quads[i].rect.width;
        (i < topCount ? rightTop : rightBottom) = std::max(i < topCount ? rightTop : rightBottom, r);
    }
    // Ink may stop a little short of the edge, since a glyph's advance can be wider than its ink.
    EXPECT_NEAR(rightTop, narrow, 6.0f);
    EXPECT_NEAR(rightBottom, narrow, 6.0f);
}

TEST_F(TextLayoutTest, LineBreaksStackLinesDownwards) {
    struct Case {
        std::string text;
        int lines;
    };
    // Empty lines count: a newline at the end opens a second line, and two in a row leave a blank
    // one between, making 3.
    const std::vector<Case> cases = {{"بازی\nجدید", 2}, {"یک\n\nسه", 3}, {"آخر\n", 2}, {"بدون شکستن", 1}};
    for (const Case& c : cases) {
        const TextLayout l = Layout(c.text, Style(40, TextAlignH::Right, false), 900, 400);
        EXPECT_EQ(l.lineCount, c.lines) << c.text;
    }
    const TextLayout l = Layout("بازی\nجدید", Style(40, TextAlignH::Right, false), 900, 400);
    const TextLayout first = Layout("بازی"), second = Layout("جدید");
    ASSERT_EQ(l.quads.size(), first.quads.size() + second.quads.size());
    // y grows upwards here, so the top edge of a line is a maximum and the first line must have
    // the greater one.
    float firstTop = -1e9f, secondTop = -1e9f;
    for (size_t i = 0; i < l.quads.size(); ++i) {
        const float top = l.quads[i].rect.y + l.quads[i].rect.height;
        (i < first.quads.size() ? firstTop : secondTop) = std::max(i < first.quads.size() ? firstTop : secondTop, top);
    }
    EXPECT_GT(firstTop, secondTop + 30.0f);
    // Line spacing moves the second line further down.
    TextStyle spaced = Style(40, TextAlignH::Right, false);
    spaced.lineSpacing = 2.0f;
    EXPECT_GT(Layout("بازی\nجدید", spaced, 900, 400).size.y, l.size.y * 1.4f);
}

TEST_F(TextLayoutTest, AlignmentPlacesTheBlockInTheRectangle) {
    struct Case {
        TextAlignH h;
        TextAlignV v;
        // 0 is left or bottom, 1 is right or top. A block 200 wide in 800 leaves 600 free, so
        // Center at 0.5 puts its left edge at 300.
        float expectLeft, expectBottom;  // of the text block, as a fraction of the free space
    };
    const std::vector<Case> cases = {
        {TextAlignH::Left, TextAlignV::Bottom, 0.0f, 0.0f},
        {TextAlignH::Center, TextAlignV::Middle, 0.5f, 0.5f},
        {TextAlignH::Right, TextAlignV::Top, 1.0f, 1.0f},
    };
    const float W = 800, H = 300;
    for (const Case& c : cases) {
        TextStyle s = Style(40, c.h);
        s.alignV = c.v;
        const TextLayout l = Layout("سلام دنیا", s, W, H);
        // The start values are inside out, so the first quad sets all four bounds of the ink.
        float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
        for (const GlyphQuad& q : l.quads) {
            x0 = std::min(x0, q.rect.x);
            x1 = std::max(x1, q.rect.x + q.rect.width);
            y0 = std::min(y0, q.rect.y);
            y1 = std::max(y1, q.rect.y + q.rect.height);
        }
        EXPECT_NEAR(x0, (W - l.size.x) * c.expectLeft, 4.0f) << int(c.h);
        // The ink sits inside the line box, which sits where the alignment puts it.
        const float boxBottom = (H - l.size.y) * c.expectBottom;
        EXPECT_GE(y0, boxBottom - 1.0f) << int(c.v);
        EXPECT_LE(y1, boxBottom + l.size.y + 1.0f) << int(c.v);
    }
}

TEST_F(TextLayoutTest, OddInputShowsWhatItCanWithoutCrashing) {
    struct Case {
        std::string text;
        TextStyle style;
        float w, h;
    };
    const std::vector<Case> cases = {
        {"", Style(), 100, 100},
        {"\n\n", Style(), 100, 100},
        {"\xC0\x80\xFF abc \xE2\x82", Style(), 100, 100},  // broken UTF-8
        {"   ", Style(40, TextAlignH::Right, true), 100, 100},
        {"کلمه‌ای‌خیلی‌بلند‌بدون‌فاصله", Style(40, TextAlignH::Right, true), 10, 100},
        {"صفر", Style(0), 100, 100},
        {"منفی", Style(-5), -100, -100},
        {"بزرگ", Style(1e9f), 100, 100},
    };
    for (const Case& c : cases) {
        const TextLayout l = Layout(c.text, c.style, c.w, c.h);
        // One atlas rectangle belongs to each quad, so the two lists must have the same length
        // whatever the input.
        EXPECT_EQ(l.quads.size(), l.atlasRects.size());
        for (const GlyphQuad& q : l.quads) {
            EXPECT_GE(q.uv.x, 0.0f);
            EXPECT_LE(q.uv.x + q.uv.width, 1.0001f);
        }
    }
    EXPECT_TRUE(Layout("", Style()).quads.empty());
    EXPECT_TRUE(Layout("صفر", Style(0)).quads.empty());
}

TEST_F(TextLayoutTest, CacheReshapesOnlyOnChange) {
    TextLayoutCache cache;
    const TextStyle s = Style();
    const std::string a = "امتیاز: 1250", b = "امتیاز: 1260";
    cache.Get(a, s, 500, 100);
    EXPECT_TRUE(cache.changedLastCall());
    // Nothing in the loop may allocate, the cache included, which is why the strings are built
    // before the count is taken.
    const uint64_t allocs = AllocCounter::Count();
    for (int i = 0; i < 100; ++i) cache.Get(a, s, 500, 100);
    EXPECT_EQ(AllocCounter::Count(), allocs);
    EXPECT_FALSE(cache.changedLastCall());
    EXPECT_EQ(cache.reshapeCount(), 1);

    struct Change {
        const char* what;
        std::string text;
        TextStyle style;
        float w;
    };
    TextStyle bigger = s;
    bigger.fontSize = 50;
    TextStyle latin = s;
    latin.persianDigits = false;
    const std::vector<Change> changes = {
        {"text", b, s, 500}, {"size", b, bigger, 500}, {"digits", b, latin, 500}, {"width", b, latin, 400}};
    int expected = 1;
    // Each row is asked for twice: the first call must reshape and raise the count, from 1 up to 5
    // over the four rows, and the second must find the result stored.
    for (const Change& c : changes) {
        cache.Get(c.text, c.style, c.w, 100);
        EXPECT_TRUE(cache.changedLastCall()) << c.what;
        EXPECT_EQ(cache.reshapeCount(), ++expected) << c.what;
        cache.Get(c.text, c.style, c.w, 100);
        EXPECT_FALSE(cache.changedLastCall()) << c.what;
        EXPECT_EQ(cache.reshapeCount(), expected) << c.what;
    }
}

TEST_F(TextLayoutTest, AtlasGrowthReDerivesCachedCoordinates) {
    FontLibrary::Shutdown();  // start from the smallest atlas
    TextLayoutCache cache;
    const TextLayout& l = cache.Get("رکورد", Style(), 500, 100);
    // Drawn now, while the atlas still has its first height; growth changes the texture
    // coordinates the drawing depends on.
    const InkImage before = test::RasterizeLayout(l, 500, 100);
    const int height = FontLibrary::Atlas()->height();
    // Fill the atlas with big glyphs until it has to grow.
    TextLayout filler;
    // Larger sizes need new glyph images, so the atlas fills up. The limit of 400 ends the loop
    // after at most 36 sizes, and the ASSERT below fails if the height is still the same.
    for (float size = 150; FontLibrary::Atlas()->height() == height && size < 400; size += 7)
        LayoutText("ابپتثجچحخدذرزژسشصضطظعغفقکگلمنوهی", Style(size), 5000, 500, filler);
    ASSERT_GT(FontLibrary::Atlas()->height(), height);

    const TextLayout& again = cache.Get("رکورد", Style(), 500, 100);
    EXPECT_TRUE(cache.changedLastCall());
    // The coordinates were brought up to date for the new height, but the text was not shaped
    // again.
    EXPECT_EQ(cache.reshapeCount(), 1);
    const InkImage after = test::RasterizeLayout(again, 500, 100);
    EXPECT_EQ(after.ink, before.ink);
}

// Any of the ways a chosen font can be useless is said once, naming the file and what is
// wrong with it, and the installed Noto Sans Arabic draws the labels instead.
TEST(TextFontTest, AnUnusableFontIsReportedOnceAndNotoSansArabicTakesOver) {
    FontLibrary::SetFontPath("");
    ASSERT_TRUE(FontLibrary::Available());
    const std::filesystem::path noto = FontLibrary::FontPath();
    ASSERT_NE(noto.string().find("NotoSansArabic"), std::string::npos);
    const std::filesystem::path latin = noto.parent_path() / "NotoSans-Regular.ttf";  // same package, no Arabic
    ASSERT_TRUE(std::filesystem::exists(latin)) << latin;

    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "roadloom-bad-fonts";
    std::filesystem::create_directories(dir);
    std::string font;
    ASSERT_TRUE(Files::ReadAllText(noto.string(), font));
    // The first third still begins like a font but lacks much of the data it refers to, so the
    // report must differ from the one for noise.
    ASSERT_TRUE(Files::WriteAllText((dir / "truncated.ttf").string(), font.substr(0, font.size() / 3)));
    std::string noise(100000, '\0');
    uint32_t x = 12345;
    // A generator with a fixed start value gives the same bytes on each run. The product wraps at
    // 32 bits, which unsigned arithmetic allows, and the shift takes the top byte.
    for (char& c : noise) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
    ASSERT_TRUE(Files::WriteAllText((dir / "random.ttf").string(), noise));
    ASSERT_TRUE(Files::WriteAllText((dir / "empty.ttf").string(), ""));

    struct Case {
        std::string file;
        const char* problem;
    };
    const Case cases[] = {
        {(dir / "truncated.ttf").string(), "is damaged or cut short"},
        {(dir / "random.ttf").string(), "is not a font FreeType can read"},
        {(dir / "empty.ttf").string(), "is empty"},
        {(dir / "missing.ttf").string(), "does not exist"},
        {dir.string(), "is not a file"},
        {latin.string(), "has no Persian letters or digits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // In place before the font is set, so the error is caught whether it comes then or at the
        // first layout.
        LogCapture log;
        FontLibrary::SetFontPath(c.file);
        TextLayoutCache cache;
        // Three different texts, so the cache has to lay out each one and the error gets three
        // chances to be repeated.
        for (int i = 0; i < 3; ++i) cache.Get("امتیاز " + std::to_string(i), TextStyle{}, 300, 100);
        EXPECT_TRUE(FontLibrary::Available());
        EXPECT_EQ(FontLibrary::FontPath(), noto.string());
        const InkImage img = test::RasterizeLayout(cache.Get("رکورد جدید ۱۲۳", TextStyle{}, 400, 100), 400, 100);
        int x0 = 0, x1 = 0;
        EXPECT_TRUE(test::InkColumns(img, x0, x1)) << "the label shows its text";
        ASSERT_EQ(log.Count(LogLevel::Error), 1);
        const std::string& line = log.entries()[0].message;
        // The right side reuses the message from the problem on, so equality proves that the file
        // and its origin stand right before it.
        EXPECT_EQ(line, "Font " + c.file + " (from font setting) " + line.substr(line.find(c.problem)))
            << "names the file first";
        EXPECT_NE(line.find(c.problem), std::string::npos) << line;
        EXPECT_NE(line.find("; using " + noto.string() + " (Noto Sans Arabic) instead"), std::string::npos) << line;
    }
    FontLibrary::SetFontPath("");
    std::filesystem::remove_all(dir);
}

// With nothing usable at all (a broken choice, no Noto Sans Arabic) the labels stay blank
// and the one error says how to get a font.
TEST(TextFontTest, WithNoUsableFontLabelsShowNothingAndSayWhy) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "roadloom-no-fonts";
    std::filesystem::create_directories(dir);
    // Names no font folders, so fontconfig has nothing to find although fonts are installed.
    ASSERT_TRUE(Files::WriteAllText((dir / "fonts.conf").string(),
                                    "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                                    "<fontconfig></fontconfig>\n"));
    const char* before = std::getenv("FONTCONFIG_FILE");
    // Copied because setenv may invalidate the pointer from getenv. Afterwards before serves as a
    // flag: unset and empty are different, so a variable that was not set is removed again.
    const std::string saved = before ? before : "";
    setenv("FONTCONFIG_FILE", (dir / "fonts.conf").c_str(), 1);
    for (const char* chosen : {"", "/nonexistent/NoSuchFont.ttf"}) {
        SCOPED_TRACE(chosen);
        LogCapture log;
        FontLibrary::SetFontPath(chosen);
        TextLayoutCache cache;
        EXPECT_FALSE(FontLibrary::Available());
        for (int i = 0; i < 5; ++i) EXPECT_TRUE(cache.Get("امتیاز " + std::to_string(i), TextStyle{}, 300, 100).quads.empty());
        ASSERT_EQ(log.Count(LogLevel::Error), 1);
        const std::string& line = log.entries()[0].message;
        EXPECT_NE(line.find("install the package fonts-noto-core"), std::string::npos) << line;
        EXPECT_NE(line.find("labels will show no text"), std::string::npos) << line;
        if (*chosen) {
            EXPECT_EQ(line.rfind(std::string("Font ") + chosen + " (from font setting) does not exist", 0), 0u) << line;
        }
    }
    if (before) setenv("FONTCONFIG_FILE", saved.c_str(), 1);
    else unsetenv("FONTCONFIG_FILE");

    // Back to the installed font: a cache made before shows text again.
    TextLayoutCache cache;
    // Restoring the variable alone does not bring the font back; that takes the SetFontPath call
    // below. This call also leaves the cache with an empty layout for the same request.
    EXPECT_TRUE(cache.Get("امتیاز 4", TextStyle{}, 300, 100).quads.empty());
    FontLibrary::SetFontPath("");
    EXPECT_TRUE(FontLibrary::Available());
    // The request is unchanged, so the cache must notice the new font by itself instead of giving
    // back the empty layout.
    EXPECT_FALSE(cache.Get("امتیاز 4", TextStyle{}, 300, 100).quads.empty());
    EXPECT_NE(FontLibrary::FontPath().find("NotoSansArabic"), std::string::npos);
    std::filesystem::remove_all(dir);
}

// Pictures to hold next to the reference renderer's (written to the test temp folder).
TEST_F(TextLayoutTest, WritesSnapshotsOfPersianLabels) {
    struct Case {
        std::string text, file;
    };
    const std::vector<Case> cases = {{"امتیاز: 1250", "text_score.png"},
                                     {"رکورد جدید ثبت شد!", "text_record.png"},
                                     {"بهترین رکورد: 3400 متر با Nitro\nدوباره تلاش کن", "text_lines.png"}};
    for (const Case& c : cases) {
        const TextLayout l = Layout(c.text, Style(40, TextAlignH::Right, true), 480, 240);
        const InkImage img = test::RasterizeLayout(l, 480, 240);
        // The pictures stay there for a person to look at; the test itself asks that they are
        // saved and show some ink.
        const std::string path = ::testing::TempDir() + c.file;
        EXPECT_TRUE(test::SaveInkPng(img, path)) << path;
        int x0 = 0, x1 = 0;
        EXPECT_TRUE(test::InkColumns(img, x0, x1));
    }
}

}  // namespace
}  // namespace rl
