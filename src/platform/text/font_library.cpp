// The process-wide font faces (found through fontconfig) and the glyph atlas.
#include <fontconfig/fontconfig.h>
#include <hb-ft.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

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

// The loop stops at the end of the shorter name, so the last test rejects a mere prefix: "Noto
// Sans" does not equal "Noto Sans Arabic".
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
    // Both substitutions must run before FcFontMatch, which expects a pattern completed by the
    // configuration and the defaults.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    FcPatternDestroy(pat);
    if (!match) return {};
    std::string file;
    bool familyMatches = false;
    FcChar8* value = nullptr;
    // A font can list several family names, for instance in different languages, so each one is
    // compared.
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &value) == FcResultMatch; ++i)
        if (SameFamily(reinterpret_cast<const char*>(value), family)) familyMatches = true;
    if (familyMatches && FcPatternGetString(match, FC_FILE, 0, &value) == FcResultMatch)
        file = reinterpret_cast<const char*>(value);
    // value points into match, so the file name had to be copied before this.
    FcPatternDestroy(match);
    return file;
}

// Fills face only once the font has proved usable; on failure it is unchanged. The FreeType
// library is created once and kept for later faces, also after CloseFaces().
bool OpenFace(const std::string& file, text_detail::Face& face) {
    State& s = S();
    if (!s.lib && FT_Init_FreeType(&s.lib) != 0) return false;
    FT_Face ft = nullptr;
    if (FT_New_Face(s.lib, file.c_str(), 0, &ft) != 0) return false;
    // A bitmap-only font has fixed sizes and cannot be rendered at whatever size GetGlyph is asked
    // for.
    if (!FT_IS_SCALABLE(ft)) {
        FT_Done_Face(ft);
        return false;
    }
    // FaceFor and the Latin check in Load look glyphs up by Unicode code point, which needs this
    // character map.
    FT_Select_Charmap(ft, FT_ENCODING_UNICODE);
    face.ft = ft;
    // Shaping reads the tables itself (at font-unit scale); FreeType only rasterises.
    hb_face_t* hbFace = hb_ft_face_create_referenced(ft);
    face.hb = hb_font_create(hbFace);
    // The HarfBuzz font keeps its own reference to the face, so only ours is given up here.
    hb_face_destroy(hbFace);
    // The fallback of 1000 keeps the scale from being zero.
    face.upem = static_cast<float>(ft->units_per_EM > 0 ? ft->units_per_EM : 1000);
    // With the scale equal to upem, HarfBuzz results are in font units: with upem 1000, an advance
    // of 600 is 12 pixels at a size of 20.
    hb_font_set_scale(face.hb, static_cast<int>(face.upem), static_cast<int>(face.upem));
    hb_font_extents_t ext{};
    hb_font_get_h_extents(face.hb, &ext);
    face.ascender = static_cast<float>(ext.ascender);
    face.descender = static_cast<float>(ext.descender);
    face.lineGap = static_cast<float>(ext.line_gap);
    return true;
}

// The HarfBuzz side holds its own reference to the FreeType face, so both must be released before
// the face is really freed. Resetting each entry makes a second call harmless.
void CloseFaces() {
    State& s = S();
    for (auto& f : s.faces) {
        if (f.hb) hb_font_destroy(f.hb);
        if (f.ft) FT_Done_Face(f.ft);
        f = text_detail::Face{};
    }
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
    // Set first, so that a failed search is reported once and not repeated for each label.
    s.attempted = true;
    s.available = false;
    s.path.clear();
    CloseFaces();

    std::string file;
    const char* source = "font setting";
    // The path from SetFontPath wins over ROADLOOM_FONT, and only without either is fontconfig
    // asked. A given file that fails to open is not replaced by the installed family.
    if (s.overrideSet) {
        file = s.overridePath;
    } else if (const char* env = std::getenv("ROADLOOM_FONT"); env && *env) {
        file = env;
        source = "ROADLOOM_FONT";
    } else {
        file = FindFamily(kPersianFamily);
        source = nullptr;
    }

    if (file.empty()) {
        Log::Error(std::string("Persian font not found: ") + kPersianFamily +
                   " is not installed (install the package fonts-noto-core, or set ROADLOOM_FONT to a font file); "
                   "labels will show no text");
        return;
    }
    if (!OpenFace(file, s.faces[0])) {
        Log::Error("Persian font could not be loaded from " + file + " (" + (source ? source : "fontconfig") +
                   "); install the package fonts-noto-core or fix the font path; labels will show no text");
        return;
    }
    s.faceCount = 1;
    s.path = file;
    s.available = true;

    // The Persian font has no Latin letters: those runs borrow a general font.
    if (FT_Get_Char_Index(s.faces[0].ft, 'A') == 0) {
        // 'A' stands for Latin as a whole: a main font that has it gets no second face.
        for (const char* family : kFallbackFamilies) {
            std::string fb = FindFamily(family);
            if (!fb.empty() && OpenFace(fb, s.faces[1])) {
                s.faceCount = 2;
                break;
            }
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
