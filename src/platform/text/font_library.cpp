// The process-wide font faces (found through fontconfig) and the glyph atlas.
#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif
#include <hb-ft.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/log.h"
#include "platform/text/font_faces.h"
#include "platform/text/text_layout.h"

namespace rl {
namespace {

constexpr const char* kPersianFamily = "Noto Sans Arabic";
// Tried in this order; the first one that is installed and opens is used.
constexpr const char* kFallbackFamilies[] = {"Noto Sans", "DejaVu Sans"};
constexpr int kAtlasStart = 512;
constexpr int kAtlasMax = 4096;
constexpr int kPad = 1;  // empty border between glyphs so bilinear sampling does not bleed

// The atlas is filled in shelves: shelfX is the next free column, shelfY the bottom of the current
// shelf and shelfH its tallest glyph with padding. atlasGeneration rises when the atlas is resized
// or cleared, fontGeneration when the font is changed or shut down or a full atlas starts over,
// and resets at each clear. glyphs maps face, size and glyph id to a place in the atlas.
struct State {
    FT_Library lib = nullptr;
    text_detail::Face faces[text_detail::kMaxFaces];
    int faceCount = 0;
    bool attempted = false;
    bool available = false;
    bool overrideSet = false;
    std::string overridePath;
    std::string path;

    std::unique_ptr<Texture2D> atlas;
    uint64_t atlasGeneration = 1;
    uint64_t fontGeneration = 1;
    uint64_t resets = 0;
    int shelfX = 0, shelfY = 0, shelfH = 0;
    std::unordered_map<uint64_t, text_detail::GlyphSlot> glyphs;
};

// Lives for the process on purpose: labels may still be drawn while statics are torn down.
State& S() {
    static State* s = new State();
    return *s;
}

#ifdef __EMSCRIPTEN__
// A page has no installed fonts: it packs the families it needs as
// /fonts/<family without spaces>-Regular.ttf.
std::string FindFamily(const char* family) {
    std::string file = "/fonts/";
    for (const char* c = family; *c; ++c)
        if (*c != ' ') file += *c;
    file += "-Regular.ttf";
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return {};
    std::fclose(f);
    return file;
}
void FcFini() {}
#else
bool SameFamily(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    return *a == *b;
}

// The file of an installed family, or empty. fontconfig always answers with its closest
// match, so the answer only counts if it really is the family asked for.
std::string FindFamily(const char* family) {
    if (!FcInit()) return {};
    std::string pattern = std::string(family) + ":style=Regular";
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
    if (!pat) return {};
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    FcPatternDestroy(pat);
    if (!match) return {};
    std::string file;
    bool familyMatches = false;
    FcChar8* value = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &value) == FcResultMatch; ++i)
        if (SameFamily(reinterpret_cast<const char*>(value), family)) familyMatches = true;
    if (familyMatches && FcPatternGetString(match, FC_FILE, 0, &value) == FcResultMatch)
        file = reinterpret_cast<const char*>(value);
    FcPatternDestroy(match);
    return file;
}
#endif

void CloseFace(text_detail::Face& f) {
    if (f.hb) hb_font_destroy(f.hb);
    if (f.ft) FT_Done_Face(f.ft);
    f = text_detail::Face{};
}

// FreeType's own words for its error codes (its documented way to list them).
const char* FreeTypeErrorText(FT_Error err) {
#undef FTERRORS_H_
#define FT_ERRORDEF(e, v, s) {e, s},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST {0, nullptr}};
    static const struct {
        int code;
        const char* text;
    } kErrors[] =
#include FT_ERRORS_H
    for (const auto& e : kErrors)
        if (e.text && e.code == err) return e.text;
    return nullptr;
}

