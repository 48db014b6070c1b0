// Shaping and layout: UTF-8 -> paragraphs -> bidi levels (FriBidi) -> runs of one level,
// face and script shaped by HarfBuzz -> lines broken on spaces in logical order -> each
// line reordered for display -> quads from the glyph atlas.
#include "platform/text/text_layout.h"

#include <fribidi.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/text/font_faces.h"

namespace rl {
namespace {

using text_detail::Face;

struct ShapedGlyph {
    uint32_t gid;
    int face;
    int cluster;  // index of its first character in the paragraph
    float advance, xOffset, yOffset;  // pixels
};

// A stretch of one paragraph with one level, face and script, shaped as one buffer.
struct Run {
    int start, end;  // characters, paragraph relative
    int level;
    int face;
    int glyphBegin, glyphEnd;
};

struct Segment {
    int glyphBegin, glyphEnd;
    int level;
};

struct PlacedGlyph {
    uint32_t gid;
    int face;
    int line;
    float x, y;  // pen position relative to the line's left end and baseline
};

struct Scratch {
    std::string shown;
    std::vector<uint32_t> chars;
    std::vector<FriBidiCharType> types;
    std::vector<FriBidiBracketType> brackets;
    std::vector<FriBidiLevel> levels;
    std::vector<int> faces;
    std::vector<hb_script_t> scripts;
    std::vector<ShapedGlyph> glyphs;
    std::vector<Run> runs;
    std::vector<float> charWidth;
    std::vector<Segment> segments;
    std::vector<PlacedGlyph> placed;
    std::vector<float> lineWidths;
    hb_buffer_t* buffer = nullptr;
};

// Shared by every label; the main thread is the only one that lays out text.
Scratch& Tmp() {
    static Scratch* s = [] {
        auto* t = new Scratch();
        t->buffer = hb_buffer_create();
        return t;
    }();
    return *s;
}

void DecodeUtf8(const std::string& text, std::vector<uint32_t>& out) {
    out.clear();
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        uint32_t cp = 0xFFFD;
        int len = 1;
        if (c < 0x80) {
            cp = c;
        } else if (c >= 0xC2 && c < 0xE0) {
            len = 2;
        } else if (c >= 0xE0 && c < 0xF0) {
            len = 3;
        } else if (c >= 0xF0 && c < 0xF5) {
            len = 4;
        }
        if (len > 1) {
            bool ok = i + len <= n;
            uint32_t v = c & (0xFF >> (len + 1));
            for (int k = 1; ok && k < len; ++k) {
                if ((p[i + k] & 0xC0) != 0x80) ok = false;
                else v = (v << 6) | (p[i + k] & 0x3F);
            }
            const bool overlong = (len == 3 && v < 0x800) || (len == 4 && v < 0x10000);
            if (ok && !overlong && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
                cp = v;
            } else {
                len = 1;  // skip one byte and resynchronise
            }
        }
        i += len;
        if (cp == '\r') continue;
        if (cp == '\t') cp = ' ';
        out.push_back(cp);
    }
}

bool IsSpace(uint32_t cp) { return cp == ' ' || cp == 0x3000; }

hb_language_t Persian() {
    static hb_language_t lang = hb_language_from_string("fa", -1);
    return lang;
}

// Shapes one paragraph into tmp.runs / tmp.glyphs / tmp.charWidth; returns the base level.
int ShapeParagraph(const uint32_t* para, int len, float fontSize, TextDirection direction, Scratch& t) {
    t.runs.clear();
    t.glyphs.clear();
    t.charWidth.assign(static_cast<size_t>(len), 0.0f);
    if (len == 0) return 0;

    t.types.resize(len);
    t.brackets.resize(len);
    t.levels.resize(len);
    fribidi_get_bidi_types(para, len, t.types.data());
    fribidi_get_bracket_types(para, len, t.types.data(), t.brackets.data());
    FriBidiParType base = direction == TextDirection::RightToLeft   ? FRIBIDI_PAR_RTL
                          : direction == TextDirection::LeftToRight ? FRIBIDI_PAR_LTR
                                                                    : FRIBIDI_PAR_ON;  // first strong decides
    if (fribidi_get_par_embedding_levels_ex(t.types.data(), t.brackets.data(), len, &base, t.levels.data()) == 0)
        std::fill(t.levels.begin(), t.levels.end(), FriBidiLevel{0});
    const int baseLevel = FRIBIDI_DIR_TO_LEVEL(base);

    // Face and script per character; marks and joiners stay with what they follow.
    hb_unicode_funcs_t* uf = hb_unicode_funcs_get_default();
    t.faces.resize(len);
    t.scripts.resize(len);
    for (int i = 0; i < len; ++i) {
        const hb_script_t sc = hb_unicode_script(uf, para[i]);
        const bool weak = sc == HB_SCRIPT_COMMON || sc == HB_SCRIPT_INHERITED || sc == HB_SCRIPT_UNKNOWN;
        t.scripts[i] = weak && i > 0 ? t.scripts[i - 1] : sc;
        t.faces[i] = (sc == HB_SCRIPT_INHERITED && i > 0) ? t.faces[i - 1] : text_detail::FaceFor(para[i]);
    }
    // Leading weak characters take the script of the first real one.
    for (int i = 0; i < len; ++i) {
        const hb_script_t sc = t.scripts[i];
        if (sc != HB_SCRIPT_COMMON && sc != HB_SCRIPT_INHERITED && sc != HB_SCRIPT_UNKNOWN) {
            for (int k = 0; k < i; ++k) t.scripts[k] = sc;
            break;
        }
    }

    hb_buffer_t* buf = t.buffer;
    int start = 0;
    while (start < len) {
        int end = start + 1;
        while (end < len && t.levels[end] == t.levels[start] && t.faces[end] == t.faces[start] &&
               t.scripts[end] == t.scripts[start])
            ++end;
        const int level = t.levels[start];
        const int faceIndex = t.faces[start];
        const Face* face = text_detail::GetFace(faceIndex);
        Run run{start, end, level, faceIndex, static_cast<int>(t.glyphs.size()), 0};
        if (face) {
            hb_buffer_clear_contents(buf);
            // The whole paragraph goes in as context so letters join across run edges.
            hb_buffer_add_utf32(buf, para, len, static_cast<unsigned>(start), end - start);
            hb_buffer_set_direction(buf, (level & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
            hb_buffer_set_script(buf, t.scripts[start]);
            if (t.scripts[start] == HB_SCRIPT_ARABIC) hb_buffer_set_language(buf, Persian());
            hb_buffer_guess_segment_properties(buf);
            hb_shape(face->hb, buf, nullptr, 0);
            unsigned count = 0;
            const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
            const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
            const float scale = fontSize / face->upem;
            for (unsigned g = 0; g < count; ++g) {
                ShapedGlyph sg{info[g].codepoint, faceIndex, static_cast<int>(info[g].cluster),
                               pos[g].x_advance * scale, pos[g].x_offset * scale, pos[g].y_offset * scale};
                t.glyphs.push_back(sg);
                if (sg.cluster >= 0 && sg.cluster < len) t.charWidth[sg.cluster] += sg.advance;
            }
        }
        run.glyphEnd = static_cast<int>(t.glyphs.size());
        t.runs.push_back(run);
        start = end;
    }
    return baseLevel;
}

// Appends one line [ls, le) of the shaped paragraph in display order.
void PlaceLine(int ls, int le, int lineIndex, Scratch& t) {
    t.segments.clear();
    for (const Run& run : t.runs) {
        if (run.end <= ls || run.start >= le) continue;
        int gb = -1, ge = -1;
        for (int g = run.glyphBegin; g < run.glyphEnd; ++g) {
            const int c = t.glyphs[g].cluster;
            if (c >= ls && c < le) {
                if (gb < 0) gb = g;
                ge = g + 1;
            }
        }
        if (gb >= 0) t.segments.push_back({gb, ge, run.level});
    }
    // Reverse every stretch at or above each level, from the highest down to the lowest odd one.
    int maxLevel = 0, minOdd = 1000;
    for (const Segment& s : t.segments) {
        maxLevel = std::max(maxLevel, s.level);
        if (s.level & 1) minOdd = std::min(minOdd, s.level);
    }
    for (int lev = maxLevel; lev >= minOdd && lev > 0; --lev) {
        size_t i = 0;
        while (i < t.segments.size()) {
            if (t.segments[i].level < lev) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < t.segments.size() && t.segments[j].level >= lev) ++j;
            std::reverse(t.segments.begin() + static_cast<ptrdiff_t>(i), t.segments.begin() + static_cast<ptrdiff_t>(j));
            i = j;
        }
    }
    float pen = 0.0f;
    for (const Segment& s : t.segments) {
        for (int g = s.glyphBegin; g < s.glyphEnd; ++g) {
            const ShapedGlyph& sg = t.glyphs[g];
            t.placed.push_back({sg.gid, sg.face, lineIndex, pen + sg.xOffset, sg.yOffset});
            pen += sg.advance;
        }
    }
    t.lineWidths.push_back(pen);
}

// Breaks a shaped paragraph into lines no wider than maxWidth (a lone long word overflows).
void BreakParagraph(const uint32_t* para, int len, float maxWidth, int& lineIndex, Scratch& t) {
    int lineStart = 0;
    if (len == 0) {
        t.lineWidths.push_back(0.0f);
        ++lineIndex;
        return;
    }
    while (lineStart < len) {
        float width = 0.0f;
        int lineEnd = lineStart;  // content end (before trailing spaces)
        int next = lineStart;     // where the following line starts
        int i = lineStart;
        bool first = true;
        while (i < len) {
            // One token: spaces before a word, then the word.
            int k = i;
            float spaces = 0.0f, word = 0.0f;
            while (k < len && IsSpace(para[k])) spaces += t.charWidth[k++];
            int wordEnd = k;
            while (wordEnd < len && !IsSpace(para[wordEnd])) word += t.charWidth[wordEnd++];
            if (wordEnd == k) {  // only trailing spaces remain
                next = len;
                i = len;
                break;
            }
            if (!first && width + spaces + word > maxWidth + 0.01f) {
                next = i;
                while (next < len && IsSpace(para[next])) ++next;
                break;
            }
            width += spaces + word;
            lineEnd = wordEnd;
            next = wordEnd;
            first = false;
            i = wordEnd;
        }
        if (i >= len) next = len;
        PlaceLine(lineStart, lineEnd, lineIndex, t);
        ++lineIndex;
        lineStart = next;
    }
}

void DeriveUVs(TextLayout& out) {
    const Texture2D* atlas = FontLibrary::Atlas();
    const float iw = 1.0f / static_cast<float>(atlas->width());
    const float ih = 1.0f / static_cast<float>(atlas->height());
    for (size_t i = 0; i < out.quads.size(); ++i) {
        const Rect& a = out.atlasRects[i];
        out.quads[i].uv = Rect{a.x * iw, a.y * ih, a.width * iw, a.height * ih};
    }
    out.atlasGeneration = FontLibrary::atlasGeneration();
}

// Turns the placed glyphs into quads; false if the atlas started over on the way.
bool EmitQuads(const TextStyle& style, float rectWidth, float rectHeight, int size64, TextLayout& out, Scratch& t) {
    const uint64_t resets = text_detail::AtlasResets();
    out.quads.clear();
    out.atlasRects.clear();
    const Face* face = text_detail::GetFace(0);
    const float scale = style.fontSize / face->upem;
    const float ascender = face->ascender * scale;
    const float descender = face->descender * scale;  // negative
    const float lineHeight = (face->ascender - face->descender + face->lineGap) * scale * style.lineSpacing;
    const int lines = static_cast<int>(t.lineWidths.size());
    const float blockHeight = lines > 0 ? (lines - 1) * lineHeight + (ascender - descender) : 0.0f;
    float top = rectHeight;
    if (style.alignV == TextAlignV::Middle) top = (rectHeight + blockHeight) * 0.5f;
    else if (style.alignV == TextAlignV::Bottom) top = blockHeight;

    float widest = 0.0f;
    for (float w : t.lineWidths) widest = std::max(widest, w);
    for (const PlacedGlyph& pg : t.placed) {
        text_detail::GlyphSlot slot;
        if (!text_detail::GetGlyph(pg.face, pg.gid, size64, slot) || slot.w == 0) continue;
        const float lineWidth = t.lineWidths[pg.line];
        float x0 = 0.0f;
        if (style.alignH == TextAlignH::Right) x0 = rectWidth - lineWidth;
        else if (style.alignH == TextAlignH::Center) x0 = (rectWidth - lineWidth) * 0.5f;
        const float baseline = top - ascender - pg.line * lineHeight;
        // Whole pixels keep the glyphs as crisp as they were rasterised.
        const float x = std::round(x0 + pg.x) + static_cast<float>(slot.left);
        const float y = std::round(baseline + pg.y) + static_cast<float>(slot.top - slot.h);
        out.quads.push_back({Rect{x, y, float(slot.w), float(slot.h)}, Rect{}});
        out.atlasRects.push_back(Rect{float(slot.x), float(slot.y), float(slot.w), float(slot.h)});
    }
    out.size = Vector2(widest, blockHeight);
    out.lineCount = lines;
    return text_detail::AtlasResets() == resets;
}

}  // namespace

std::string ToPersianDigits(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size() + 8);
    for (char c : utf8) {
        if (c >= '0' && c <= '9') {
            // U+06F0 + d is 0xDB 0xB0+d in UTF-8. ASCII bytes never occur inside a multi-byte
            // sequence, so a byte-wise pass is safe.
            out.push_back(static_cast<char>(0xDB));
            out.push_back(static_cast<char>(0xB0 + (c - '0')));
        } else {
            out.push_back(c);
        }
    }
    return out;
}

