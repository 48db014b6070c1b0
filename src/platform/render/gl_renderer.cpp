// The OpenGL ES 3 renderer over an SDL2 window (or an offscreen one): shadow map
// for the sun, every camera's view, particles, then the 2-D overlay on top.
#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>

#include "platform/device/web_page.h"
#else
#include <epoxy/gl.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

#include <unistd.h>

// The one definition of the PNG writer in the program (tests use it too).
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "platform/core/app.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/device/backends.h"
#include "platform/device/sdl_events.h"
#include "platform/render/camera.h"
#include "platform/render/frame_pacer.h"
#include "platform/render/geometry_utility.h"
#include "platform/render/gl_shaders.h"
#include "platform/render/graphics.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/overlay.h"
#include "platform/render/particle_system_renderer.h"
#include "platform/render/performance_overlay.h"
#include "platform/physics/physics_world.h"
#include "platform/render/quality_settings.h"
#include "platform/render/render_settings.h"
#include "platform/render/texture.h"
#include "platform/storage/files.h"

// WebGL 2 is OpenGL ES 3.0 with a few rules of its own: no texture swizzle, no waiting on
// fences, no enabled vertex attribute without a buffer.
#ifdef __EMSCRIPTEN__
constexpr bool kWebGl = true;
#else
constexpr bool kWebGl = false;
#endif

namespace {
// Coverage textures (one byte a pixel) read as white with the value in alpha. Elsewhere the
// texture's swizzle does that; WebGL has none, so there they go up as luminance-alpha pairs.
struct CoverageUpload {
    GLenum internalFormat, format;
    const void* pixels;
};
CoverageUpload Coverage(const uint8_t* src, int w, int h, int rowLength, std::vector<uint8_t>& scratch) {
    if (!kWebGl) return {GL_R8, GL_RED, src};
    scratch.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 2);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            scratch[(static_cast<size_t>(y) * w + x) * 2] = 255;
            scratch[(static_cast<size_t>(y) * w + x) * 2 + 1] = src[static_cast<size_t>(y) * rowLength + x];
        }
    return {GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, scratch.data()};
}
}  // namespace

namespace rl {

// Referenced from the render sources the game always uses, so this file (and the
// backend it registers) is linked into every program that draws.
extern const bool kGlRendererLinked;
const bool kGlRendererLinked = true;

namespace {

class GlRenderer;
GlRenderer* g_active = nullptr;
RenderStats g_lastStats;

// Totals for the --stats report, kept outside the module so the reporter never dangles.
struct StatTotals {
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
} g_totals;

double WallSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Seconds since the process started (the kernel counts in clock ticks, 10 ms here).
double SecondsSinceProcessStart() {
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
    for (const char* q = p + 1; *q && field < 22; ++q)
        if (*q == ' ' && ++field == 22) start = std::strtoull(q + 1, nullptr, 10);
    timespec t{};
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
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) mb = std::strtod(line + 6, nullptr) / 1024.0;
    std::fclose(f);
    return mb;
}

// Every thread of the process, the driver's rasteriser threads included.
double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct GpuVertex {
    float px, py, pz;
    float nx, ny, nz;
    float u, v;
    uint8_t r, g, b, a;
};
static_assert(sizeof(GpuVertex) == 36);

struct ParticleVertex {
    float x, y, z;
    float u, v;
    uint8_t r, g, b, a;
};
static_assert(sizeof(ParticleVertex) == 24);

struct InstanceData {
    float model[16];
    float color[4];
    float params[4];  // alpha, flash, receives shadows, unused
};
static_assert(sizeof(InstanceData) == 96);

struct FrameBlock {
    float viewProj[16];
    float view[16];
    float shadowMatrix[16];
    float cameraPos[4];
    float sunDir[4];
    float sunColor[4];
    float ambient[4];
    float fogColor[4];
    float fogParams[4];
    float shadowParams[4];
    float shadowExtra[4];
    float pointPos[4][4];
    float pointColor[4][4];
};

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    uint64_t version = 0, topology = 0;
    size_t vertexCapacity = 0, indexCapacity = 0;
    int indexCount = 0;
    bool uploaded = false;
    bool reportedBad = false;
    Mesh* owner = nullptr;
    int slot = -1;
};

struct GpuTexture {
    GLuint tex = 0;
    uint64_t version = 0;
    int width = 0, height = 0;
    WrapMode wrap = WrapMode::Clamp;
    TextureFilter applied = TextureFilter::Trilinear;
    bool paramsSet = false;
    Texture2D* owner = nullptr;
    int slot = -1;
};

enum class ItemKind : uint8_t { Mesh, Particles };

struct DrawItem {
    Renderer* renderer;
    Mesh* mesh;
    Material* material;
    float depth;
    int queue;
    int sortingOrder;
    ItemKind kind;
    bool instanceable;
    uint32_t firstInstance;  // filled when instances are laid out
};

// A halo around a small emissive part, drawn as a soft additive disc facing the camera.
struct Glow {
    Vector3 center;
    float radius;
    Color color;
};

// Parts whose light is at least this bright get a halo, and only those no larger than
// this across: a lamp or a tail-light glows, a lit wall does not.
constexpr float kGlowMinEmission = 0.12f;
constexpr float kGlowMaxSize = 1.6f;

bool GlowFor(const Bounds& b, const Color& emission, Glow& out) {
    const float peak = std::max({emission.r, emission.g, emission.b});
    const float size = 2.0f * std::max({b.extents.x, b.extents.y, b.extents.z});
    if (!(peak >= kGlowMinEmission) || !(size <= kGlowMaxSize)) return false;
    // About three times the part across; at its middle a halo is about half as bright as
    // its light, fading to nothing at the rim.
    out.center = b.center;
    out.radius = std::min(1.5f * size + 0.12f, 2.0f);
    const float k = 0.6f / std::max(1.0f, peak);
    out.color = Color(emission.r * k, emission.g * k, emission.b * k, 1.0f);
    return true;
}

struct DrawGroup {
    uint32_t first, count;  // range of items
    float nearest;
    int queue;
};

void ToFloats(const Matrix4& m, float out[16]) { std::memcpy(out, &m[0][0], sizeof(float) * 16); }
void ToFloats(const Vector4& v, float out[4]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
    out[3] = v.w;
}
uint8_t Byte(float v) { return static_cast<uint8_t>(Mathf::Clamp01(v) * 255.0f + 0.5f); }

// One mipmap level from the one above it: each texel the mean of the two-by-two block
// it covers (a block clipped at an odd edge repeats its last row or column).
void HalveImage(const std::vector<uint8_t>& src, int w, int h, int channels, std::vector<uint8_t>& out, int& ow, int& oh) {
    ow = std::max(1, w / 2);
    oh = std::max(1, h / 2);
    out.resize(static_cast<size_t>(ow) * oh * channels);
    for (int y = 0; y < oh; ++y) {
        const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
        for (int x = 0; x < ow; ++x) {
            const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
            for (int c = 0; c < channels; ++c) {
                auto at = [&](int xx, int yy) { return static_cast<int>(src[(static_cast<size_t>(yy) * w + xx) * channels + c]); };
                const int sum = at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1);
                out[(static_cast<size_t>(y) * ow + x) * channels + c] = static_cast<uint8_t>((sum + 2) / 4);
            }
        }
    }
}

