// The OpenGL ES 3 renderer over an SDL2 window (or an offscreen one): the engine module
// that draws each frame. Its parts live beside it:
//   gl_context     the window and context, pacing, presenting, the frame's end
//   gl_resources   meshes, textures, shader programs and their variants, uploads
//   draw_queue     what each camera draws and in which order (no GL in it)
//   gl_passes      the frame's targets and its passes: shadow, opaque, transparent and
//                  particles, halos, post, interface
//   render_stats   the --stats lines and the pictures (read-back, PNG, F12)
#include <SDL.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/app.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/device/backends.h"
#include "platform/device/sdl_events.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"
#include "platform/render/gl_context.h"
#include "platform/render/gl_passes.h"
#include "platform/render/gl_resources.h"
#include "platform/render/graphics.h"
#include "platform/render/overlay.h"
#include "platform/render/performance_overlay.h"
#include "platform/render/quality_settings.h"
#include "platform/render/render_stats.h"

namespace rl {

// Referenced from the render sources the game always uses, so this file (and the
// backend it registers) is linked into every program that draws.
extern const bool kGlRendererLinked;
// A namespace-scope const is private to its source file by default; the extern declaration just
// above gives this one external linkage, so that camera.cpp can refer to it.
const bool kGlRendererLinked = true;

namespace {

class GlRenderer;
// The renderer that the static release callbacks and the Graphics functions reach. Init sets it as
// its last step and Destroy clears it, so null means there is no usable device.
GlRenderer* g_active = nullptr;
// The counts of the last finished frame. Render counts into its own stats_ and copies them here at
// the end, so a reader never sees a half-counted frame.
RenderStats g_lastStats;

class GlRenderer final : public EngineModule {
public:
    GlRenderer() = default;
    ~GlRenderer() override { Destroy(); }
    const char* ModuleName() const override { return "renderer"; }

    bool Init(const AppOptions& options, bool hidden, std::string& error);
    void Render() override;
    void Shutdown() override { shutDown_ = true; }

    bool Capture(std::vector<uint8_t>& rgba, int& w, int& h);
    // Compiles the active quality level's programs now if it changed; false with the
    // reason when one of them does not compile.
    bool PrepareLevel(std::string& error);
    const std::string& device() const { return context_.device(); }

private:
    void Destroy();
    void OnEvent(const SDL_Event& ev);

