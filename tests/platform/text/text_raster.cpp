/*
 * Draws a text layout into a plain ink image on the CPU and offers the PNG and measuring helpers
 * that the text tests use on it. An ink image has one byte per pixel, 0 for empty and 255 for full
 * ink, with row 0 at the bottom. PNG files store the top row first and show dark text on white, so
 * saving and loading both flip the rows and invert the values, and a saved image loads back
 * unchanged.
 */
#include "platform/text/text_raster.h"

#include <algorithm>
#include <cmath>

// Private copies: static so they cannot clash with the renderer's own.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image.h>
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace rl::test {

// Copies glyph pixels one to one, without scaling: the size comes from the quad and only the
// starting corner from its UVs. The UVs must therefore match the atlas at its present size, so a
// layout made before the atlas grew has to be renewed first.
InkImage RasterizeLayout(const TextLayout& layout, int width, int height) {
    InkImage img;
    img.width = width;
    img.height = height;
    img.ink.assign(static_cast<size_t>(width) * height, 0);
    const Texture2D* atlas = FontLibrary::Atlas();
    const auto& px = atlas->data();
    for (size_t i = 0; i < layout.quads.size(); ++i) {
        const GlyphQuad& q = layout.quads[i];
        const int qx = static_cast<int>(std::lround(q.rect.x));
        const int qy = static_cast<int>(std::lround(q.rect.y));
        const int qw = static_cast<int>(std::lround(q.rect.width));
        const int qh = static_cast<int>(std::lround(q.rect.height));
        // Read through the UVs, as the renderer would.
        const int ax = static_cast<int>(std::lround(q.uv.x * atlas->width()));
        const int ay = static_cast<int>(std::lround(q.uv.y * atlas->height()));
        for (int y = 0; y < qh; ++y)
            for (int x = 0; x < qw; ++x) {
                const int dx = qx + x, dy = qy + y;
                // Glyphs may reach past the image, and those pixels are dropped.
                if (dx < 0 || dy < 0 || dx >= width || dy >= height) continue;
                const uint8_t a = px[static_cast<size_t>(ay + y) * atlas->width() + ax + x];
                uint8_t& d = img.ink[static_cast<size_t>(dy) * width + dx];
                // Glyph boxes can overlap where letters join. Keeping the larger value stops the
                // empty corner of one box from erasing its neighbour's ink.
                d = std::max(d, a);
            }
    }
    return img;
}

bool SaveInkPng(const InkImage& img, const std::string& path) {
    std::vector<uint8_t> rows(img.ink.size());
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            rows[static_cast<size_t>(img.height - 1 - y) * img.width + x] = static_cast<uint8_t>(255 - img.at(x, y));
    return stbi_write_png(path.c_str(), img.width, img.height, 1, rows.data(), img.width) != 0;
}

// Asks for one grey channel whatever the file holds. On failure it returns false before touching
// out.
bool LoadPngAsInk(const std::string& path, InkImage& out) {
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 1);
    if (!data) return false;
    out.width = w;
    out.height = h;
    out.ink.assign(static_cast<size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.ink[static_cast<size_t>(h - 1 - y) * w + x] = static_cast<uint8_t>(255 - data[y * w + x]);
    stbi_image_free(data);
    return true;
}

// Counts groups of touching pixels at or above the threshold, diagonal contact included. Each
// unseen ink pixel starts a group and a flood fill marks the rest of it. An explicit stack avoids
// deep recursion on large blobs.
int CountInkComponents(const InkImage& img, int threshold) {
    std::vector<uint8_t> seen(img.ink.size(), 0);
    std::vector<int> stack;
    int count = 0;
    for (int start = 0; start < static_cast<int>(img.ink.size()); ++start) {
        if (seen[start] || img.ink[start] < threshold) continue;
        ++count;
        stack.push_back(start);
        seen[start] = 1;
        while (!stack.empty()) {
            const int p = stack.back();
            stack.pop_back();
            const int px = p % img.width, py = p / img.width;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = px + dx, ny = py + dy;
                    // Checked on the coordinates, not the index: x = -1 in row 1 would otherwise
                    // become the last pixel of row 0.
                    if (nx < 0 || ny < 0 || nx >= img.width || ny >= img.height) continue;
                    const int q = ny * img.width + nx;
                    if (!seen[q] && img.ink[q] >= threshold) {
                        // Marked when pushed and not when popped, so a pixel with several ink
                        // neighbours enters the stack once.
                        seen[q] = 1;
                        stack.push_back(q);
                    }
                }
        }
    }
    return count;
}

// Gives the columns holding ink as x0 up to but not including x1, so ink in column 7 alone gives 7
// and 8. Without ink they stay at the width and 0, and the result is false.
bool InkColumns(const InkImage& img, int& x0, int& x1, int threshold) {
    x0 = img.width;
    x1 = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (img.at(x, y) >= threshold) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x + 1);
            }
    return x1 > x0;
}

}  // namespace rl::test