GLuint Compile(GLenum type, const char* defines, const char* body, bool withFrame, std::string& err) {
    const char* parts[4] = {glsl::kHeader, defines, withFrame ? glsl::kFrameBlock : "", body};
    GLuint s = glCreateShader(type);
    glShaderSource(s, 4, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        err = std::string("shader compile failed: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint Link(const char* defines, const char* vs, const char* fs, bool withFrame, std::string& err) {
    GLuint v = Compile(GL_VERTEX_SHADER, defines, vs, withFrame, err);
    if (!v) return 0;
    GLuint f = Compile(GL_FRAGMENT_SHADER, defines, fs, withFrame, err);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        err = std::string("shader link failed: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    if (withFrame) {
        GLuint idx = glGetUniformBlockIndex(p, "Frame");
        if (idx != GL_INVALID_INDEX) glUniformBlockBinding(p, idx, 0);
    }
    return p;
}

struct MeshProgram {
    GLuint id = 0;
    GLint mainTexST = -1, emission = -1, material = -1, mainTex = -1, shadowMap = -1;
    void Locate() {
        mainTexST = glGetUniformLocation(id, "uMainTexST");
        emission = glGetUniformLocation(id, "uEmission");
        material = glGetUniformLocation(id, "uMaterial");
        mainTex = glGetUniformLocation(id, "uMainTex");
        shadowMap = glGetUniformLocation(id, "uShadowMap");
        glUseProgram(id);
        glUniform1i(mainTex, 0);
        glUniform1i(shadowMap, 1);
    }
};

// The defines of one mesh program variant.
std::string MeshDefines(ShaderKind kind, ShadowTechnique shadows, int pixelLights, bool specular, bool pixelSun) {
    std::string d;
    if (kind == ShaderKind::Shield) d += "#define SHIELD\n";
    else if (kind == ShaderKind::Lit) d += "#define LIT\n";
    if (kind == ShaderKind::Lit && shadows == ShadowTechnique::SingleTap) d += "#define SHADOWS_SINGLE\n";
    if (kind == ShaderKind::Lit && shadows == ShadowTechnique::Soft) d += "#define SHADOWS_SOFT\n";
    if (kind == ShaderKind::Lit && specular && pixelSun) d += "#define SPECULAR\n";
    if (kind == ShaderKind::Lit && !pixelSun) d += "#define VERTEX_SUN\n";
    d += "#define PIXEL_LIGHTS " + std::to_string(kind == ShaderKind::Lit ? pixelLights : 4) + "\n";
    return d;
}

class GlRenderer final : public EngineModule {
public:
    GlRenderer() = default;
    ~GlRenderer() override { Destroy(); }
    const char* ModuleName() const override { return "renderer"; }

    bool Init(const AppOptions& options, bool hidden, std::string& error);
    void Render() override;
    void Shutdown() override;

    bool Capture(std::vector<uint8_t>& rgba, int& w, int& h);
    bool hasFrame() const { return framesDrawn_ > 0; }
    // Compiles the active quality level's programs now if it changed; false with the
    // reason when one of them does not compile.
    bool PrepareLevel(std::string& error);
    std::string device;

    static void ReleaseMesh(void* p);
    static void ReleaseTexture(void* p);

private:
    void Destroy();
    bool CreatePrograms(std::string& error);
    bool BuildMeshProgram(MeshProgram& prog, ShaderKind kind, ShadowTechnique shadows, std::string& error);
    void DeleteMeshPrograms();
    void Pace();
    void EnsureTargets(int w, int h);
    void DeleteTargets();
    GLuint SceneFbo() const;
    GLuint FinalFbo() const { return direct_ ? 0 : resolveFbo_; }  // where the interface is drawn
    void OnEvent(const SDL_Event& ev);
    void SaveRequestedScreenshot();

    GpuMesh* Upload(Mesh* mesh);
    // A mesh's texture is filtered no more than the level allows; the interface's always is.
    GLuint Upload(const Texture2D* tex, bool meshTexture = false);

    void RenderCamera(Camera* cam);
    void CollectItems(Camera* cam, const Plane planes[6], const Vector3& camPos, const Vector3& camFwd);
    void BuildShadow(Camera* cam, Light* sun);
    void DrawShadowPass();
    void FillFrameBlock(Camera* cam, const Matrix4& view, const Matrix4& viewProj, Light* sun);
    void DrawMeshRange(const DrawItem* items, uint32_t count, bool transparent);
    void DrawParticles(const DrawItem& item, Camera* cam, const Matrix4& view);
    void DrawGlows(const Matrix4& view);
    void DrawParticleQuads(size_t first, uint32_t quads);
    void EnsureQuadIndices(uint32_t quads);
    void BindInstanceAttribs(uint32_t firstInstance, bool full);
    void ApplyBlend(ShaderKind kind);
    void DrawOverlay();
    void CountDraw(int triangles) {
        ++stats_.drawCalls;
        stats_.triangles += triangles;
    }

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool videoInit_ = false;
    bool present_ = true;
    bool direct_ = false;  // the window's buffer is the frame's final target (no copy to it)
    bool shutDown_ = false;
    bool screenshotRequested_ = false;
    bool waitForFrames_ = false;
    bool softwareRasteriser_ = false;
    static constexpr int flushTriangles_ = 1500;  // about a tenth of a frame
    bool vsync_ = false;
    int refreshRate_ = 0;
    FramePacer pacer_;
    GLsync inFlight_ = nullptr;  // the last frame's fence, when frames are not waited for one by one
    PerformanceOverlay perfOverlay_;
    double lastRenderStart_ = -1.0, lastRenderEnd_ = -1.0, lastPhysicsMs_ = 0.0;  // --stats: a frame's time includes the rasteriser's work
    bool pace_ = false;           // real-time play in a window: frames no faster than the target
    long framesDrawn_ = 0;

    // Mesh programs of the active level: lit ones by shadow technique, compiled on demand.
    QualityLevel level_;
    uint64_t levelVersion_ = 0;
    bool levelFailed_ = false;
    MeshProgram litPrograms_[3], unlitProgram_, shieldProgram_;
    ShadowTechnique frameShadows_ = ShadowTechnique::None;
    GLuint shadowProgram_ = 0, particleProgram_ = 0, overlayProgram_ = 0, upscaleProgram_ = 0;
    GLint shadowLightVP_ = -1, particleTint_ = -1, particleMaterial_ = -1, overlayScreen_ = -1;

    int targetW_ = 0, targetH_ = 0, samples_ = 0;
    bool targetsMade_ = false;
    int sceneW_ = 0, sceneH_ = 0;  // the 3-D view, below the screen's size when the level scales it
    float sceneScale_ = 1.0f;
    GLuint msFbo_ = 0, msColor_ = 0, msDepth_ = 0;
    GLuint scaledFbo_ = 0, scaledColor_ = 0, scaledDepth_ = 0;
    GLuint resolveFbo_ = 0, resolveColor_ = 0, resolveDepth_ = 0;
    GLuint shadowFbo_ = 0, shadowTex_ = 0;
    int shadowSize_ = 0;
    GLint shadowFilter_ = 0;  // the map's filter: the nearest texel for hard shadows, four blended for soft

    GLuint frameUbo_ = 0, instanceVbo_ = 0;
    GLuint particleVao_ = 0, particleVbo_ = 0, quadIbo_ = 0;
    uint32_t quadCapacity_ = 0;
    GLuint overlayVao_ = 0, overlayVbo_ = 0, overlayIbo_ = 0, upscaleVao_ = 0;
    GLuint whiteTex_ = 0;

    std::vector<GpuMesh*> meshes_;
    std::vector<GpuTexture*> textures_;
    std::vector<GpuVertex> vertexScratch_;
    std::vector<uint8_t> mipScratch_[2];  // two mipmap levels at a time while a texture's chain is made
    std::vector<uint32_t> indexScratch_;
    std::vector<uint32_t> quadScratch_;

    std::vector<DrawItem> opaque_, transparent_, casters_;
    std::vector<DrawGroup> groups_;
    std::vector<Glow> glows_;
    std::vector<InstanceData> instances_;
    std::vector<ParticleVertex> particleVerts_;
    std::vector<uint8_t> coverageScratch_;
    std::vector<uint32_t> particleFirst_;
    std::vector<Camera*> cameras_;
    FrameBlock frame_{};
    Matrix4 lightViewProj_{1.0f};
    bool shadowsOn_ = false;
    RenderStats stats_;
};

// ---- set-up ----

bool GlRenderer::Init(const AppOptions& options, bool hidden, std::string& error) {
    const char* noDisplay = "no display found; run with --headless to play without a window";
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    bool askedOffscreen = asked && std::strcmp(asked, "offscreen") == 0;
#if defined(__linux__) && !defined(__ANDROID__)
    // Without a display server SDL would probe, print noise and fall back to an invisible window.
    if (!hidden && (!asked || !*asked) && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        error = noDisplay;
        return false;
    }
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display available (") + SDL_GetError() + "); run with --headless to play without a window";
        return false;
    }
    videoInit_ = true;
    // The GL driver stays loaded for the life of the process: unloading it between
    // renderers (tests make many) drops what it still holds and reads as leaks.
    static bool driverPinned = false;
    if (!driverPinned && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        driverPinned = true;
        SDL_GL_LoadLibrary(nullptr);
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    bool offscreen = driver && std::strcmp(driver, "offscreen") == 0;
    if (offscreen && !askedOffscreen && !hidden) {
        error = noDisplay;
        return false;
    }
    present_ = !offscreen;
    // In a window the frame is drawn straight into the window's own buffer (with a depth
    // buffer of its own when the 3-D view is drawn there too): a copy of the whole screen
    // less each frame. A picture asked for at exit needs a frame that outlives the swap.
    direct_ = present_ && options.screenshot.empty();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, direct_ ? 24 : 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    int w = std::max(16, options.width), h = std::max(16, options.height);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (hidden || offscreen) flags |= SDL_WINDOW_HIDDEN;
    window_ = SDL_CreateWindow("Roadloom", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window_) {
        error = std::string("cannot open a window (") + SDL_GetError() + "); run with --headless to play without a window";
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error = std::string("cannot create an OpenGL ES 3 context (") + SDL_GetError() + ")";
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
#ifndef __EMSCRIPTEN__  // a page only ever gets WebGL 2, which is OpenGL ES 3.0
    if (epoxy_is_desktop_gl() || epoxy_gl_version() < 30) {
        error = "the graphics driver offers no OpenGL ES 3.0";
        return false;
    }
#endif
    int depthBits = 0;
    if (direct_ && (SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depthBits) != 0 || depthBits < 16)) direct_ = false;
    if (present_) {
        // vsync; offscreen there is nothing to wait for
        vsync_ = SDL_GL_SetSwapInterval(1) == 0;
        SDL_DisplayMode mode{};
        if (SDL_GetCurrentDisplayMode(0, &mode) == 0) refreshRate_ = mode.refresh_rate;
    }
    waitForFrames_ = options.stats;
    PerformanceOverlay::visible = options.overlay;
    pace_ = present_ && options.fixedDt <= 0.0f;
#ifdef __EMSCRIPTEN__
    // The browser paces the frames itself (animation frames), and WebGL masks the device's
    // name behind its own renderer string unless asked through its extension.
    pace_ = false;
    device = WebPage::RendererName();
#else
    device = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
#endif
    g_totals.device = device;
    for (const char* soft : {"llvmpipe", "softpipe", "SwiftShader", "swrast"})
        if (device.find(soft) != std::string::npos) softwareRasteriser_ = true;

    int dw = w, dh = h;
    if (present_) SDL_GL_GetDrawableSize(window_, &dw, &dh);
    Screen::SetSize(dw, dh);

    if (!CreatePrograms(error)) return false;

    glGenBuffers(1, &frameUbo_);
    glBindBuffer(GL_UNIFORM_BUFFER, frameUbo_);
    glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameBlock), nullptr, GL_DYNAMIC_DRAW);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, frameUbo_);
    glGenBuffers(1, &instanceVbo_);

    glGenVertexArrays(1, &particleVao_);
    glGenBuffers(1, &particleVbo_);
    glGenBuffers(1, &quadIbo_);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo_);

    glGenVertexArrays(1, &overlayVao_);
    glGenBuffers(1, &overlayVbo_);
    glGenBuffers(1, &overlayIbo_);
    glBindVertexArray(overlayVao_);
    glBindBuffer(GL_ARRAY_BUFFER, overlayVbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, overlayIbo_);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex), reinterpret_cast<void*>(offsetof(OverlayVertex, position)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex), reinterpret_cast<void*>(offsetof(OverlayVertex, uv)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex), reinterpret_cast<void*>(offsetof(OverlayVertex, color)));
    glGenVertexArrays(1, &upscaleVao_);  // no arrays: the upscale's corners come from the vertex numbers
    glBindVertexArray(0);

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTex_);
    glBindTexture(GL_TEXTURE_2D, whiteTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    SdlEvents::AddListener(this, [this](const SDL_Event& ev) { OnEvent(ev); });
    g_active = this;
    if (GLenum e = glGetError(); e != GL_NO_ERROR) Log::Warning("Renderer start-up left GL error " + std::to_string(e));
    return true;
}