// Opens a font file; on failure says why ("does not exist", "is empty", ...).
std::string OpenFace(const std::string& file, text_detail::Face& face) {
    State& s = S();
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (!std::filesystem::exists(status)) return "does not exist";
    if (!std::filesystem::is_regular_file(status)) return "is not a file";
    if (std::filesystem::file_size(file, ec) == 0 && !ec) return "is empty";
    if (!s.lib && FT_Init_FreeType(&s.lib) != 0) return "could not be read: FreeType did not start";
    FT_Face ft = nullptr;
    if (FT_Error err = FT_New_Face(s.lib, file.c_str(), 0, &ft); err != 0) {
        const char* why = FreeTypeErrorText(err);
        char code[16];
        std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned>(err));
        return std::string("is not a font FreeType can read (error ") + code + (why ? std::string(": ") + why : "") + ")";
    }
    if (!FT_IS_SCALABLE(ft)) {
        FT_Done_Face(ft);
        return "is not a scalable font";
    }
    FT_Select_Charmap(ft, FT_ENCODING_UNICODE);
    face.ft = ft;
    // Shaping reads the tables itself (at font-unit scale); FreeType only rasterises.
    hb_face_t* hbFace = hb_ft_face_create_referenced(ft);
    face.hb = hb_font_create(hbFace);
    hb_face_destroy(hbFace);
    face.upem = static_cast<float>(ft->units_per_EM > 0 ? ft->units_per_EM : 1000);
    hb_font_set_scale(face.hb, static_cast<int>(face.upem), static_cast<int>(face.upem));
    hb_font_extents_t ext{};
    hb_font_get_h_extents(face.hb, &ext);
    face.ascender = static_cast<float>(ext.ascender);
    face.descender = static_cast<float>(ext.descender);
    face.lineGap = static_cast<float>(ext.line_gap);
    return {};
}

// Every letter, digit and mark the game's Persian texts use.
constexpr uint32_t kGameCodepoints[] = {
    0x0627, 0x0628, 0x067E, 0x062A, 0x062B, 0x062C, 0x0686, 0x062D, 0x062E, 0x062F, 0x0630,  // ا ب پ ت ث ج چ ح خ د ذ
    0x0631, 0x0632, 0x0698, 0x0633, 0x0634, 0x0635, 0x0636, 0x0637, 0x0638, 0x0639, 0x063A,  // ر ز ژ س ش ص ض ط ظ ع غ
    0x0641, 0x0642, 0x06A9, 0x06AF, 0x0644, 0x0645, 0x0646, 0x0648, 0x0647, 0x06CC,          // ف ق ک گ ل م ن و ه ی
    0x0622, 0x0623, 0x064B,                                                                  // آ أ  ً
    0x06F0, 0x06F1, 0x06F2, 0x06F3, 0x06F4, 0x06F5, 0x06F6, 0x06F7, 0x06F8, 0x06F9,          // ۰..۹
    0x060C, 0x061B, 0x061F, 0x066A,                                                          // ، ؛ ؟ ٪
};

// True when the glyph renders with ink (a letter that comes out blank is a broken font).
bool RendersInk(FT_Face ft, FT_UInt glyph) {
    if (FT_Load_Glyph(ft, glyph, FT_LOAD_TARGET_LIGHT) != 0) return false;
    if (FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& bm = ft->glyph->bitmap;
    for (unsigned r = 0; r < bm.rows; ++r)
        for (unsigned c = 0; c < bm.width; ++c)
            if (bm.buffer[static_cast<ptrdiff_t>(r) * bm.pitch + c] != 0) return true;
    return false;
}

std::string CodepointList(const std::vector<uint32_t>& cps) {
    std::string list;
    char buf[16];
    for (size_t i = 0; i < cps.size() && i < 6; ++i) {
        std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cps[i]));
        list += (i ? ", " : "") + std::string(buf);
    }
    if (cps.size() > 6) list += ", ...";
    return list;
}

