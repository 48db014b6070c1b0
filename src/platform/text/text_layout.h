#pragma once
// Right-to-left aware text layout: a label's text (logical order, UTF-8) becomes a list
// of glyph quads in visual order, ready to draw from one shared glyph atlas.
// Shaping is cached per label, so a label whose text, style and size stay the same costs
// nothing per frame.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/app.h"
#include "platform/core/mathf.h"
#include "platform/render/texture.h"

namespace rl {

// For right-to-left paragraphs Right is the natural start.
enum class TextAlignH { Left, Center, Right };
enum class TextAlignV { Top, Middle, Bottom };
// The base direction of every paragraph. Auto lets the first strong letter decide, so a
// line of digits and signs alone ("250 / 900") is laid out left to right; a Persian label
// wants RightToLeft whatever its first character.
enum class TextDirection { Auto, RightToLeft, LeftToRight };

struct TextStyle {
    float fontSize = 36.0f;  // pixels (the font's em size)
    TextAlignH alignH = TextAlignH::Right;
    TextAlignV alignV = TextAlignV::Middle;
    bool wrap = true;
    bool persianDigits = true;  // show 0-9 as Persian digits; the authored text is untouched
    float lineSpacing = 1.0f;   // multiple of the font's line height
    TextDirection direction = TextDirection::Auto;

    bool operator==(const TextStyle&) const = default;
};

struct GlyphQuad {
    Rect rect;  // pixels in the label's rectangle, origin at its bottom left, y up
    Rect uv;    // in the atlas, 0..1, origin bottom left
};

struct TextLayout {
    std::vector<GlyphQuad> quads;  // visual order, left to right per line, lines top to bottom
    Vector2 size{0.0f, 0.0f};      // pixel extent of the laid-out text (widest line, all lines)
    int lineCount = 0;
    // Where each quad's glyph sits in the atlas, in atlas pixels (parallel to quads), so the
    // texture coordinates can be re-derived when the atlas grows.
    std::vector<Rect> atlasRects;
    uint64_t atlasGeneration = 0;
};

// Lays out text into `out` (reusing its storage). Shows nothing if no font is available.
void LayoutText(const std::string& utf8Text, const TextStyle& style, float rectWidth, float rectHeight,
                TextLayout& out);

// One per label: remembers the last input and reshapes only when it changes.
class TextLayoutCache {
public:
    const TextLayout& Get(const std::string& utf8Text, const TextStyle& style, float rectWidth, float rectHeight);
    // True if the last Get produced different quads than the one before (reshaped, or the
    // atlas grew and the texture coordinates were re-derived): the label rebuilds its mesh.
    bool changedLastCall() const { return changed_; }
    // Forgets the cached result; the next Get reshapes.
    void Invalidate() { valid_ = false; }
    const TextLayout& layout() const { return layout_; }
    // How many times this cache has shaped text (for tests and stats).
    int reshapeCount() const { return reshapes_; }

private:
    TextLayout layout_;
    std::string text_;
    TextStyle style_{};
    float width_ = -1.0f, height_ = -1.0f;
    uint64_t atlasGeneration_ = 0;
    uint64_t fontGeneration_ = 0;
    bool valid_ = false;
    bool changed_ = false;
    int reshapes_ = 0;
};

// The process-wide font and glyph atlas.
class FontLibrary {
public:
    // The glyph atlas (Alpha8, rows bottom to top). It grows as glyphs are added; every
    // growth bumps atlasGeneration() and the layout caches re-derive their coordinates.
    static Texture2D* Atlas();
    static uint64_t atlasGeneration();
    // True if a usable font was found (the first call looks it up).
    static bool Available();
    // The primary (Persian) font file in use, or empty if none.
    static const std::string& FontPath();
    // Overrides the fontconfig lookup (the environment variable ROADLOOM_FONT does too);
    // an empty path goes back to the lookup. Clears the atlas and every cached layout.
    static void SetFontPath(const std::string& path);
    // Bumped whenever the font changes, so cached layouts reshape.
    static uint64_t fontGeneration();
    // Drops the font, the atlas and the glyph cache (tests; process exit).
    static void Shutdown();
};

// Western digits 0-9 become Persian digits (U+06F0..U+06F9); everything else is kept.
std::string ToPersianDigits(const std::string& utf8);

}  // namespace rl