bool GlRenderer::CreatePrograms(std::string& error) {
    // The mesh programs depend on the quality level and are made before the first frame
    // that needs them (PrepareLevel); these few serve every level.
    shadowProgram_ = Link("", glsl::kShadowVS, glsl::kShadowFS, false, error);
    particleProgram_ = shadowProgram_ ? Link("", glsl::kParticleVS, glsl::kParticleFS, true, error) : 0;
    overlayProgram_ = particleProgram_ ? Link("", glsl::kOverlayVS, glsl::kOverlayFS, false, error) : 0;
    upscaleProgram_ = overlayProgram_ ? Link("", glsl::kUpscaleVS, glsl::kUpscaleFS, false, error) : 0;
    if (!upscaleProgram_) return false;
    shadowLightVP_ = glGetUniformLocation(shadowProgram_, "uLightViewProj");
    glUseProgram(particleProgram_);
    glUniform1i(glGetUniformLocation(particleProgram_, "uMainTex"), 0);
    particleTint_ = glGetUniformLocation(particleProgram_, "uTint");
    particleMaterial_ = glGetUniformLocation(particleProgram_, "uMaterial");
    glUseProgram(overlayProgram_);
    glUniform1i(glGetUniformLocation(overlayProgram_, "uTex"), 0);
    overlayScreen_ = glGetUniformLocation(overlayProgram_, "uScreen");
    glUseProgram(upscaleProgram_);
    glUniform1i(glGetUniformLocation(upscaleProgram_, "uTex"), 0);
    glUseProgram(0);
    return true;
}

bool GlRenderer::BuildMeshProgram(MeshProgram& prog, ShaderKind kind, ShadowTechnique shadows, std::string& error) {
    if (prog.id) return true;
    std::string defines = MeshDefines(kind, shadows, level_.pixelLightCount, level_.specular, level_.perPixelSun);
    prog.id = Link(defines.c_str(), glsl::kMeshVS, glsl::kMeshFS, true, error);
    if (!prog.id) return false;
    prog.Locate();
    return true;
}

void GlRenderer::DeleteMeshPrograms() {
    for (MeshProgram* p : {&litPrograms_[0], &litPrograms_[1], &litPrograms_[2], &unlitProgram_, &shieldProgram_}) {
        if (p->id) glDeleteProgram(p->id);
        *p = MeshProgram{};
    }
}

bool GlRenderer::PrepareLevel(std::string& error) {
    if (levelVersion_ == QualitySettings::version()) {
        if (levelFailed_) error = "the quality level's shaders did not compile";
        return !levelFailed_;
    }
    SDL_GL_MakeCurrent(window_, context_);
    levelVersion_ = QualitySettings::version();
    QualityLevel next = QualitySettings::Clamped(QualitySettings::current());
    if (next.pixelLightCount != level_.pixelLightCount || next.specular != level_.specular ||
        next.perPixelSun != level_.perPixelSun || levelFailed_)
        DeleteMeshPrograms();
    level_ = next;
    g_totals.level = level_.name;
    // What the level draws with: lit without shadows (no sun, no casters), lit with its
    // shadow technique, unlit and the shield. A light asking for less compiles its own later.
    bool ok = BuildMeshProgram(litPrograms_[0], ShaderKind::Lit, ShadowTechnique::None, error) &&
              BuildMeshProgram(litPrograms_[static_cast<int>(level_.shadows)], ShaderKind::Lit, level_.shadows, error) &&
              BuildMeshProgram(unlitProgram_, ShaderKind::Unlit, ShadowTechnique::None, error) &&
              BuildMeshProgram(shieldProgram_, ShaderKind::Shield, ShadowTechnique::None, error);
    levelFailed_ = !ok;
    glUseProgram(0);
    if (!ok) Log::Error("Quality level \"" + level_.name + "\": " + error);
    return ok;
}

void GlRenderer::OnEvent(const SDL_Event& ev) {
    if (ev.type == SDL_WINDOWEVENT && window_ && ev.window.windowID == SDL_GetWindowID(window_)) {
        if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || ev.window.event == SDL_WINDOWEVENT_RESIZED) {
            int dw = 0, dh = 0;
            SDL_GL_GetDrawableSize(window_, &dw, &dh);
            if (dw > 0 && dh > 0) Screen::SetSize(dw, dh);
        }
    } else if (ev.type == SDL_KEYDOWN && !ev.key.repeat) {
        if (ev.key.keysym.sym == SDLK_F11 && window_) {
            bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
            SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        } else if (ev.key.keysym.sym == SDLK_F12) {
            screenshotRequested_ = true;
        } else if (ev.key.keysym.sym == SDLK_F3) {
            PerformanceOverlay::visible = !PerformanceOverlay::visible;
        }
    }
}

void GlRenderer::DeleteTargets() {
    GLuint fbos[3] = {msFbo_, resolveFbo_, scaledFbo_};
    glDeleteFramebuffers(3, fbos);
    GLuint rbs[4] = {msColor_, msDepth_, resolveDepth_, scaledDepth_};
    glDeleteRenderbuffers(4, rbs);
    GLuint texs[2] = {resolveColor_, scaledColor_};
    glDeleteTextures(2, texs);
    msFbo_ = resolveFbo_ = msColor_ = msDepth_ = resolveDepth_ = resolveColor_ = 0;
    scaledFbo_ = scaledColor_ = scaledDepth_ = 0;
    targetW_ = targetH_ = sceneW_ = sceneH_ = 0;
    targetsMade_ = false;
}

namespace {
GLuint MakeRenderbuffer(GLenum format, int samples, int w, int h) {
    GLuint rb = 0;
    glGenRenderbuffers(1, &rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    if (samples > 0) glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, w, h);
    else glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
    return rb;
}

GLuint MakeColorTexture(int w, int h, GLint filter) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, w, h);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}
}  // namespace

// The 3-D view is drawn into the first of these that exists: the multisampled buffer,
// the scaled-down buffer, or the screen-sized one the interface is drawn into. Each
// is only as large as the level needs; the depth buffer lives where the scene is drawn.
void GlRenderer::EnsureTargets(int w, int h) {
    int maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    int samples = std::clamp(level_.antiAliasing, 0, std::min(4, maxSamples));
    // A software rasteriser has no on-chip sample memory: every sample is shaded, stored
    // and resolved in main memory, which doubles the frame at two samples. A phone's tile
    // memory resolves them almost for free, so the level's samples are kept there.
    if (samples == 1 || softwareRasteriser_) samples = 0;
    float scale = std::clamp(level_.renderScale, 0.25f, 1.0f);
    int sw = std::max(1, static_cast<int>(std::lround(static_cast<float>(w) * scale)));
    int sh = std::max(1, static_cast<int>(std::lround(static_cast<float>(h) * scale)));
    if (w == targetW_ && h == targetH_ && samples == samples_ && sw == sceneW_ && sh == sceneH_ && targetsMade_) return;
    DeleteTargets();
    targetW_ = w;
    targetH_ = h;
    sceneW_ = sw;
    sceneH_ = sh;
    sceneScale_ = static_cast<float>(sw) / static_cast<float>(w);
    samples_ = samples;
    g_totals.samples = samples;
    const bool scaled = sw != w || sh != h;
    g_totals.sceneW = sw;
    g_totals.sceneH = sh;

    targetsMade_ = true;
    if (!direct_) {
        resolveColor_ = MakeColorTexture(w, h, GL_NEAREST);
        glGenFramebuffers(1, &resolveFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveColor_, 0);
        if (!scaled && samples_ == 0) {
            resolveDepth_ = MakeRenderbuffer(GL_DEPTH_COMPONENT24, 0, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, resolveDepth_);
        }
    }
    if (scaled) {
        scaledColor_ = MakeColorTexture(sw, sh, GL_LINEAR);
        glGenFramebuffers(1, &scaledFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, scaledFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, scaledColor_, 0);
        if (samples_ == 0) {
            scaledDepth_ = MakeRenderbuffer(GL_DEPTH_COMPONENT24, 0, sw, sh);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, scaledDepth_);
        }
    }
    if (samples_ > 0) {
        msColor_ = MakeRenderbuffer(GL_RGBA8, samples_, sw, sh);
        msDepth_ = MakeRenderbuffer(GL_DEPTH_COMPONENT24, samples_, sw, sh);
        glGenFramebuffers(1, &msFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, msFbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth_);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            Log::Warning("Multisampled frame buffer is not supported; drawing without anti-aliasing");
            level_.antiAliasing = 0;
            DeleteTargets();
            EnsureTargets(w, h);
        }
    }
}

GLuint GlRenderer::SceneFbo() const { return msFbo_ ? msFbo_ : scaledFbo_ ? scaledFbo_ : FinalFbo(); }

void GlRenderer::Destroy() {
    if (!context_ && !window_ && !videoInit_) return;
    SdlEvents::RemoveListener(this);
    if (context_) {
        SDL_GL_MakeCurrent(window_, context_);
        // Meshes and textures may outlive the context: forget their GPU side now.
        for (GpuMesh* m : meshes_) {
            glDeleteVertexArrays(1, &m->vao);
            glDeleteBuffers(1, &m->vbo);
            glDeleteBuffers(1, &m->ibo);
            if (m->owner) {
                m->owner->gpuData = nullptr;
                m->owner->gpuRelease = nullptr;
            }
            delete m;
        }
        meshes_.clear();
        for (GpuTexture* t : textures_) {
            glDeleteTextures(1, &t->tex);
            if (t->owner) {
                t->owner->gpuData = nullptr;
                t->owner->gpuRelease = nullptr;
            }
            delete t;
        }
        textures_.clear();
        DeleteTargets();
        if (inFlight_) glDeleteSync(inFlight_);
        inFlight_ = nullptr;
        glDeleteFramebuffers(1, &shadowFbo_);
        glDeleteTextures(1, &shadowTex_);
        GLuint bufs[7] = {frameUbo_, instanceVbo_, particleVbo_, quadIbo_, overlayVbo_, overlayIbo_, 0};
        glDeleteBuffers(6, bufs);
        GLuint vaos[3] = {particleVao_, overlayVao_, upscaleVao_};
        glDeleteVertexArrays(3, vaos);
        glDeleteTextures(1, &whiteTex_);
        DeleteMeshPrograms();
        for (GLuint p : {shadowProgram_, particleProgram_, overlayProgram_, upscaleProgram_})
            if (p) glDeleteProgram(p);
        SDL_GL_DeleteContext(context_);
        context_ = nullptr;
    }
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoInit_ = false;
    if (g_active == this) g_active = nullptr;
}

