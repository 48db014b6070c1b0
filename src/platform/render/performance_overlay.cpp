/*
 * Keeps the last 240 frame times in a ring and draws them as a bar graph with four lines of
 * figures under it. Record stores one frame's numbers, overwriting the oldest once the ring is
 * full; Draw only reads that state and turns every bar, guide line and lit font pixel into a
 * tinted quad in the overlay list. Y grows upwards here, so the text lines sit at smaller y values
 * than the graph.
 */
#include "platform/render/performance_overlay.h"

#include <algorithm>
#include <cstdio>

#include "platform/render/overlay.h"
#include "platform/render/texture.h"

namespace rl {

namespace {

// 3 x 5 glyphs, top row first, one bit per pixel (4 = left column).
struct Glyph {
    char c;
    uint8_t rows[5];
};
constexpr Glyph kFont[] = {
    {'A', {2, 5, 7, 5, 5}}, {'C', {3, 4, 4, 4, 3}}, {'D', {6, 5, 5, 5, 6}}, {'E', {7, 4, 6, 4, 7}}, {'F', {7, 4, 6, 4, 4}},
    {'G', {3, 4, 5, 5, 3}}, {'H', {5, 5, 7, 5, 5}}, {'I', {7, 2, 2, 2, 7}}, {'K', {5, 6, 4, 6, 5}}, {'L', {4, 4, 4, 4, 7}},
    {'M', {5, 7, 7, 5, 5}}, {'N', {6, 5, 5, 5, 5}}, {'O', {2, 5, 5, 5, 2}}, {'P', {6, 5, 6, 4, 4}}, {'R', {6, 5, 6, 5, 5}},
    {'S', {3, 4, 2, 1, 6}}, {'T', {7, 2, 2, 2, 2}}, {'U', {5, 5, 5, 5, 7}}, {'W', {5, 5, 7, 7, 5}}, {'X', {5, 5, 2, 5, 5}},
    {'Y', {5, 5, 2, 2, 2}}, {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {6, 1, 2, 4, 7}}, {'3', {6, 1, 2, 1, 6}},
    {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 6, 1, 6}}, {'6', {3, 4, 7, 5, 7}}, {'7', {7, 1, 2, 2, 2}}, {'8', {7, 5, 7, 5, 7}},
    {'9', {7, 5, 7, 1, 6}}, {'.', {0, 0, 0, 0, 2}}, {':', {0, 2, 0, 2, 0}}, {'/', {1, 1, 2, 4, 4}}, {'-', {0, 0, 7, 0, 0}},
};

// Folds lower case to capitals, the only letters in the table; a character without a glyph, the
// space among them, gives null.
const Glyph* Find(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    for (const Glyph& g : kFont)
        if (g.c == c) return &g;
    return nullptr;
}

void Box(OverlayDrawList& list, float x, float y, float w, float h, const Color& c) {
    list.AddQuad(Texture2D::White(), Rect{x, y, w, h}, Rect{0, 0, 1, 1}, c);
}

}  // namespace

void PerformanceOverlay::Record(float frameMs, float simulationMs, float physicsMs, const RenderStats& stats) {
    // head_ is the next slot to write, so once the ring has wrapped it also marks the oldest
    // sample. The figures below keep no history, just the latest call's values.
    frameMs_[head_] = frameMs;
    head_ = (head_ + 1) % kFrames;
    count_ = std::min(count_ + 1, kFrames);
    simulationMs_ = simulationMs;
    physicsMs_ = physicsMs;
    stats_ = stats;
}

void PerformanceOverlay::DrawText(OverlayDrawList& list, const char* text, float x, float y, float pixel, const Color& color) {
    // A character is three columns plus a gap. The step sits in the loop header so that the
    // continue for an unknown character still advances and leaves a blank.
    for (const char* p = text; *p; ++p, x += 4.0f * pixel) {
        const Glyph* g = Find(*p);
        if (!g) continue;
        // Column 0 tests bit 4 and column 2 tests bit 1, so a row value of 5 lights the two outer
        // pixels.
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 3; ++col)
                if (g->rows[row] & (4 >> col)) Box(list, x + static_cast<float>(col) * pixel, y + static_cast<float>(4 - row) * pixel, pixel, pixel, color);
    }
}

void PerformanceOverlay::Draw(OverlayDrawList& list, int screenWidth, int screenHeight, const std::string& levelName,
                              float renderScale) const {
    if (count_ == 0 || screenWidth <= 0 || screenHeight <= 0) return;
    // One font pixel is 1/240 of the shorter side, but at least 2: a 1080 x 1920 screen gives 4.5
    // and a graph 540 wide.
    const float px = std::max(2.0f, static_cast<float>(std::min(screenWidth, screenHeight)) / 240.0f);
    const float graphW = static_cast<float>(kFrames) * px * 0.5f, graphH = 30.0f * px;
    const float x0 = 4.0f * px, y0 = static_cast<float>(screenHeight) - graphH - 60.0f * px;
    Box(list, x0 - px, y0 - 34.0f * px, graphW + 2.0f * px, graphH + 36.0f * px, Color(0.0f, 0.0f, 0.0f, 0.6f));

    // The graph: the full height is 50 ms; lines at 60 and 30 frames per second.
    const float full = 50.0f;
    float sum = 0.0f, worst = 0.0f;
    for (int i = 0; i < count_; ++i) {
        // Runs from oldest to newest; adding kFrames keeps the index from going negative. With a
        // full ring and head_ at 5 it starts at slot 5 and ends at slot 4.
        float ms = frameMs_[(head_ - count_ + i + kFrames) % kFrames];
        sum += ms;
        worst = std::max(worst, ms);
        float h = std::min(ms, full) / full * graphH;
        // The limits lie just above 16.7 and 33.3 ms, so frames that hold 60 or 30 per second
        // don't flicker into the next colour.
        Color c = ms <= 17.0f ? Color(0.3f, 0.9f, 0.3f, 0.9f) : ms <= 34.0f ? Color(0.95f, 0.8f, 0.2f, 0.9f) : Color(0.95f, 0.3f, 0.2f, 0.9f);
        // A part-filled ring is drawn against the right edge, where the newest bar always stands.
        Box(list, x0 + static_cast<float>(kFrames - count_ + i) * px * 0.5f, y0, px * 0.5f, std::max(h, 1.0f), c);
    }
    for (float line : {1000.0f / 60.0f, 1000.0f / 30.0f})
        Box(list, x0, y0 + line / full * graphH, graphW, std::max(1.0f, px * 0.34f), Color(1, 1, 1, 0.5f));

    const float mean = sum / static_cast<float>(count_);
    char text[96];
    const Color white(1, 1, 1, 1);
    std::snprintf(text, sizeof text, "FPS %.0f  FRAME %.1f MS  MAX %.1f", mean > 0.0f ? 1000.0f / mean : 0.0f, mean, worst);
    DrawText(list, text, x0, y0 - 8.0f * px, px, white);
    std::snprintf(text, sizeof text, "SIM %.1f MS  PHYS %.1f MS", simulationMs_, physicsMs_);
    DrawText(list, text, x0, y0 - 16.0f * px, px, white);
    std::snprintf(text, sizeof text, "DRAWS %d  TRIS %d", stats_.drawCalls, stats_.triangles);
    DrawText(list, text, x0, y0 - 24.0f * px, px, white);
    // A long level name is cut to fit the buffer, which snprintf still terminates.
    std::snprintf(text, sizeof text, "%s  SCALE %.2f", levelName.c_str(), static_cast<double>(renderScale));
    DrawText(list, text, x0, y0 - 32.0f * px, px, white);
}

}  // namespace rl