void LayoutText(const std::string& utf8Text, const TextStyle& style, float rectWidth, float rectHeight,
                TextLayout& out) {
    out.quads.clear();
    out.atlasRects.clear();
    out.size = Vector2(0.0f, 0.0f);
    out.lineCount = 0;
    if (utf8Text.empty() || !FontLibrary::Available() || !(style.fontSize > 0.0f) ||
        !std::isfinite(style.fontSize))
        return;
    Scratch& t = Tmp();
    TextStyle st = style;
    st.fontSize = std::min(st.fontSize, 1024.0f);
    if (!(st.lineSpacing >= 0.0f) || !std::isfinite(st.lineSpacing)) st.lineSpacing = 1.0f;

    // The authored text keeps its digits; only what is shown changes.
    const std::string* shown = &utf8Text;
    if (st.persianDigits) {
        t.shown.clear();
        for (char c : utf8Text) {
            if (c >= '0' && c <= '9') {
                t.shown.push_back(static_cast<char>(0xDB));
                t.shown.push_back(static_cast<char>(0xB0 + (c - '0')));
            } else {
                t.shown.push_back(c);
            }
        }
        shown = &t.shown;
    }
    DecodeUtf8(*shown, t.chars);

    const float maxWidth =
        (st.wrap && rectWidth > 0.0f && std::isfinite(rectWidth)) ? rectWidth : std::numeric_limits<float>::infinity();
    t.placed.clear();
    t.lineWidths.clear();
    int lineIndex = 0;
    const int total = static_cast<int>(t.chars.size());
    int ps = 0;
    while (ps <= total) {
        int pe = ps;
        while (pe < total && t.chars[pe] != '\n') ++pe;
        const uint32_t* para = t.chars.data() + ps;
        const int len = pe - ps;
        ShapeParagraph(para, len, st.fontSize, st.direction, t);
        BreakParagraph(para, len, maxWidth, lineIndex, t);
        ps = pe + 1;
    }

    const int size64 = std::max(1, static_cast<int>(std::lround(st.fontSize * 64.0f)));
    // If the atlas had to start over half way, the glyphs placed before are gone: redo once.
    if (!EmitQuads(st, rectWidth, rectHeight, size64, out, t)) EmitQuads(st, rectWidth, rectHeight, size64, out, t);
    DeriveUVs(out);
}

const TextLayout& TextLayoutCache::Get(const std::string& utf8Text, const TextStyle& style, float rectWidth,
                                       float rectHeight) {
    const uint64_t fontGen = FontLibrary::fontGeneration();
    if (valid_ && fontGen == fontGeneration_ && rectWidth == width_ && rectHeight == height_ && style == style_ &&
        utf8Text == text_) {
        changed_ = layout_.atlasGeneration != FontLibrary::atlasGeneration();
        if (changed_) DeriveUVs(layout_);
        return layout_;
    }
    text_ = utf8Text;  // reuses the string's storage when it fits
    style_ = style;
    width_ = rectWidth;
    height_ = rectHeight;
    LayoutText(utf8Text, style, rectWidth, rectHeight, layout_);
    // Loading the font on first use may have moved the generation on.
    fontGeneration_ = FontLibrary::fontGeneration();
    atlasGeneration_ = layout_.atlasGeneration;
    valid_ = true;
    changed_ = true;
    ++reshapes_;
    return layout_;
}

}  // namespace rl