void GlRenderer::Shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
}

// ---- resources ----

void GlRenderer::ReleaseMesh(void* p) {
    auto* m = static_cast<GpuMesh*>(p);
    GlRenderer* r = g_active;
    if (r && m->slot >= 0 && static_cast<size_t>(m->slot) < r->meshes_.size() && r->meshes_[m->slot] == m) {
        glDeleteVertexArrays(1, &m->vao);
        glDeleteBuffers(1, &m->vbo);
        glDeleteBuffers(1, &m->ibo);
        r->meshes_[m->slot] = r->meshes_.back();
        r->meshes_[m->slot]->slot = m->slot;
        r->meshes_.pop_back();
    }
    delete m;
}

void GlRenderer::ReleaseTexture(void* p) {
    auto* t = static_cast<GpuTexture*>(p);
    GlRenderer* r = g_active;
    if (r && t->slot >= 0 && static_cast<size_t>(t->slot) < r->textures_.size() && r->textures_[t->slot] == t) {
        glDeleteTextures(1, &t->tex);
        r->textures_[t->slot] = r->textures_.back();
        r->textures_[t->slot]->slot = t->slot;
        r->textures_.pop_back();
    }
    delete t;
}

GpuMesh* GlRenderer::Upload(Mesh* mesh) {
    auto* gm = static_cast<GpuMesh*>(mesh->gpuData);
    if (!gm) {
        gm = new GpuMesh();
        gm->owner = mesh;
        gm->slot = static_cast<int>(meshes_.size());
        meshes_.push_back(gm);
        glGenVertexArrays(1, &gm->vao);
        glGenBuffers(1, &gm->vbo);
        glGenBuffers(1, &gm->ibo);
        glBindVertexArray(gm->vao);
        glBindBuffer(GL_ARRAY_BUFFER, gm->vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gm->ibo);
        for (GLuint a = 0; a < 4; ++a) glEnableVertexAttribArray(a);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), reinterpret_cast<void*>(offsetof(GpuVertex, px)));
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), reinterpret_cast<void*>(offsetof(GpuVertex, nx)));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), reinterpret_cast<void*>(offsetof(GpuVertex, u)));
        glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GpuVertex), reinterpret_cast<void*>(offsetof(GpuVertex, r)));
        for (GLuint a = 4; a < 10; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        glBindVertexArray(0);
        mesh->gpuData = gm;
        mesh->gpuRelease = &GlRenderer::ReleaseMesh;
    }
    if (gm->uploaded && gm->version == mesh->version() && gm->topology == mesh->topologyVersion()) return gm;

    const auto& pos = mesh->vertices();
    const auto& nrm = mesh->normals();
    const auto& uv = mesh->uvs();
    const auto& col = mesh->colors();
    const size_t n = pos.size();
    vertexScratch_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        GpuVertex& v = vertexScratch_[i];
        v.px = pos[i].x;
        v.py = pos[i].y;
        v.pz = pos[i].z;
        Vector3 nn = i < nrm.size() ? nrm[i] : Vector3(0, 1, 0);
        v.nx = nn.x;
        v.ny = nn.y;
        v.nz = nn.z;
        Vector2 t = i < uv.size() ? uv[i] : Vector2(0.0f);
        v.u = t.x;
        v.v = t.y;
        Color c = i < col.size() ? col[i] : Color::white();
        v.r = Byte(c.r);
        v.g = Byte(c.g);
        v.b = Byte(c.b);
        v.a = Byte(c.a);
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, gm->vbo);
    if (n == gm->vertexCapacity && n > 0) {
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(n * sizeof(GpuVertex)), vertexScratch_.data());
    } else {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(n * sizeof(GpuVertex)), n ? vertexScratch_.data() : nullptr,
                     GL_DYNAMIC_DRAW);
        gm->vertexCapacity = n;
    }

    if (!gm->uploaded || gm->topology != mesh->topologyVersion()) {
        const auto& tris = mesh->triangles();
        size_t count = tris.size() / 3 * 3;
        bool valid = true;
        for (size_t i = 0; i < count; ++i)
            if (tris[i] >= n) {
                valid = false;
                break;
            }
        if (!valid) {
            // Indices past the vertices would read outside the buffer on the GPU.
            if (!gm->reportedBad)
                Log::Error("Mesh \"" + mesh->name + "\" has triangle indices past its vertex count; it is not drawn");
            gm->reportedBad = true;
            count = 0;
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gm->ibo);
        if (count == gm->indexCapacity && count > 0) {
            glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(count * sizeof(uint32_t)), tris.data());
        } else {
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(uint32_t)),
                         count ? tris.data() : nullptr, GL_DYNAMIC_DRAW);
            gm->indexCapacity = count;
        }
        gm->indexCount = static_cast<int>(count);
        gm->topology = mesh->topologyVersion();
    }
    gm->version = mesh->version();
    gm->uploaded = true;
    return gm;
}

GLuint GlRenderer::Upload(const Texture2D* ctex, bool meshTexture) {
    auto* tex = const_cast<Texture2D*>(ctex);
    auto* gt = static_cast<GpuTexture*>(tex->gpuData);
    if (!gt) {
        gt = new GpuTexture();
        gt->owner = tex;
        gt->slot = static_cast<int>(textures_.size());
        textures_.push_back(gt);
        glGenTextures(1, &gt->tex);
        tex->gpuData = gt;
        tex->gpuRelease = &GlRenderer::ReleaseTexture;
    }
    glBindTexture(GL_TEXTURE_2D, gt->tex);
    const bool alpha = tex->format() == TextureFormat::Alpha8;
    const GLenum format = alpha ? GL_RED : GL_RGBA;
    bool changed = false;
    if (tex->sizeChanged || gt->width != tex->width() || gt->height != tex->height()) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (alpha) {
            CoverageUpload c = Coverage(tex->data().data(), tex->width(), tex->height(), tex->width(), coverageScratch_);
            glTexImage2D(GL_TEXTURE_2D, 0, c.internalFormat, tex->width(), tex->height(), 0, c.format, GL_UNSIGNED_BYTE,
                         c.pixels);
        } else {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex->width(), tex->height(), 0, format, GL_UNSIGNED_BYTE,
                         tex->data().data());
        }
        if (alpha && !kWebGl) {
            // Coverage textures read as white with the value in alpha everywhere they are used.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
        }
        gt->width = tex->width();
        gt->height = tex->height();
        tex->sizeChanged = false;
        changed = true;
    } else if (gt->version != tex->version() && tex->dirtyX1 > tex->dirtyX0 && tex->dirtyY1 > tex->dirtyY0) {
        const int bpp = tex->bytesPerPixel();
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, tex->width());
        const uint8_t* start = tex->data().data() + (static_cast<size_t>(tex->dirtyY0) * tex->width() + tex->dirtyX0) * bpp;
        const int dw = tex->dirtyX1 - tex->dirtyX0, dh = tex->dirtyY1 - tex->dirtyY0;
        if (alpha && kWebGl) {
            CoverageUpload c = Coverage(start, dw, dh, tex->width(), coverageScratch_);
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            glTexSubImage2D(GL_TEXTURE_2D, 0, tex->dirtyX0, tex->dirtyY0, dw, dh, c.format, GL_UNSIGNED_BYTE, c.pixels);
        } else {
            glTexSubImage2D(GL_TEXTURE_2D, 0, tex->dirtyX0, tex->dirtyY0, dw, dh, format, GL_UNSIGNED_BYTE, start);
        }
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        changed = true;
    }
    if (changed || gt->version != tex->version()) {
        tex->dirtyX0 = tex->dirtyY0 = tex->dirtyX1 = tex->dirtyY1 = 0;
        gt->version = tex->version();
        // The levels are made here rather than by glGenerateMipmap: a software rasteriser
        // draws each level with shaders of its own, compiled on first use (78 ms of the first
        // frame for the road's 64 x 64 texture, against microseconds for a box filter).
        if (tex->mipmaps()) {
            const int channels = tex->bytesPerPixel();
            int w = tex->width(), h = tex->height();
            const std::vector<uint8_t>* src = &tex->data();
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            for (int level = 1; w > 1 || h > 1; ++level) {
                std::vector<uint8_t>& dst = mipScratch_[level % 2];
                int nw = 0, nh = 0;
                HalveImage(*src, w, h, channels, dst, nw, nh);
                if (alpha) {
                    CoverageUpload c = Coverage(dst.data(), nw, nh, nw, coverageScratch_);
                    glTexImage2D(GL_TEXTURE_2D, level, c.internalFormat, nw, nh, 0, c.format, GL_UNSIGNED_BYTE, c.pixels);
                } else {
                    glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, nw, nh, 0, format, GL_UNSIGNED_BYTE, dst.data());
                }
                src = &dst;
                w = nw;
                h = nh;
            }
        }
    }
    // Blending two mipmap levels doubles the texel reads of every pixel, and any filtering
    // costs a software rasteriser dearly: the level decides how far a mesh's texture goes.
    TextureFilter filter = tex->filterMode == FilterMode::Point ? TextureFilter::Point
                           : meshTexture                        ? level_.textureFilter
                                                                : TextureFilter::Trilinear;
    if (!gt->paramsSet || gt->applied != filter || gt->wrap != tex->wrapMode || changed) {
        const bool point = filter == TextureFilter::Point;
        GLint minF = !tex->mipmaps() || point            ? (point ? GL_NEAREST : GL_LINEAR)
                     : filter == TextureFilter::Trilinear ? GL_LINEAR_MIPMAP_LINEAR
                                                          : GL_LINEAR_MIPMAP_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minF);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
        GLint wrap = tex->wrapMode == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        gt->applied = filter;
        gt->wrap = tex->wrapMode;
        gt->paramsSet = true;
    }
    return gt->tex;
}

