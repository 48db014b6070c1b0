/*
 * Adds up per-frame draw counts and clock readings in one process-wide total, prints them as
 * report lines, and saves drawn frames as PNG pictures. Record feeds the totals; the reporters
 * read them only when they run, so they can be registered before the first frame. A screenshot
 * goes from the captured pixels through WritePng, where the overloads without an error argument
 * log the failure instead of returning its text.
 */
#include "platform/render/render_stats.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <unistd.h>

// The one definition of the PNG writer in the program (tests use it too).
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "platform/core/app.h"
#include "platform/core/log.h"
#include "platform/storage/files.h"

namespace rl {

namespace {

RenderTotals g_totals;

// Seconds since the process started (the kernel counts in clock ticks, 10 ms here).
double SecondsSinceProcessStart() {
    // Returns -1 when the file can't be opened or has no closing parenthesis.
    FILE* f = std::fopen("/proc/self/stat", "r");
    if (!f) return -1.0;
    char buf[1024];
    size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = '\0';
    // The name in parentheses may hold spaces; the fields after it are plain numbers.
    const char* p = std::strrchr(buf, ')');
    if (!p) return -1.0;
    unsigned long long start = 0;
    int field = 2;
    // The name is field 2 and each space after it opens the next field, so the first space leads
    // to field 3. Field 22 is the start time in ticks since boot; the loop ends once it is read.
    for (const char* q = p + 1; *q && field < 22; ++q)
        if (*q == ' ' && ++field == 22) start = std::strtoull(q + 1, nullptr, 10);
    timespec t{};
    // The start time counts from boot with suspended time included, so the clock compared with it
    // must do the same. At 100 ticks per second, a start of 12345 means 123.45 s after boot.
    clock_gettime(CLOCK_BOOTTIME, &t);
    const double now = static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    return now - static_cast<double>(start) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The most memory the process has had resident, in megabytes (0 if unknown).
double PeakResidentMb() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0.0;
    char line[256];
    double mb = 0.0;
    // The kernel gives this figure in kB, so 204800 becomes 200 MB. strtod skips the padding
    // before the number and stops at the unit.
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) mb = std::strtod(line + 6, nullptr) / 1024.0;
    std::fclose(f);
    return mb;
}

}  // namespace

RenderTotals& Totals() { return g_totals; }

// A monotonic clock doesn't jump when the system time is set. Its zero point is arbitrary, so only
// differences between two readings mean anything.
double WallSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Sums the CPU time of all threads, so over an interval it can exceed the wall time.
double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Counts are added for every frame, but the clocks are read only for timed ones.
void RenderTotals::Record(const RenderStats& s, bool timed, bool first) {
    if (first && timed) firstFrameAfter = SecondsSinceProcessStart();
    ++frames;
    drawCalls += s.drawCalls;
    triangles += s.triangles;
    shadowDrawCalls += s.shadowDrawCalls;
    shadowTriangles += s.shadowTriangles;
    // Counts frames that drew at least one shadow caster; the quality line turns this into a share
    // of all frames.
    if (s.shadowDrawCalls > 0) ++shadowFrames;
    glows += s.glows;
    maxDrawCalls = std::max(maxDrawCalls, s.drawCalls);
    maxTriangles = std::max(maxTriangles, s.triangles);
    if (timed) {
        double wall = WallSeconds(), cpu = ProcessCpuSeconds();
        // A negative firstWall means no baseline yet. The first timed frame only sets it, so
        // timedFrames counts intervals: readings at 10.00, 10.02 and 10.04 s give 2 intervals of
        // 20 ms, or 50 fps.
        if (firstWall < 0.0) {
            firstWall = wall;
            firstCpu = cpu;
        } else {
            lastWall = wall;
            lastCpu = cpu;
            ++timedFrames;
        }
    }
}

