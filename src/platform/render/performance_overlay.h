#pragma once
// The developer's performance overlay (F3 in a window, --overlay on the command line):
// a graph of the last seconds of frame times and lines of figures (fps, frame, game
// and physics time, draw calls, triangles, the quality level and its render scale),
// drawn into the 2-D layer with a small built-in pixel font so it needs no assets.
#include <string>

#include "platform/core/color.h"
#include "platform/render/graphics.h"

namespace rl {

class OverlayDrawList;

class PerformanceOverlay {
public:
    static inline bool visible = false;

    // One frame: its whole time, the part before the renderer (input, physics, game code)
    // and of that the physics steps, all in milliseconds.
    void Record(float frameMs, float simulationMs, float physicsMs, const RenderStats& stats);
    // Adds the overlay to the 2-D layer of a screen of the given size.
    void Draw(OverlayDrawList& list, int screenWidth, int screenHeight, const std::string& levelName, float renderScale) const;

    // Draws text in the pixel font (capitals, digits, . : / - and space) from its bottom left.
    static void DrawText(OverlayDrawList& list, const char* text, float x, float y, float pixel, const Color& color);

private:
    static constexpr int kFrames = 240;
    float frameMs_[kFrames] = {};
    int head_ = 0, count_ = 0;
    float simulationMs_ = 0.0f, physicsMs_ = 0.0f;
    RenderStats stats_;
};

}  // namespace rl