// ---- the frame ----

void GlRenderer::Pace() {
    const int target = FramePacer::targetFrameRate;
    if (!pace_ || target <= 0) return;
    if (vsync_ && refreshRate_ > 0 && std::abs(refreshRate_ - target) <= 1) return;  // vsync holds it already
    double wait = pacer_.WaitBefore(WallSeconds(), target);
    if (wait > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

void GlRenderer::Render() {
    if (!context_) return;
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
    SDL_GL_MakeCurrent(window_, context_);
    stats_ = RenderStats{};
    std::string levelError;
    PrepareLevel(levelError);  // a failure is logged once; meshes without a program are skipped
    const int w = std::max(1, Screen::width()), h = std::max(1, Screen::height());
    EnsureTargets(w, h);

    const GLuint sceneFbo = SceneFbo();
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glViewport(0, 0, sceneW_, sceneH_);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    cameras_.assign(Camera::allCameras().begin(), Camera::allCameras().end());
    std::sort(cameras_.begin(), cameras_.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    for (Camera* cam : cameras_) {
        if (!cam->isActiveAndEnabled()) continue;
        RenderCamera(cam);
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    }

    if (msFbo_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scaledFbo_ ? scaledFbo_ : FinalFbo());
        glBlitFramebuffer(0, 0, sceneW_, sceneH_, 0, 0, sceneW_, sceneH_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, FinalFbo());
    glViewport(0, 0, w, h);
    if (scaledFbo_) {
        // Up to the screen's size, filtered; the interface is then drawn sharp on top.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glDepthMask(GL_FALSE);
        glUseProgram(upscaleProgram_);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, scaledColor_);
        glBindVertexArray(upscaleVao_);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        glDepthMask(GL_TRUE);
    }
    if (PerformanceOverlay::visible) perfOverlay_.Draw(OverlayDrawList::Current(), w, h, level_.name, sceneScale_);
    DrawOverlay();
    OverlayDrawList::Current().Clear();

    // A picture asked for by key is taken before the swap, while the frame is still there.
    if (screenshotRequested_) SaveRequestedScreenshot();
    if (present_) {
        if (!direct_) {
            int dw = w, dh = h;
            SDL_GL_GetDrawableSize(window_, &dw, &dh);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, w, h, 0, 0, dw, dh, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        }
        Pace();
        SDL_GL_SwapWindow(window_);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, FinalFbo());
    // Without this an offscreen frame "ends" when its commands are queued, long before
    // the rasteriser has drawn it, and the frame times in --stats would mean nothing.
    if (waitForFrames_) {
        glFinish();
    } else if (kWebGl) {
        // The browser takes the frame when this animation frame returns; WebGL allows no
        // waiting on a fence.
    } else {
        // Otherwise at most one frame waits to be drawn while the next is made. Offscreen
        // nothing else holds the game back (no swap to wait for), and a software
        // rasteriser keeps every queued frame's commands: a few hundred megabytes.
        if (inFlight_) {
            glClientWaitSync(inFlight_, GL_SYNC_FLUSH_COMMANDS_BIT, 2000000000ull);
            glDeleteSync(inFlight_);
        }
        inFlight_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        glFlush();
    }
    ++framesDrawn_;
    if (framesDrawn_ == 1 && waitForFrames_) g_totals.firstFrameAfter = SecondsSinceProcessStart();
    g_lastStats = stats_;
    ++g_totals.frames;
    g_totals.drawCalls += stats_.drawCalls;
    g_totals.triangles += stats_.triangles;
    g_totals.shadowDrawCalls += stats_.shadowDrawCalls;
    g_totals.shadowTriangles += stats_.shadowTriangles;
    if (stats_.shadowDrawCalls > 0) ++g_totals.shadowFrames;
    g_totals.glows += stats_.glows;
    g_totals.maxDrawCalls = std::max(g_totals.maxDrawCalls, stats_.drawCalls);
    g_totals.maxTriangles = std::max(g_totals.maxTriangles, stats_.triangles);
    lastRenderEnd_ = WallSeconds();
    if (waitForFrames_) {
        double wall = WallSeconds(), cpu = ProcessCpuSeconds();
        if (g_totals.firstWall < 0.0) {
            g_totals.firstWall = wall;
            g_totals.firstCpu = cpu;
        } else {
            g_totals.lastWall = wall;
            g_totals.lastCpu = cpu;
            ++g_totals.timedFrames;
        }
    }

}

void GlRenderer::SaveRequestedScreenshot() {
    screenshotRequested_ = false;
    char name[64];
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    std::strftime(name, sizeof name, "screenshot-%Y%m%d-%H%M%S.png", &tm);
    std::string path = Files::InData(name);
    if (Graphics::SaveScreenshot(path)) Log::Info("Screenshot written to " + path);
}

void GlRenderer::CollectItems(Camera* cam, const Plane planes[6], const Vector3& camPos, const Vector3& camFwd) {
    opaque_.clear();
    transparent_.clear();
    casters_.clear();
    glows_.clear();
    static const std::shared_ptr<Material> kFallbackMesh = Material::Create(ShaderKind::Lit, "Fallback");
    static const std::shared_ptr<Material> kFallbackParticles = Material::Create(ShaderKind::AdditiveParticles, "Fallback Particles");
    for (Renderer* r : Renderer::All()) {
        GameObject* go = r->gameObject();
        if (!go || (cam->cullingMask & (1 << (go->layer & 31))) == 0) continue;
        if (auto* mr = dynamic_cast<MeshRenderer*>(r)) {
            Mesh* mesh = mr->mesh();
            if (!mesh || mesh->vertexCount() == 0 || mesh->triangles().size() < 3) continue;
            const Bounds b = mr->bounds();
            const float depth = glm::dot(b.center - camPos, camFwd);
            if (mr->lodMesh && mr->lodDistance > 0.0f && depth > mr->lodDistance && mr->lodMesh->vertexCount() > 0 &&
                mr->lodMesh->triangles().size() >= 3)
                mesh = mr->lodMesh.get();
            if (mr->shadowCastingMode != ShadowCastingMode::Off)
                casters_.push_back({r, mesh, nullptr, 0.0f, 0, 0, ItemKind::Mesh, true, 0});
            if (mr->shadowCastingMode == ShadowCastingMode::ShadowsOnly) continue;
            if (!GeometryUtility::TestPlanesAABB(planes, b)) continue;
            ++stats_.visibleRenderers;
            const auto& mats = mr->sharedMaterials();
            size_t slots = std::max<size_t>(1, mats.size());
            for (size_t i = 0; i < slots; ++i) {
                Material* m = i < mats.size() && mats[i] ? mats[i].get() : kFallbackMesh.get();
                DrawItem item{r, mesh, m, depth, m->renderQueue(), r->sortingOrder, ItemKind::Mesh,
                              m->enableInstancing, 0};
                Glow glow;
                if (level_.glow && GlowFor(b, m->GetColor(Shader::EmissionColorId()), glow)) glows_.push_back(glow);
                if (m->renderQueue() > 2500) transparent_.push_back(item);
                else opaque_.push_back(item);
            }
        } else if (auto* pr = dynamic_cast<ParticleSystemRenderer*>(r)) {
            ParticleSystem* ps = pr->system();
            if (!ps || ps->particleCount() == 0) continue;
            Bounds b = pr->bounds();
            if (!GeometryUtility::TestPlanesAABB(planes, b)) continue;
            ++stats_.visibleRenderers;
            Material* m = pr->sharedMaterial() ? pr->sharedMaterial().get() : kFallbackParticles.get();
            float depth = glm::dot(b.center - camPos, camFwd);
            transparent_.push_back({r, nullptr, m, depth, m->renderQueue(), r->sortingOrder, ItemKind::Particles, false, 0});
        }
    }
}

void GlRenderer::BuildShadow(Camera* cam, Light* sun) {
    shadowsOn_ = false;
    // The light's own mode can ask for less than the level offers, never more.
    ShadowTechnique asked = !sun || sun->shadows == LightShadows::None ? ShadowTechnique::None
                            : sun->shadows == LightShadows::Hard      ? ShadowTechnique::SingleTap
                                                                      : ShadowTechnique::Soft;
    frameShadows_ = std::min(asked, level_.shadows);
    if (frameShadows_ == ShadowTechnique::None || sun->shadowStrength <= 0.0f || casters_.empty()) return;
    int res = std::clamp(std::min(RenderSettings::shadowResolution, level_.shadowResolution), 256, 4096);
    if (res != shadowSize_) {
        if (!shadowFbo_) glGenFramebuffers(1, &shadowFbo_);
        glDeleteTextures(1, &shadowTex_);
        glGenTextures(1, &shadowTex_);
        glBindTexture(GL_TEXTURE_2D, shadowTex_);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_DEPTH_COMPONENT24, res, res);
        shadowFilter_ = 0;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
        GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        shadowSize_ = res;
    }
    // A hard shadow compares one texel: filtering it would read and blend four, which on a
    // software rasteriser costs more than the rest of the road's shading.
    const GLint filter = frameShadows_ == ShadowTechnique::SingleTap ? GL_NEAREST : GL_LINEAR;
    if (filter != shadowFilter_) {
        glBindTexture(GL_TEXTURE_2D, shadowTex_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        shadowFilter_ = filter;
    }

    // A sphere around the part of the view the shadows reach keeps the map's size
    // steady as the camera turns; snapping to texels stops the edges crawling.
    Transform* ct = cam->transform();
    float n = std::max(cam->nearClipPlane, 1e-3f);
    float f = std::max(n + 0.1f, std::min({cam->farClipPlane, RenderSettings::shadowDistance, level_.shadowDistance}));
    float th = std::tan(Mathf::Clamp(cam->fieldOfView, 1.0f, 170.0f) * 0.5f * Mathf::Deg2Rad);
    float aspect = cam->aspect();
    Vector3 corners[8];
    int k = 0;
    for (float d : {n, f})
        for (float sy : {-1.0f, 1.0f})
            for (float sx : {-1.0f, 1.0f})
                corners[k++] = ct->position() + ct->rotation() * Vector3(sx * d * th * aspect, sy * d * th, d);
    Vector3 center(0.0f);
    for (const Vector3& c : corners) center += c / 8.0f;
    float radius = 0.0f;
    for (const Vector3& c : corners) radius = std::max(radius, glm::length(c - center));
    radius = std::max(radius, 1.0f);

    Vector3 dir = SafeNormalize(sun->transform()->forward());
    if (dir == Vector3(0.0f)) dir = Vector3(0, -1, 0);
    Vector3 up = std::fabs(dir.y) > 0.99f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
    Matrix4 lightRot = glm::lookAt(Vector3(0.0f), dir, up);
    const Vector3 lc = Vector3(lightRot * Vector4(center, 1.0f));
    const float back = 80.0f;  // casters behind the view (towards the sun) still throw shadows in
    const float zNear = -lc.z - radius - back, zFar = -lc.z + radius;

    // Casters outside the light's box around the view cannot reach the view.
    Plane planes[6];
    GeometryUtility::CalculateFrustumPlanes(glm::ortho(lc.x - radius, lc.x + radius, lc.y - radius, lc.y + radius, zNear, zFar) * lightRot,
                                            planes);
    size_t kept = 0;
    Vector2 lo(lc.x + radius, lc.y + radius), hi(lc.x - radius, lc.y - radius);
    for (size_t i = 0; i < casters_.size(); ++i) {
        const Bounds b = casters_[i].renderer->bounds();
        if (!GeometryUtility::TestPlanesAABB(planes, b)) continue;
        casters_[kept++] = casters_[i];
        for (int c = 0; c < 8; ++c) {
            const Vector3 corner = b.center + b.extents * Vector3(c & 1 ? 1.0f : -1.0f, c & 2 ? 1.0f : -1.0f, c & 4 ? 1.0f : -1.0f);
            const Vector3 l = Vector3(lightRot * Vector4(corner, 1.0f));
            lo = glm::min(lo, Vector2(l));
            hi = glm::max(hi, Vector2(l));
        }
    }
    casters_.resize(kept);
    if (casters_.empty()) return;

    // Nothing is shadowed outside the casters' outline seen from the sun, so the map covers
    // only that (within the view's reach): a car alone gets the whole map, sharp at any
    // resolution. The size goes in steps and the centre snaps to texels, so the edges stay put.
    lo = glm::max(lo, Vector2(lc.x - radius, lc.y - radius));
    hi = glm::min(hi, Vector2(lc.x + radius, lc.y + radius));
    const Vector2 mid = (lo + hi) * 0.5f;
    float half = std::max(hi.x - lo.x, hi.y - lo.y) * 0.5f * 1.25f + 0.25f;  // the fade at the map's sides stays clear of them
    half = std::min(radius, std::ceil(half * 2.0f) * 0.5f);
    const float texel = 2.0f * half / static_cast<float>(res);
    const float cx = std::floor(mid.x / texel) * texel, cy = std::floor(mid.y / texel) * texel;
    Matrix4 proj = glm::ortho(cx - half, cx + half, cy - half, cy + half, zNear, zFar);
    lightViewProj_ = proj * lightRot;
    Matrix4 bias = glm::translate(Matrix4(1.0f), Vector3(0.5f)) * glm::scale(Matrix4(1.0f), Vector3(0.5f));
    ToFloats(bias * lightViewProj_, frame_.shadowMatrix);
    const float depthRange = zFar - zNear;
    frame_.shadowParams[0] = Mathf::Clamp01(sun->shadowStrength);
    frame_.shadowParams[1] = sun->shadows == LightShadows::Soft ? 2.0f : 1.0f;
    frame_.shadowParams[2] = 1.0f / static_cast<float>(res);
    frame_.shadowParams[3] = std::max(0.0f, sun->shadowBias) / depthRange;
    frame_.shadowExtra[0] = std::max(0.0f, sun->shadowNormalBias) * texel;
    // Every point of the view nearer than f lies inside the light's box, so fading out by f hides its end.
    frame_.shadowExtra[1] = n + (f - n) * 0.8f;
    frame_.shadowExtra[2] = f;
    std::sort(casters_.begin(), casters_.end(), [](const DrawItem& a, const DrawItem& b) { return a.mesh < b.mesh; });
    shadowsOn_ = !casters_.empty();
}

void GlRenderer::FillFrameBlock(Camera* cam, const Matrix4& view, const Matrix4& viewProj, Light* sun) {
    ToFloats(viewProj, frame_.viewProj);
    ToFloats(view, frame_.view);
    Vector3 cp = cam->transform()->position();
    ToFloats(Vector4(cp, Time::time()), frame_.cameraPos);
    if (sun) {
        Vector3 toSun = -SafeNormalize(sun->transform()->forward());
        ToFloats(Vector4(toSun, 1.0f), frame_.sunDir);
        Color c = sun->color * std::max(0.0f, sun->intensity) * RenderSettings::grade.light;
        ToFloats(Vector4(c.r, c.g, c.b, 1.0f), frame_.sunColor);
    } else {
        ToFloats(Vector4(0, 1, 0, 0), frame_.sunDir);
        ToFloats(Vector4(0.0f), frame_.sunColor);
    }
    const Color amb = RenderSettings::ambientLight * RenderSettings::grade.shade;
    ToFloats(Vector4(amb.r, amb.g, amb.b, 1.0f), frame_.ambient);
    const Color fc = RenderSettings::fogColor * RenderSettings::grade.fog;
    ToFloats(Vector4(fc.r, fc.g, fc.b, 1.0f), frame_.fogColor);
    ToFloats(Vector4(RenderSettings::fog ? static_cast<float>(RenderSettings::fogMode) : 0.0f, RenderSettings::fogStartDistance,
                     RenderSettings::fogEndDistance, RenderSettings::fogDensity),
             frame_.fogParams);
    if (!shadowsOn_) frame_.shadowParams[0] = 0.0f;

    // The four point lights nearest the camera that reach into its view light everything.
    int count = 0;
    Light* chosen[4] = {};
    float dist[4] = {};
    for (Light* l : Light::All()) {
        if (l->type != LightType::Point || l->intensity <= 0.0f || l->range <= 0.0f) continue;
        if ((l->cullingMask & cam->cullingMask) == 0) continue;
        float d = glm::length(l->transform()->position() - cp) - l->range;
        if (count < 4) {
            chosen[count] = l;
            dist[count++] = d;
            continue;
        }
        int worst = 0;
        for (int i = 1; i < 4; ++i)
            if (dist[i] > dist[worst]) worst = i;
        if (d < dist[worst]) {
            chosen[worst] = l;
            dist[worst] = d;
        }
    }
    for (int i = 0; i < 4; ++i) {
        if (i < count) {
            Light* l = chosen[i];
            Color c = l->color * l->intensity;  // lamps keep their own colour in any grade
            ToFloats(Vector4(l->transform()->position(), l->range), frame_.pointPos[i]);
            ToFloats(Vector4(c.r, c.g, c.b, 1.0f), frame_.pointColor[i]);
        } else {
            ToFloats(Vector4(0.0f), frame_.pointPos[i]);
            ToFloats(Vector4(0.0f), frame_.pointColor[i]);
        }
    }
    glBindBuffer(GL_UNIFORM_BUFFER, frameUbo_);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(FrameBlock), &frame_);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, frameUbo_);
}