void AddRenderStatsReporters() {
    Application::AddStatsReporter([] {
        char line[256];
        // With no frames recorded the sums are divided by 1, so the means print as 0.
        double n = g_totals.frames > 0 ? static_cast<double>(g_totals.frames) : 1.0;
        std::snprintf(line, sizeof line,
                      "renderer: draw calls per frame mean %.1f max %d, triangles per frame mean %.0f max %d, of them for "
                      "shadows %.1f draws and %.0f triangles (%s)",
                      static_cast<double>(g_totals.drawCalls) / n, g_totals.maxDrawCalls,
                      static_cast<double>(g_totals.triangles) / n, g_totals.maxTriangles,
                      static_cast<double>(g_totals.shadowDrawCalls) / n, static_cast<double>(g_totals.shadowTriangles) / n,
                      g_totals.device.c_str());
        return std::string(line);
    });
    Application::AddStatsReporter([] {
        // Clamped again so that the report shows values within the supported ranges.
        QualityLevel l = QualitySettings::Clamped(QualitySettings::current());
        // The shadows as drawn, not as the level allows: a sun without shadows draws no map.
        const std::string shadows =
            ShadowsDrawnSummary(l, g_totals.shadowDrawn, g_totals.shadowResolution, g_totals.shadowFrames, g_totals.frames);
        char glow[64];
        if (l.glow)
            std::snprintf(glow, sizeof glow, "halos on small lights, %.1f a frame",
                          static_cast<double>(g_totals.glows) / static_cast<double>(std::max(1L, g_totals.frames)));
        else
            std::snprintf(glow, sizeof glow, "no halos");
        char line[480];
        std::snprintf(line, sizeof line,
                      "quality level: %s (MSAA %d%s, %s, sun per %s, %d per-pixel lights, %s, %s textures, %s, 3-D view %dx%d at render scale %.2f)",
                      l.name.c_str(), l.antiAliasing,
                      l.antiAliasing != g_totals.samples ? " (none: software rasteriser)" : "", shadows.c_str(),
                      l.perPixelSun ? "pixel" : "vertex", l.pixelLightCount,
                      l.specular ? "highlights" : "no highlights", TextureFilterName(l.textureFilter), glow, g_totals.sceneW,
                      g_totals.sceneH, static_cast<double>(l.renderScale));
        return std::string(line);
    });
    Application::AddStatsReporter([] {
        char line[256];
        // A single timed frame sets only the baseline, leaving no interval to divide by.
        if (g_totals.timedFrames <= 0) return std::string("frame rate: too few frames to time");
        double n = static_cast<double>(g_totals.timedFrames);
        double wall = g_totals.lastWall - g_totals.firstWall, cpu = g_totals.lastCpu - g_totals.firstCpu;
        std::snprintf(line, sizeof line,
                      "frame rate: %.1f fps, %.2f wall ms and %.2f process CPU ms per frame (after the first frame, "
                      "each frame waited for)",
                      wall > 0.0 ? n / wall : 0.0, wall * 1000.0 / n, cpu * 1000.0 / n);
        return std::string(line);
    });
    Application::AddStatsReporter([] {
        char line[200];
        std::snprintf(line, sizeof line, "start-up and memory: first frame drawn %.0f ms after the process started, %.0f MB resident at most",
                      g_totals.firstFrameAfter * 1000.0, PeakResidentMb());
        return std::string(line);
    });
}

// Replaces the contents of rgba with w * h * 4 bytes, top row first. The read framebuffer binding
// and the pack alignment stay changed afterwards.
void ReadFramePixels(GLuint fbo, int w, int h, std::vector<uint8_t>& rgba) {
    rgba.resize(static_cast<size_t>(w) * h * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);  // the window's back buffer when drawn straight there
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL rows run bottom to top; images run top to bottom. Blending leaves alpha
    // below one where transparent things were drawn; the picture itself is opaque.
    const size_t row = static_cast<size_t>(w) * 4;
    // Swaps each row with its mirror and stops at the middle: with h = 5, rows 0 and 4 then 1 and
    // 3 trade places, and row 2 stays.
    for (int y = 0; y < h / 2; ++y)
        std::swap_ranges(rgba.begin() + static_cast<std::ptrdiff_t>(y * row), rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                         rgba.begin() + static_cast<std::ptrdiff_t>((h - 1 - y) * row));
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
}

// The file is named after the local time to the second. A failure is already logged by
// SaveScreenshot, so only success is reported here.
void SaveRequestedScreenshot() {
    char name[64];
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    std::strftime(name, sizeof name, "screenshot-%Y%m%d-%H%M%S.png", &tm);
    std::string path = Files::InData(name);
    if (Graphics::SaveScreenshot(path)) Log::Info("Screenshot written to " + path);
}

bool Graphics::WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height,
                        std::string& error) {
    // The width is widened before multiplying, so the byte count isn't computed in int. A buffer
    // larger than needed is accepted and its tail ignored.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) {
        error = "Cannot write " + path + ": no pixels";
        return false;
    }
    // Cleared first so that an error left by an earlier call isn't blamed on this write; if it is
    // still 0 after a failure, the message carries no reason.
    errno = 0;
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        error = "Cannot write the picture " + path + (errno ? std::string(": ") + std::strerror(errno) : std::string());
        return false;
    }
    return true;
}

bool Graphics::WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height) {
    std::string error;
    if (WritePng(path, rgba, width, height, error)) return true;
    Log::Error(error);
    return false;
}

// The error text is set only on failure, either here when no frame could be captured or by
// WritePng.
bool Graphics::SaveScreenshot(const std::string& path, std::string& error) {
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    if (!CaptureFrame(pixels, w, h)) {
        error = "No frame was drawn, so no picture was written to " + path;
        return false;
    }
    return WritePng(path, pixels, w, h, error);
}

bool Graphics::SaveScreenshot(const std::string& path) {
    std::string error;
    if (SaveScreenshot(path, error)) return true;
    Log::Error(error);
    return false;
}

}  // namespace rl
