#pragma once
// What game code and tests may ask of the graphics device without touching GL:
// frame read-back, screenshots and per-frame counts. With no device (a headless
// run) reads fail quietly and the counts stay zero.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rl {

class EngineModule;

struct RenderStats {
    int drawCalls = 0;        // every draw submitted this frame (shadows and overlay included)
    int triangles = 0;
    int shadowDrawCalls = 0;
    int shadowTriangles = 0;
    int visibleRenderers = 0; // renderers that passed culling, over all cameras
    int particles = 0;        // particles drawn
    int glows = 0;            // halos drawn around small emissive parts
};

class Graphics {
public:
    // True while a GL renderer exists.
    static bool available();
    static const RenderStats& lastFrameStats();
    // The last drawn frame as RGBA8, top row first. False without a device or a frame.
    static bool CaptureFrame(std::vector<uint8_t>& rgba, int& width, int& height);
    // Writes the last drawn frame as a PNG; false (with the reason logged, or given in
    // `error` for the caller to report) without a frame or when the file cannot be written.
    static bool SaveScreenshot(const std::string& path);
    static bool SaveScreenshot(const std::string& path, std::string& error);
    // Writes RGBA8 pixels (top row first) as a PNG.
    static bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height);
    static bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height,
                         std::string& error);
    // The GL renderer string, empty without a device.
    static std::string deviceName();
    // Blocks until the device has finished every frame submitted so far (benchmarks).
    static void WaitForGpu();
    // Compiles the programs of the active quality level (see quality_settings.h) now
    // instead of before the next frame; false with the reason when one does not compile.
    static bool PrepareQualityLevel(std::string& error);
};

// Creates the GL renderer in an offscreen window, adds it to the engine and takes
// it away again when it goes out of scope. Tests and benchmarks use this; it sets
// the screen size to the given one.
class ScopedGraphicsDevice {
public:
    explicit ScopedGraphicsDevice(int width = 540, int height = 960);
    ~ScopedGraphicsDevice();
    ScopedGraphicsDevice(const ScopedGraphicsDevice&) = delete;
    ScopedGraphicsDevice& operator=(const ScopedGraphicsDevice&) = delete;
    bool ok() const { return module_ != nullptr; }
    const std::string& error() const { return error_; }

private:
    std::unique_ptr<EngineModule> module_;
    std::string error_;
};

}  // namespace rl