void GlRenderer::BindInstanceAttribs(uint32_t first, bool full) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const size_t base = static_cast<size_t>(first) * sizeof(InstanceData);
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                              reinterpret_cast<void*>(base + offsetof(InstanceData, model) + c * 16));
    if (!full && !kWebGl) return;  // a first draw in the shadow pass leaves 8 and 9 without a buffer
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData), reinterpret_cast<void*>(base + offsetof(InstanceData, color)));
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData), reinterpret_cast<void*>(base + offsetof(InstanceData, params)));
}

void GlRenderer::DrawShadowPass() {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, shadowSize_, shadowSize_);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);  // both sides: thin and open shapes still cast
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    glUseProgram(shadowProgram_);
    glUniformMatrix4fv(shadowLightVP_, 1, GL_FALSE, &lightViewProj_[0][0]);
    size_t i = 0;
    while (i < casters_.size()) {
        size_t j = i + 1;
        while (j < casters_.size() && casters_[j].mesh == casters_[i].mesh) ++j;
        GpuMesh* gm = Upload(casters_[i].mesh);
        if (gm->indexCount > 0) {
            glBindVertexArray(gm->vao);
            BindInstanceAttribs(casters_[i].firstInstance, false);
            glDrawElementsInstanced(GL_TRIANGLES, gm->indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(j - i));
            CountDraw(gm->indexCount / 3 * static_cast<int>(j - i));
            ++stats_.shadowDrawCalls;
            stats_.shadowTriangles += gm->indexCount / 3 * static_cast<int>(j - i);
        }
        i = j;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindVertexArray(0);
}

void GlRenderer::ApplyBlend(ShaderKind kind) {
    switch (kind) {
        case ShaderKind::Lit:
        case ShaderKind::Unlit:
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
            break;
        case ShaderKind::AdditiveParticles:
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE);
            glDepthMask(GL_FALSE);
            break;
        default:
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            break;
    }
}

