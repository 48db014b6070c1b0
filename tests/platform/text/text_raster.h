#pragma once
// Test-side rasteriser: draws a TextLayout from the atlas pixels into a grey image, so
// tests can look at visual order and joining without a GL context.
#include <string>
#include <vector>

#include "platform/text/text_layout.h"

namespace rl::test {

struct InkImage {
    int width = 0, height = 0;
    std::vector<uint8_t> ink;  // coverage 0..255, rows bottom to top
    uint8_t at(int x, int y) const { return ink[static_cast<size_t>(y) * width + x]; }
};

// Quads are blitted 1:1 (glyphs are rasterised at the size they are shown).
InkImage RasterizeLayout(const TextLayout& layout, int width, int height);
// Black ink on white, top row first as image viewers expect.
bool SaveInkPng(const InkImage& img, const std::string& path);
bool LoadPngAsInk(const std::string& path, InkImage& out);
// 8-connected blobs of pixels with coverage >= threshold.
int CountInkComponents(const InkImage& img, int threshold = 96);
// Columns [x0, x1) holding any ink; false if the image is blank.
bool InkColumns(const InkImage& img, int& x0, int& x1, int threshold = 96);

}  // namespace rl::test