// Empty when the face can show the game's texts; otherwise what is wrong with it. A file
// can open and still be useless: cut short, its glyphs are gone; a Latin font has none
// of ours; without shaping tables Persian letters do not join.
std::string PersianProblem(const text_detail::Face& face) {
    FT_Face ft = face.ft;
    std::vector<uint32_t> missing;
    for (uint32_t cp : kGameCodepoints)
        if (FT_Get_Char_Index(ft, cp) == 0) missing.push_back(cp);
    if (missing.size() == std::size(kGameCodepoints)) return "has no Persian letters or digits";
    if (!missing.empty())
        return "lacks " + std::to_string(missing.size()) + " of the Persian letters and digits the game uses (" +
               CodepointList(missing) + ")";
    if (FT_Set_Char_Size(ft, 0, 32 * 64, 72, 72) != 0) return "cannot be drawn at 32 pixels";
    std::vector<uint32_t> blank;
    for (uint32_t cp : kGameCodepoints)
        if (cp != 0x064B && !RendersInk(ft, FT_Get_Char_Index(ft, cp))) blank.push_back(cp);
    if (!blank.empty())
        return "is damaged or cut short: " + std::to_string(blank.size()) + " of its Persian glyphs draw nothing (" +
               CodepointList(blank) + ")";
    // "ببب" shapes to three different forms (first, middle, last) when the font joins.
    const uint32_t beh[] = {0x0628, 0x0628, 0x0628};
    hb_buffer_t* buf = hb_buffer_create();
    hb_buffer_add_utf32(buf, beh, 3, 0, 3);
    hb_buffer_set_direction(buf, HB_DIRECTION_RTL);
    hb_buffer_set_script(buf, HB_SCRIPT_ARABIC);
    hb_buffer_set_language(buf, hb_language_from_string("fa", -1));
    hb_shape(face.hb, buf, nullptr, 0);
    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    const bool joins = n == 3 && info[0].codepoint != info[1].codepoint && info[1].codepoint != info[2].codepoint &&
                       info[0].codepoint != info[2].codepoint;
    hb_buffer_destroy(buf);
    if (!joins) return "does not join Persian letters (its shaping tables are missing or damaged)";
    return {};
}

// Opens `file` as the Persian face and checks it; empty when it is in use.
std::string TryPersianFont(const std::string& file, text_detail::Face& face) {
    std::string problem = OpenFace(file, face);
    if (problem.empty()) problem = PersianProblem(face);
    if (!problem.empty()) CloseFace(face);
    return problem;
}

void CloseFaces() {
    State& s = S();
    for (auto& f : s.faces) CloseFace(f);
    s.faceCount = 0;
}

// Every slot handed out before is void after this. The pixels are zeroed because new glyphs
// overwrite only their own rectangles, and old remains would show in the padding between them.
void ClearAtlas() {
    State& s = S();
    s.glyphs.clear();
    s.shelfX = s.shelfY = s.shelfH = 0;
    if (s.atlas) {
        std::fill(s.atlas->MutableData().begin(), s.atlas->MutableData().end(), uint8_t{0});
        s.atlas->Apply();
    }
    ++s.resets;
    ++s.atlasGeneration;
}

void Load() {
    State& s = S();
    s.attempted = true;
    s.available = false;
    s.path.clear();
    CloseFaces();

    // A font the player or a deployment chose comes first; Noto Sans Arabic, found through
    // fontconfig, is the fallback.
    std::string chosen;
    const char* source = nullptr;
    if (s.overrideSet) {
        chosen = s.overridePath;
        source = "font setting";
    } else if (const char* env = std::getenv("ROADLOOM_FONT"); env && *env) {
        chosen = env;
        source = "ROADLOOM_FONT";
    }
    std::string report;  // one error line for everything that went wrong
    if (source) {
        const std::string problem = TryPersianFont(chosen, s.faces[0]);
        if (problem.empty()) {
            s.path = chosen;
        } else {
            report = "Font " + chosen + " (from " + source + ") " + problem + "; ";
        }
    }
    if (s.path.empty()) {
        const std::string system = FindFamily(kPersianFamily);
        std::string problem;
        if (system.empty()) {
            report += std::string(report.empty() ? "Persian font not found: " : "") + kPersianFamily +
                      " is not installed (install the package fonts-noto-core, or set ROADLOOM_FONT to a font file); "
                      "labels will show no text";
        } else if (source && system == chosen) {
            report += "it is the installed " + std::string(kPersianFamily) +
                      " (reinstall the package fonts-noto-core); labels will show no text";
        } else if (problem = TryPersianFont(system, s.faces[0]); !problem.empty()) {
            report += "Font " + system + " (" + kPersianFamily + " from fontconfig) " + problem +
                      "; reinstall the package fonts-noto-core or set ROADLOOM_FONT to a font file; "
                      "labels will show no text";
        } else {
            s.path = system;
            if (!report.empty()) report += "using " + system + " (" + kPersianFamily + ") instead";
        }
    }
    if (!report.empty()) Log::Error(report);
    if (s.path.empty()) return;
    s.faceCount = 1;
    s.available = true;

    // The Persian font has no Latin letters: those runs borrow a general font.
    if (FT_Get_Char_Index(s.faces[0].ft, 'A') == 0) {
        for (const char* family : kFallbackFamilies) {
            std::string fb = FindFamily(family);
            if (fb.empty() || !OpenFace(fb, s.faces[1]).empty()) continue;
            if (FT_Set_Char_Size(s.faces[1].ft, 0, 32 * 64, 72, 72) == 0 &&
                RendersInk(s.faces[1].ft, FT_Get_Char_Index(s.faces[1].ft, 'A'))) {
                s.faceCount = 2;
                break;
            }
            CloseFace(s.faces[1]);
        }
        if (s.faceCount < 2)
            Log::Warning("No Latin fallback font found (Noto Sans or DejaVu Sans); Latin letters show as boxes");
    }
}