void GlRenderer::DrawMeshRange(const DrawItem* items, uint32_t count, bool transparent) {
    const DrawItem& first = items[0];
    Material* m = first.material;
    ShaderKind kind = m->shaderKind();
    const bool lit = kind == ShaderKind::Lit || kind == ShaderKind::Transparent;
    const ShadowTechnique shadows = lit && shadowsOn_ ? frameShadows_ : ShadowTechnique::None;
    MeshProgram& prog = kind == ShaderKind::Shield ? shieldProgram_ : lit ? litPrograms_[static_cast<int>(shadows)] : unlitProgram_;
    if (!prog.id && !levelFailed_) {
        std::string error;
        if (!BuildMeshProgram(prog, lit ? ShaderKind::Lit : kind, shadows, error)) {
            Log::Error("Shader variant failed: " + error);
            levelFailed_ = true;
        }
    }
    if (!prog.id) return;
    glUseProgram(prog.id);
    ApplyBlend(kind);
    if (!transparent && (kind == ShaderKind::AdditiveParticles || kind == ShaderKind::AlphaParticles)) glDepthMask(GL_TRUE);
    bool cull = !m->doubleSided && kind != ShaderKind::Shield;
    if (cull) glEnable(GL_CULL_FACE);
    else glDisable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0);
    bool hasTex = m->mainTexture != nullptr;
    glBindTexture(GL_TEXTURE_2D, hasTex ? Upload(m->mainTexture.get(), true) : whiteTex_);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTex_ ? shadowTex_ : 0);
    glActiveTexture(GL_TEXTURE0);
    glUniform4f(prog.mainTexST, m->mainTextureScale.x, m->mainTextureScale.y, m->mainTextureOffset.x, m->mainTextureOffset.y);
    Color e = m->GetColor(Shader::EmissionColorId());
    glUniform4f(prog.emission, e.r, e.g, e.b, 0.0f);
    glUniform4f(prog.material, m->GetFloat(Shader::SmoothnessId()), m->vertexColors ? 1.0f : 0.0f, 0.0f, 0.0f);
    GpuMesh* gm = Upload(first.mesh);
    if (gm->indexCount <= 0) return;
    glBindVertexArray(gm->vao);
    BindInstanceAttribs(first.firstInstance, true);
    glDrawElementsInstanced(GL_TRIANGLES, gm->indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
    CountDraw(gm->indexCount / 3 * static_cast<int>(count));
}

void GlRenderer::DrawParticles(const DrawItem& item, Camera* cam, const Matrix4& view) {
    auto* pr = static_cast<ParticleSystemRenderer*>(item.renderer);
    ParticleSystem* ps = pr->system();
    const auto& parts = ps->particles();
    if (parts.empty()) return;
    Material* m = item.material;
    const size_t first = particleVerts_.size();
    const Matrix4 toWorld = ps->simulationToWorld();
    const bool local = ps->main.simulationSpace == ParticleSystemSimulationSpace::Local;
    const Quaternion rot = local ? ps->transform()->rotation() : IdentityRotation();
    const float sizeScale = local ? std::max(std::fabs(ps->transform()->lossyScale().x), 1e-6f) : 1.0f;
    Matrix4 camWorld = glm::inverse(view);
    Vector3 right(camWorld[0]), up(camWorld[1]), camPos(camWorld[3]);
    Vector3 fwd = -Vector3(camWorld[2]);
    const float th = std::tan(Mathf::Clamp(cam->fieldOfView, 1.0f, 170.0f) * 0.5f * Mathf::Deg2Rad);
    const float maxScreen = std::max(0.0f, pr->maxParticleSize) * 2.0f * th;

    for (const Particle& p : parts) {
        Vector3 pos = local ? Vector3(toWorld * Vector4(p.position, 1.0f)) : p.position;
        float size = std::fabs(p.size) * sizeScale;
        float depth = glm::dot(pos - camPos, fwd);
        if (!cam->orthographic && depth > 0.0f && maxScreen > 0.0f) size = std::min(size, maxScreen * depth);
        Color c = p.color;
        uint8_t r = Byte(c.r), g = Byte(c.g), b = Byte(c.b), a = Byte(c.a);
        Vector3 q[4];
        const float hs = size * 0.5f;
        switch (pr->renderMode) {
            case ParticleSystemRenderMode::Stretch: {
                Vector3 v = local ? rot * p.velocity : p.velocity;
                float speed = glm::length(v);
                Vector3 toCam = camPos - pos;
                Vector3 side = speed > 1e-5f ? glm::cross(v / speed, toCam) : Vector3(0.0f);
                float sl = glm::length(side);
                if (sl > 1e-6f) {
                    Vector3 dir = v / speed;
                    side *= hs / sl;
                    float len = size * pr->lengthScale + speed * pr->velocityScale;
                    Vector3 head = pos + dir * (len * 0.5f), tail = pos - dir * (len * 0.5f);
                    q[0] = tail - side;
                    q[1] = tail + side;
                    q[2] = head + side;
                    q[3] = head - side;
                    break;
                }
                [[fallthrough]];
            }
            case ParticleSystemRenderMode::Billboard:
            default: {
                float cs = std::cos(p.rotation), sn = std::sin(p.rotation);
                Vector3 rx = (right * cs + up * sn) * hs, ry = (up * cs - right * sn) * hs;
                q[0] = pos - rx - ry;
                q[1] = pos + rx - ry;
                q[2] = pos + rx + ry;
                q[3] = pos - rx + ry;
                break;
            }
            case ParticleSystemRenderMode::HorizontalBillboard: {
                q[0] = pos + Vector3(-hs, 0, -hs);
                q[1] = pos + Vector3(hs, 0, -hs);
                q[2] = pos + Vector3(hs, 0, hs);
                q[3] = pos + Vector3(-hs, 0, hs);
                break;
            }
            case ParticleSystemRenderMode::VerticalBillboard: {
                Vector3 toCam = camPos - pos;
                toCam.y = 0.0f;
                Vector3 side = glm::length(toCam) > 1e-6f ? glm::normalize(glm::cross(Vector3(0, 1, 0), toCam)) * hs : right * hs;
                Vector3 vu(0, hs, 0);
                q[0] = pos - side - vu;
                q[1] = pos + side - vu;
                q[2] = pos + side + vu;
                q[3] = pos - side + vu;
                break;
            }
        }
        static const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int i = 0; i < 4; ++i) particleVerts_.push_back({q[i].x, q[i].y, q[i].z, uvs[i][0], uvs[i][1], r, g, b, a});
    }
    const uint32_t quads = static_cast<uint32_t>((particleVerts_.size() - first) / 4);
    stats_.particles += static_cast<int>(quads);

    // Upload just this system's quads; systems are few and each needs its own state anyway.
    EnsureQuadIndices(quads);
    glUseProgram(particleProgram_);
    ShaderKind kind = m->shaderKind();
    bool additive = kind == ShaderKind::AdditiveParticles;
    if (additive || kind == ShaderKind::AlphaParticles) ApplyBlend(kind);
    else ApplyBlend(ShaderKind::UnlitTransparent);
    glDisable(GL_CULL_FACE);
    Color tint = m->color();
    Vector4 v;
    if (pr->propertyBlock().TryGet(Shader::BaseColorId(), v)) tint = {v.x, v.y, v.z, v.w};
    float alpha = m->GetFloat(Shader::AlphaId()), flash = m->GetFloat(Shader::FlashId());
    if (pr->propertyBlock().TryGet(Shader::AlphaId(), v)) alpha = v.x;
    if (pr->propertyBlock().TryGet(Shader::FlashId(), v)) flash = v.x;
    glUniform4f(particleTint_, tint.r, tint.g, tint.b, tint.a);
    bool hasTex = m->mainTexture != nullptr;
    glUniform4f(particleMaterial_, hasTex ? 1.0f : 0.0f, additive ? 1.0f : 0.0f, alpha, flash);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, hasTex ? Upload(m->mainTexture.get()) : whiteTex_);
    DrawParticleQuads(first, quads);
}

void GlRenderer::EnsureQuadIndices(uint32_t quads) {
    if (quads <= quadCapacity_) return;
    uint32_t cap = std::max<uint32_t>(quads, quadCapacity_ * 2);
    cap = std::max<uint32_t>(cap, 256);
    quadScratch_.resize(static_cast<size_t>(cap) * 6);
    for (uint32_t i = 0; i < cap; ++i) {
        uint32_t v = i * 4;
        uint32_t* o = &quadScratch_[static_cast<size_t>(i) * 6];
        o[0] = v;
        o[1] = v + 2;
        o[2] = v + 1;
        o[3] = v;
        o[4] = v + 3;
        o[5] = v + 2;
    }
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(quadScratch_.size() * sizeof(uint32_t)), quadScratch_.data(),
                 GL_STATIC_DRAW);
    quadCapacity_ = cap;
}

// Uploads `quads` camera-facing quads of the frame's particle vertices from `first` and draws
// them with the particle program and state already set.
void GlRenderer::DrawParticleQuads(size_t first, uint32_t quads) {
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads * 4 * sizeof(ParticleVertex)), &particleVerts_[first], GL_STREAM_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex), reinterpret_cast<void*>(offsetof(ParticleVertex, x)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex), reinterpret_cast<void*>(offsetof(ParticleVertex, u)));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ParticleVertex), reinterpret_cast<void*>(offsetof(ParticleVertex, r)));
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT, nullptr);
    CountDraw(static_cast<int>(quads * 2));
}

// Halos around the small emissive parts of this view, in one draw: soft additive discs
// facing the camera, tested against the scene's depth so whatever stands in front hides
// them. Each is moved a little towards the camera, so the surface the part sits on does not
// cut it, but not so far that a light facing away shows through its car. Cheaper than a bright pass over a copy of the frame: only the halos' own pixels
// are touched, and the frame stays drawn straight into the window.
void GlRenderer::DrawGlows(const Matrix4& view) {
    const Matrix4 camWorld = glm::inverse(view);
    const Vector3 right(camWorld[0]), up(camWorld[1]), camPos(camWorld[3]);
    const size_t first = particleVerts_.size();
    for (const Glow& g : glows_) {
        Vector3 toCam = camPos - g.center;
        const float d = glm::length(toCam);
        if (d < 1e-3f) continue;
        const Vector3 p = g.center + toCam * (std::min(g.radius * 0.4f, d * 0.5f) / d);
        const Vector3 rx = right * g.radius, ry = up * g.radius;
        const uint8_t r = Byte(g.color.r), gg = Byte(g.color.g), b = Byte(g.color.b);
        const Vector3 q[4] = {p - rx - ry, p + rx - ry, p + rx + ry, p - rx + ry};
        static const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int i = 0; i < 4; ++i) particleVerts_.push_back({q[i].x, q[i].y, q[i].z, uvs[i][0], uvs[i][1], r, gg, b, 255});
    }
    const uint32_t quads = static_cast<uint32_t>((particleVerts_.size() - first) / 4);
    if (quads == 0) return;
    stats_.glows += static_cast<int>(quads);
    EnsureQuadIndices(quads);
    glUseProgram(particleProgram_);
    ApplyBlend(ShaderKind::AdditiveParticles);
    glDisable(GL_CULL_FACE);
    glUniform4f(particleTint_, 1.0f, 1.0f, 1.0f, 1.0f);
    glUniform4f(particleMaterial_, 0.0f, 1.0f, 1.0f, 0.0f);  // no texture (a soft dot), additive, full alpha, no flash
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, whiteTex_);
    DrawParticleQuads(first, quads);
}

