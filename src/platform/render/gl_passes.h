#pragma once
// The GL renderer's passes over one frame, in the order they draw: the frame's targets
// (multisampled, scaled-down, screen-sized), then for each camera the sun's shadow map,
// the opaque draws, the transparent ones with the particle systems among them, and the
// halos of small lights; then the post step (resolving the samples, stretching a scaled
// view up to the screen) and the interface on top. What each camera draws, and in which
// order, comes from its DrawQueue. Internal to the GL renderer.
#include <cstdint>
#include <vector>

#include "platform/core/mathf.h"
#include "platform/render/gl_api.h"
#include "platform/render/graphics.h"
#include "platform/render/quality_settings.h"
#include "platform/render/draw_queue.h"
#include "platform/render/shader.h"

namespace rl {

class Camera;
class GlContext;
class GlResources;
class Light;

struct ParticleVertex {
    float x, y, z;
    float u, v;
    uint8_t r, g, b, a;
};
static_assert(sizeof(ParticleVertex) == 24);

// The per-camera uniform block every scene program reads.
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

class GlPasses {
public:
    GlPasses(const GlContext& context, GlResources& resources) : ctx_(context), res_(resources) {}
    GlPasses(const GlPasses&) = delete;
    GlPasses& operator=(const GlPasses&) = delete;

    // The buffers and vertex arrays the passes draw with (context current).
    void Create();
    void Destroy();

    // Targets for a w x h screen at the level's samples and scale, made again when any changes.
    void EnsureTargets(int w, int h);
    bool hasTargets() const { return targetsMade_; }
    int width() const { return targetW_; }
    int height() const { return targetH_; }
    float sceneScale() const { return sceneScale_; }
    GLuint SceneFbo() const;
    GLuint FinalFbo() const;  // where the interface is drawn, and what is read back

    // Clears the 3-D view's target for the frame.
    void BeginScene();
    // Every pass of one camera's view.
    void DrawCamera(Camera* cam);
    // The 3-D view into the screen-sized target: samples resolved, a scaled view stretched up.
    void Post(int w, int h);
    // The 2-D interface of the frame on top.
    void DrawOverlay();

    RenderStats& stats() { return stats_; }

private:
    void DeleteTargets();
    void BuildShadow(Camera* cam, Light* sun);
    void FillFrameBlock(Camera* cam, const Matrix4& view, const Matrix4& viewProj, Light* sun);
    void UploadInstances();
    void DrawShadowPass();
    void DrawMeshRange(const DrawItem* items, uint32_t count, bool transparent);
    void DrawParticles(const DrawItem& item, Camera* cam, const Matrix4& view);
    void DrawGlows(const Matrix4& view);
    void DrawParticleQuads(size_t first, uint32_t quads);
    void EnsureQuadIndices(uint32_t quads);
    void BindInstanceAttribs(uint32_t firstInstance, bool full);
    void ApplyBlend(ShaderKind kind);
    void CountDraw(int triangles) {
        ++stats_.drawCalls;
        stats_.triangles += triangles;
    }

    const GlContext& ctx_;
    GlResources& res_;
    DrawQueue queue_;
    RenderStats stats_;
    static constexpr int flushTriangles_ = 1500;  // about a tenth of a frame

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
    ShadowTechnique frameShadows_ = ShadowTechnique::None;
    bool shadowsOn_ = false;
    Matrix4 lightViewProj_{1.0f};

    GLuint frameUbo_ = 0, instanceVbo_ = 0;
    GLuint particleVao_ = 0, particleVbo_ = 0, quadIbo_ = 0;
    uint32_t quadCapacity_ = 0;
    GLuint overlayVao_ = 0, overlayVbo_ = 0, overlayIbo_ = 0, upscaleVao_ = 0;

    std::vector<uint32_t> quadScratch_;
    std::vector<ParticleVertex> particleVerts_;
    FrameBlock frame_{};
};

}  // namespace rl