// FindFamily calls FcInit itself, so a reload after SetFontPath or Shutdown can start fontconfig
// again after the FcFini here.
void EnsureLoaded() {
    if (S().attempted) return;
    Load();
    // The lookups are done; fontconfig's configuration and caches are not needed again
    // (and would otherwise live on as unreachable memory).
    FcFini();
}

Texture2D& AtlasTexture() {
    State& s = S();
    if (!s.atlas) {
        s.atlas = std::make_unique<Texture2D>(kAtlasStart, kAtlasStart, TextureFormat::Alpha8);
        s.atlas->name = "glyph atlas";
        s.atlas->filterMode = FilterMode::Bilinear;
        s.atlas->Apply();
    }
    return *s.atlas;
}

// A free spot of w x h in the atlas, growing it (or, at the largest size, starting over).
bool Pack(int w, int h, int& outX, int& outY) {
    State& s = S();
    Texture2D& atlas = AtlasTexture();
    // Such a glyph would not fit even an empty atlas of the largest size, so fail before growing
    // or clearing anything.
    if (w + kPad > kAtlasMax || h + kPad > kAtlasMax) return false;
    // From 512 x 512, three doublings of the height, three of the width and one clear are the most
    // needed before a glyph fits, so the limit only guards against an endless loop.
    for (int attempt = 0; attempt < 64; ++attempt) {
        // Start a new shelf above the tallest glyph of this one. In a 512 wide atlas with shelfX
        // at 500, a glyph of width 20 needs 521 and moves up.
        if (s.shelfX + w + kPad > atlas.width()) {
            s.shelfY += s.shelfH;
            s.shelfX = 0;
            s.shelfH = 0;
        }
        // The width is tested again because a glyph can be wider than the whole atlas even at the
        // start of a shelf.
        if (s.shelfY + h + kPad <= atlas.height() && s.shelfX + w + kPad <= atlas.width()) {
            outX = s.shelfX;
            outY = s.shelfY;
            s.shelfX += w + kPad;
            s.shelfH = std::max(s.shelfH, h + kPad);
            return true;
        }
        // Height grows first, since a taller atlas leaves the shelf layout as it is. The slots
        // keep their pixel positions, but coordinates divided by the atlas size change, which the
        // new generation signals.
        if (atlas.height() < kAtlasMax) {
            atlas.Resize(atlas.width(), atlas.height() * 2);
            ++s.atlasGeneration;
        } else if (atlas.width() < kAtlasMax) {
            // Wider: the shelves so far keep their place; new ones use the full width.
            atlas.Resize(atlas.width() * 2, atlas.height());
            ++s.atlasGeneration;
        } else {
            // All space is used at the largest size, so everything is dropped and the next attempt
            // starts at the origin. Glyphs still needed are rendered again when they are asked
            // for.
            ClearAtlas();
            ++s.fontGeneration;
        }
    }
    return false;
}

}  // namespace

