#pragma once
// Internal to the text renderer: the loaded font faces and the glyph atlas packer.
// Only the text sources include this (it pulls in FreeType and HarfBuzz).
#include <cstdint>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include "platform/core/app.h"

namespace rl::text_detail {

// 0 is the Persian font; 1 the fallback for scripts it lacks (Latin letters).
constexpr int kMaxFaces = 2;

struct Face {
    FT_Face ft = nullptr;
    hb_font_t* hb = nullptr;  // scaled in font units (upem), so shaping does not depend on size
    float upem = 1000.0f;
    float ascender = 0.0f, descender = 0.0f, lineGap = 0.0f;  // font units
};

// The faces, or nullptr if no usable font (loads on first use).
const Face* GetFace(int index);
int FaceCount();
// Which face draws a code point: the Persian font when it has it, else the fallback.
int FaceFor(uint32_t codepoint);

struct GlyphSlot {
    int x = 0, y = 0, w = 0, h = 0;  // atlas pixels, y from the bottom
    int left = 0, top = 0;           // bitmap offset from the pen position, y up
};

// The rasterised glyph at a size in 1/64 pixel, added to the atlas on first use.
// False if it could not be rendered. An empty glyph (space) has w == h == 0.
bool GetGlyph(int face, uint32_t glyphId, int size64, GlyphSlot& out);
// Bumped when the atlas was cleared to make room: every slot handed out before is void.
uint64_t AtlasResets();

}  // namespace rl::text_detail