void GlRenderer::RenderCamera(Camera* cam) {
    Rect pr = cam->pixelRect();
    const float k = sceneScale_;  // the 3-D view may be smaller than the screen
    int vx = static_cast<int>(pr.x * k), vy = static_cast<int>(pr.y * k);
    int vw = std::max(1, static_cast<int>(pr.width * k + 0.5f)), vh = std::max(1, static_cast<int>(pr.height * k + 0.5f));
    const Matrix4 view = cam->worldToCameraMatrix();
    const Matrix4 viewProj = cam->projectionMatrix() * view;
    Plane planes[6];
    GeometryUtility::CalculateFrustumPlanes(viewProj, planes);
    const Vector3 camPos = cam->transform()->position();
    const Vector3 camFwd = cam->transform()->forward();

    CollectItems(cam, planes, camPos, camFwd);
    Light* sun = Light::Sun();
    if (sun && (sun->cullingMask & cam->cullingMask) == 0) sun = nullptr;
    BuildShadow(cam, sun);

    // Opaque: grouped by material and mesh so a group is one instanced draw; groups
    // then go front to back by their nearest member so early depth rejects the rest.
    std::sort(opaque_.begin(), opaque_.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.material->sortId() != b.material->sortId()) return a.material->sortId() < b.material->sortId();
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        return a.depth < b.depth;
    });
    // Transparent: strictly back to front within a sorting order and queue.
    std::sort(transparent_.begin(), transparent_.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.depth != b.depth) return a.depth > b.depth;
        return a.renderer < b.renderer;
    });

    // Lay out every instance of this view in one buffer upload.
    instances_.clear();
    auto push = [&](DrawItem& it) {
        it.firstInstance = static_cast<uint32_t>(instances_.size());
        InstanceData d;
        ToFloats(it.renderer->localToWorldMatrix(), d.model);
        Color c = it.material ? it.material->color() : Color::white();
        float alpha = it.material ? it.material->GetFloat(Shader::AlphaId()) : 1.0f;
        float flash = it.material ? it.material->GetFloat(Shader::FlashId()) : 0.0f;
        const MaterialPropertyBlock& block = it.renderer->propertyBlock();
        if (!block.isEmpty()) {
            Vector4 v;
            if (block.TryGet(Shader::BaseColorId(), v)) c = {v.x, v.y, v.z, v.w};
            if (block.TryGet(Shader::AlphaId(), v)) alpha = v.x;
            if (block.TryGet(Shader::FlashId(), v)) flash = v.x;
        }
        ToFloats(c.ToVec4(), d.color);
        ToFloats(Vector4(alpha, flash, it.renderer->receiveShadows ? 1.0f : 0.0f, 0.0f), d.params);
        instances_.push_back(d);
    };
    if (shadowsOn_)
        for (DrawItem& it : casters_) push(it);
    groups_.clear();
    for (uint32_t i = 0; i < opaque_.size();) {
        uint32_t j = i + 1;
        if (opaque_[i].instanceable)
            while (j < opaque_.size() && opaque_[j].material == opaque_[i].material && opaque_[j].mesh == opaque_[i].mesh) ++j;
        float nearest = opaque_[i].depth;
        for (uint32_t k = i; k < j; ++k) {
            push(opaque_[k]);
            nearest = std::min(nearest, opaque_[k].depth);
        }
        groups_.push_back({i, j - i, nearest, opaque_[i].queue});
        i = j;
    }
    std::sort(groups_.begin(), groups_.end(), [](const DrawGroup& a, const DrawGroup& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.nearest != b.nearest) return a.nearest < b.nearest;
        return a.first < b.first;
    });
    for (DrawItem& it : transparent_)
        if (it.kind == ItemKind::Mesh) push(it);
    if (!instances_.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(InstanceData)), instances_.data(),
                     GL_STREAM_DRAW);
    }

    if (shadowsOn_) DrawShadowPass();

    GLuint sceneFbo = SceneFbo();
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glViewport(vx, vy, vw, vh);
    glEnable(GL_SCISSOR_TEST);
    glScissor(vx, vy, vw, vh);
    glDepthMask(GL_TRUE);
    if (cam->clearFlags == CameraClearFlags::SolidColor || cam->clearFlags == CameraClearFlags::Skybox) {
        // The background is graded as the fog is, so far surfaces still melt into it.
        const Color bg = cam->backgroundColor * RenderSettings::grade.fog;
        glClearColor(bg.r, bg.g, bg.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (cam->clearFlags == CameraClearFlags::Depth) {
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
    FillFrameBlock(cam, view, viewProj, sun);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // The view flips z into the graphics convention, so front faces (clockwise as the
    // viewer sees them) stay clockwise on screen.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    // A software rasteriser's threads start on a view only when its commands are flushed,
    // and would idle while this thread shades and bins the rest of the vertices: they get the
    // view in parts, nearest first. (A phone's tiler wants the whole pass at once: no flushes.)
    int sinceFlush = 0;
    for (const DrawGroup& g : groups_) {
        const int before = stats_.triangles;
        DrawMeshRange(&opaque_[g.first], g.count, false);
        sinceFlush += stats_.triangles - before;
        if (softwareRasteriser_ && sinceFlush >= flushTriangles_) {
            glFlush();
            sinceFlush = 0;
        }
    }
    particleVerts_.clear();
    for (uint32_t i = 0; i < transparent_.size();) {
        const DrawItem& it = transparent_[i];
        if (it.kind == ItemKind::Particles) {
            DrawParticles(it, cam, view);
            ++i;
            continue;
        }
        uint32_t j = i + 1;
        if (it.instanceable)
            while (j < transparent_.size() && transparent_[j].kind == ItemKind::Mesh && transparent_[j].material == it.material &&
                   transparent_[j].mesh == it.mesh)
                ++j;
        DrawMeshRange(&transparent_[i], j - i, true);
        i = j;
    }
    if (!glows_.empty()) DrawGlows(view);
    if (shadowsOn_) {
        g_totals.shadowDrawn = frameShadows_;
        g_totals.shadowResolution = shadowSize_;
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

void GlRenderer::DrawOverlay() {
    OverlayDrawList& list = OverlayDrawList::Current();
    if (list.batches().empty()) return;
    const int w = targetW_, h = targetH_;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glUseProgram(overlayProgram_);
    glUniform2f(overlayScreen_, static_cast<float>(w), static_cast<float>(h));
    glBindVertexArray(overlayVao_);
    glBindBuffer(GL_ARRAY_BUFFER, overlayVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices().size() * sizeof(OverlayVertex)), list.vertices().data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, overlayIbo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.indices().size() * sizeof(uint32_t)), list.indices().data(),
                 GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    for (const OverlayBatch& b : list.batches()) {
        if (b.indexCount == 0) continue;
        if (b.blend == OverlayBlend::Additive) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        if (b.clipped) {
            int x0 = static_cast<int>(std::floor(b.clip.x)), y0 = static_cast<int>(std::floor(b.clip.y));
            int x1 = static_cast<int>(std::ceil(b.clip.x + b.clip.width)), y1 = static_cast<int>(std::ceil(b.clip.y + b.clip.height));
            if (x1 <= x0 || y1 <= y0) continue;  // nothing of it is visible
            glEnable(GL_SCISSOR_TEST);
            glScissor(x0, y0, x1 - x0, y1 - y0);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glBindTexture(GL_TEXTURE_2D, b.texture ? Upload(b.texture) : whiteTex_);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(b.firstIndex) * sizeof(uint32_t)));
        CountDraw(static_cast<int>(b.indexCount / 3));
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

bool GlRenderer::Capture(std::vector<uint8_t>& rgba, int& w, int& h) {
    if (!context_ || !targetsMade_ || framesDrawn_ == 0) return false;
    SDL_GL_MakeCurrent(window_, context_);
    w = targetW_;
    h = targetH_;
    rgba.resize(static_cast<size_t>(w) * h * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, FinalFbo());  // the window's back buffer when drawn straight there
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL rows run bottom to top; images run top to bottom. Blending leaves alpha
    // below one where transparent things were drawn; the picture itself is opaque.
    const size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h / 2; ++y)
        std::swap_ranges(rgba.begin() + static_cast<std::ptrdiff_t>(y * row), rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                         rgba.begin() + static_cast<std::ptrdiff_t>((h - 1 - y) * row));
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

std::unique_ptr<EngineModule> CreateRenderer(const AppOptions& options, std::string& error) {
    if (options.headless) return nullptr;  // nothing draws; game code sees the same components
    auto r = std::make_unique<GlRenderer>();
    if (!r->Init(options, false, error)) return nullptr;
    if (options.stats) {
        Application::AddStatsReporter([] {
            char line[256];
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
    return r;
}

}  // namespace

RL_REGISTER_BACKEND(90, "renderer", CreateRenderer);

// ---- public face ----

bool Graphics::available() { return g_active != nullptr; }
const RenderStats& Graphics::lastFrameStats() { return g_lastStats; }
std::string Graphics::deviceName() { return g_active ? g_active->device : std::string(); }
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

bool Graphics::WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height,
                        std::string& error) {
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) {
        error = "Cannot write " + path + ": no pixels";
        return false;
    }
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
    Screen::SetSize(width, height);
    Engine::AddModule(r.get());
    module_ = std::move(r);
}

ScopedGraphicsDevice::~ScopedGraphicsDevice() {
    if (!module_) return;
    Engine::RemoveModule(module_.get());
    module_.reset();
}

}  // namespace rl