namespace text_detail {

const Face* GetFace(int index) {
    EnsureLoaded();
    State& s = S();
    return (index >= 0 && index < s.faceCount) ? &s.faces[index] : nullptr;
}

int FaceCount() {
    EnsureLoaded();
    return S().faceCount;
}

// Does not load the fonts: before that faceCount is 0 and the answer is 0. FreeType gives index 0
// for a missing character, so one that neither face has stays with face 0 and shows its
// missing-glyph shape.
int FaceFor(uint32_t cp) {
    State& s = S();
    if (s.faceCount < 2) return 0;
    if (FT_Get_Char_Index(s.faces[0].ft, cp) != 0) return 0;
    return FT_Get_Char_Index(s.faces[1].ft, cp) != 0 ? 1 : 0;
}

uint64_t AtlasResets() { return S().resets; }

// Works on faces already loaded, so GetFace or another loading call must come first; otherwise it
// returns false.
bool GetGlyph(int faceIndex, uint32_t glyphId, int size64, GlyphSlot& out) {
    State& s = S();
    if (faceIndex < 0 || faceIndex >= s.faceCount || size64 <= 0) return false;
    // The face takes the top 8 bits, the size the next 24 and the glyph id the low 32, so the
    // parts cannot overlap. Face 1 at 20 pixels has size64 1280, giving 1 << 56 | 1280 << 32 | id.
    const uint64_t key = (uint64_t(faceIndex) << 56) | (uint64_t(size64 & 0xFFFFFF) << 32) | glyphId;
    if (auto it = s.glyphs.find(key); it != s.glyphs.end()) {
        out = it->second;
        return true;
    }
    FT_Face ft = s.faces[faceIndex].ft;
    // At 72 dpi a point equals a pixel, so size64 1280 means 20 pixels. The width of 0 means the
    // same as the height.
    if (FT_Set_Char_Size(ft, 0, size64, 72, 72) != 0) return false;
    if (FT_Load_Glyph(ft, glyphId, FT_LOAD_TARGET_LIGHT) != 0) return false;
    if (FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& bm = ft->glyph->bitmap;
    GlyphSlot slot;
    slot.left = ft->glyph->bitmap_left;
    slot.top = ft->glyph->bitmap_top;
    // A space has no pixels; it takes no atlas room but is still cached with w and h at 0.
    const bool drawable = bm.pixel_mode == FT_PIXEL_MODE_GRAY && bm.width > 0 && bm.rows > 0;
    if (drawable) {
        int x = 0, y = 0;
        // Pack may clear the glyph map, so the new entry is added only afterwards; otherwise it
        // could be wiped along with the old ones.
        if (!Pack(static_cast<int>(bm.width), static_cast<int>(bm.rows), x, y)) return false;
        slot.x = x;
        slot.y = y;
        slot.w = static_cast<int>(bm.width);
        slot.h = static_cast<int>(bm.rows);
        Texture2D& atlas = AtlasTexture();
        auto& px = atlas.MutableData();
        // FreeType rows run top to bottom; the atlas rows bottom to top.
        for (int r = 0; r < slot.h; ++r) {
            // Rows are pitch bytes apart, which can be more than the width because of padding.
            const uint8_t* src = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
            // With y = 10 and h = 3, bitmap row 0 goes to atlas row 12 and row 2 to atlas row 10.
            uint8_t* dst = &px[static_cast<size_t>(y + slot.h - 1 - r) * atlas.width() + x];
            std::memcpy(dst, src, static_cast<size_t>(slot.w));
        }
        atlas.ApplyRegion(x, y, slot.w, slot.h);
    }
    s.glyphs.emplace(key, slot);
    out = slot;
    return true;
}

}  // namespace text_detail

// Creates the texture if needed, even without a font. Growing keeps the same object, but Shutdown
// destroys it and with it this pointer.
Texture2D* FontLibrary::Atlas() { return &AtlasTexture(); }

uint64_t FontLibrary::atlasGeneration() { return S().atlasGeneration; }

bool FontLibrary::Available() {
    EnsureLoaded();
    return S().available;
}

const std::string& FontLibrary::FontPath() {
    EnsureLoaded();
    return S().path;
}

// An empty path removes the override and returns to ROADLOOM_FONT or the installed family. The
// faces close at once and pointers from GetFace then show an empty Face; the new font opens on
// next use. The atlas must go too, since the same glyph id means another shape in another font.
void FontLibrary::SetFontPath(const std::string& path) {
    State& s = S();
    s.overrideSet = !path.empty();
    s.overridePath = path;
    s.attempted = false;  // look again (and report again) on next use
    CloseFaces();
    s.available = false;
    ClearAtlas();
    ++s.fontGeneration;
}

uint64_t FontLibrary::fontGeneration() { return S().fontGeneration; }

// The font override, the counters and the FreeType library stay, so a later call can load the same
// font again. The counters go on rising, which keeps old cached layouts from matching.
void FontLibrary::Shutdown() {
    State& s = S();
    CloseFaces();
    ClearAtlas();
    s.atlas.reset();
    s.attempted = false;
    s.available = false;
    ++s.fontGeneration;
}

}  // namespace rl