    GlContext context_;
    GlResources resources_;
    GlPasses passes_{context_, resources_};
    bool shutDown_ = false;
    bool screenshotRequested_ = false;
    PerformanceOverlay perfOverlay_;
    double lastRenderStart_ = -1.0, lastRenderEnd_ = -1.0, lastPhysicsMs_ = 0.0;  // --stats: a frame's time includes the rasteriser's work
    long framesDrawn_ = 0;
    std::vector<Camera*> cameras_;
};

bool GlRenderer::Init(const AppOptions& options, bool hidden, std::string& error) {
    if (!context_.Open(options, hidden, error)) return false;
    PerformanceOverlay::visible = options.overlay;
    Totals().device = context_.device();
    if (!resources_.Create(error)) return false;
    passes_.Create();
    resources_.CreateWhiteTexture();
    SdlEvents::AddListener(this, [this](const SDL_Event& ev) { OnEvent(ev); });
    g_active = this;
    if (GLenum e = glGetError(); e != GL_NO_ERROR) Log::Warning("Renderer start-up left GL error " + std::to_string(e));
    return true;
}

bool GlRenderer::PrepareLevel(std::string& error) {
    if (resources_.levelIsCurrent()) return resources_.PrepareLevel(error);  // only says whether it failed
    context_.MakeCurrent();
    const bool ok = resources_.PrepareLevel(error);
    Totals().level = resources_.level().name;
    return ok;
}

void GlRenderer::OnEvent(const SDL_Event& ev) {
    if (context_.OnEvent(ev)) return;
    if (ev.type == SDL_KEYDOWN && !ev.key.repeat) {
        if (ev.key.keysym.sym == SDLK_F12) screenshotRequested_ = true;
        else if (ev.key.keysym.sym == SDLK_F3) PerformanceOverlay::visible = !PerformanceOverlay::visible;
    }
}

void GlRenderer::Destroy() {
    if (!context_.wasOpened()) return;
    SdlEvents::RemoveListener(this);
    if (context_.isOpen()) {
        context_.MakeCurrent();
        resources_.Destroy();
        passes_.Destroy();
    }
    context_.Close();
    if (g_active == this) g_active = nullptr;
}

void GlRenderer::Render() {
    if (!context_.isOpen()) return;
    const double startedAt = WallSeconds();
    if (PerformanceOverlay::visible && lastRenderStart_ >= 0.0) {
        // The last frame as a whole, and the part of this one before drawing began.
        double physics = 0.0;
        if (PhysicsWorld* pw = PhysicsWorld::Current()) physics = pw->stats().totalStepMs;
        perfOverlay_.Record(static_cast<float>((startedAt - lastRenderStart_) * 1000.0),
                            static_cast<float>((startedAt - lastRenderEnd_) * 1000.0), static_cast<float>(physics - lastPhysicsMs_),
                            g_lastStats);
        lastPhysicsMs_ = physics;
    }
    lastRenderStart_ = startedAt;
    context_.MakeCurrent();
    passes_.stats() = RenderStats{};
    std::string levelError;
    PrepareLevel(levelError);  // a failure is logged once; meshes without a program are skipped
    const int w = std::max(1, Screen::width()), h = std::max(1, Screen::height());
    passes_.EnsureTargets(w, h);

    passes_.BeginScene();
    const GLuint sceneFbo = passes_.SceneFbo();
    cameras_.assign(Camera::allCameras().begin(), Camera::allCameras().end());
    std::sort(cameras_.begin(), cameras_.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    for (Camera* cam : cameras_) {
        if (!cam->isActiveAndEnabled()) continue;
        passes_.DrawCamera(cam);
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    }

    passes_.Post(w, h);
    if (PerformanceOverlay::visible)
        perfOverlay_.Draw(OverlayDrawList::Current(), w, h, resources_.level().name, passes_.sceneScale());
    passes_.DrawOverlay();
    OverlayDrawList::Current().Clear();

    // A picture asked for by key is taken before the swap, while the frame is still there.
    if (screenshotRequested_) {
        screenshotRequested_ = false;
        SaveRequestedScreenshot();
    }
    context_.Present(passes_.FinalFbo(), w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, passes_.FinalFbo());
    context_.EndFrame();
    ++framesDrawn_;
    g_lastStats = passes_.stats();
    Totals().Record(g_lastStats, context_.waitsForFrames(), framesDrawn_ == 1);
    lastRenderEnd_ = WallSeconds();
}

bool GlRenderer::Capture(std::vector<uint8_t>& rgba, int& w, int& h) {
    if (!context_.isOpen() || !passes_.hasTargets() || framesDrawn_ == 0) return false;
    context_.MakeCurrent();
    w = passes_.width();
    h = passes_.height();
    ReadFramePixels(passes_.FinalFbo(), w, h, rgba);
    return true;
}

std::unique_ptr<EngineModule> CreateRenderer(const AppOptions& options, std::string& error) {
    if (options.headless) return nullptr;  // nothing draws; game code sees the same components
    auto r = std::make_unique<GlRenderer>();
    if (!r->Init(options, false, error)) return nullptr;
    if (options.stats) AddRenderStatsReporters();
    return r;
}

}  // namespace

RL_REGISTER_BACKEND(90, "renderer", CreateRenderer);

// ---- public face ----

bool Graphics::available() { return g_active != nullptr; }
const RenderStats& Graphics::lastFrameStats() { return g_lastStats; }
std::string Graphics::deviceName() { return g_active ? g_active->device() : std::string(); }
void Graphics::WaitForGpu() {
    if (g_active) glFinish();
}
bool Graphics::PrepareQualityLevel(std::string& error) {
    if (!g_active) {
        error = "no graphics device";
        return false;
    }
    return g_active->PrepareLevel(error);
}

bool Graphics::CaptureFrame(std::vector<uint8_t>& rgba, int& width, int& height) {
    return g_active && g_active->Capture(rgba, width, height);
}

ScopedGraphicsDevice::ScopedGraphicsDevice(int width, int height) {
    // Tests and benchmarks never open a visible window.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    AppOptions options;
    options.width = width;
    options.height = height;
    auto r = std::make_unique<GlRenderer>();
    if (!r->Init(options, true, error_)) {
        Log::Error("Offscreen renderer failed: " + error_);
        return;
    }
    // Init raises very small sizes to 16 and takes its size from the window; this sets the screen
    // to exactly what was asked for.
    Screen::SetSize(width, height);
    // The engine is given a bare pointer, and module_ keeps the ownership. After a failed start
    // module_ stays empty, which the destructor checks.
    Engine::AddModule(r.get());
    module_ = std::move(r);
}

ScopedGraphicsDevice::~ScopedGraphicsDevice() {
    if (!module_) return;
    // Taken off the engine's list before it is destroyed, so the engine is not left with a pointer
    // to a renderer that is gone.
    Engine::RemoveModule(module_.get());
    module_.reset();
}

}  // namespace rl
