#pragma once
// What the GL renderer counts and how it is reported: the totals behind the --stats
// lines (draws, triangles, shadows, halos, the quality level as drawn, frame rate, start-up
// and memory), the clocks they are read from, and the pictures: a finished frame read
// back from the GPU and written as a PNG, by request (F12) or for --screenshot. Internal
// to the GL renderer.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/gl_api.h"
#include "platform/render/graphics.h"
#include "platform/render/quality_settings.h"

namespace rl {

// Totals for the --stats report, kept outside the renderer so the reporter never dangles.
struct RenderTotals {
    long frames = 0;
    long long drawCalls = 0, triangles = 0, shadowDrawCalls = 0, shadowTriangles = 0;
    int maxDrawCalls = 0, maxTriangles = 0;
    long shadowFrames = 0, glows = 0;  // frames that drew a shadow map; halos over all frames
    ShadowTechnique shadowDrawn = ShadowTechnique::None;
    int shadowResolution = 0;       // of the last map drawn
    std::string device;
    std::string level;              // the quality level of the last frame and its settings
    int samples = 0;                // multisamples actually used
    int sceneW = 0, sceneH = 0;     // size of the 3-D view in pixels
    // Wall and whole-process CPU time from the end of the first frame to the end of the last.
    double firstWall = -1.0, firstCpu = 0.0, lastWall = 0.0, lastCpu = 0.0;
    long timedFrames = 0;
    double firstFrameAfter = -1.0;  // seconds from process start to the end of the first frame

    // Adds a drawn frame's counts; `timed`: the frame was waited for, so its end is known.
    void Record(const RenderStats& frame, bool timed, bool first);
};
RenderTotals& Totals();

// The --stats lines of the renderer (once per process that draws).
void AddRenderStatsReporters();

double WallSeconds();
// Every thread of the process, the driver's rasteriser threads included.
double ProcessCpuSeconds();

// The frame in `fbo` (w x h) as RGBA8, top row first and opaque.
void ReadFramePixels(GLuint fbo, int w, int h, std::vector<uint8_t>& rgba);
// A picture asked for by key, into the data folder under the time's name.
void SaveRequestedScreenshot();

}  // namespace rl
