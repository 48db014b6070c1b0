/*
 * Draws each camera's view and the interface with OpenGL: shadow map, opaque and transparent
 * meshes, particles, halos, then the overlay. DrawCamera sets the order for one view: the queue
 * collects, BuildShadow fits the sun's box and thins the casters, the queue builds its draws, the
 * instances go up in one buffer, and only then are the shadow map and the scene drawn from it.
 * EnsureTargets makes the buffers, and SceneFbo and FinalFbo tell the other steps which to use.
 * BuildShadow leaves its results in shadowsOn_, frameShadows_ and frame_ for the later steps. Post
 * comes between the views and DrawOverlay, which draws into whatever Post left bound.
 */
#include "platform/render/gl_passes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/render/geometry_utility.h"
#include "platform/render/gl_context.h"
#include "platform/render/gl_resources.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/overlay.h"
#include "platform/render/particle_system_renderer.h"
#include "platform/render/render_settings.h"
#include "platform/render/render_stats.h"

namespace rl {

// Needs a current context. A vertex array records the attribute switches and the index buffer set
// while it is bound, so each one is bound before its own set-up.
void GlPasses::Create() {
    glGenBuffers(1, &frameUbo_);
    glBindBuffer(GL_UNIFORM_BUFFER, frameUbo_);
    // Only reserves the room; FillFrameBlock writes the contents for each view.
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
    // The index buffer binding belongs to the bound vertex array, so this has to come after
    // particleVao_ is bound. The particle attribute pointers are set later, in DrawParticleQuads.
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
    // Each pointer remembers the buffer bound to GL_ARRAY_BUFFER at this moment. DrawOverlay
    // refills that same buffer object, so the layout is described only once.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex), reinterpret_cast<void*>(offsetof(OverlayVertex, position)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex), reinterpret_cast<void*>(offsetof(OverlayVertex, uv)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex), reinterpret_cast<void*>(offsetof(OverlayVertex, color)));
    glGenVertexArrays(1, &upscaleVao_);  // no arrays: the upscale's corners come from the vertex numbers
    glBindVertexArray(0);
}

// The context must still be current. GL ignores the name 0 in its delete calls, so objects that
// were never made need no test, and zeroing the names lets this run twice.
void GlPasses::Destroy() {
    DeleteTargets();
    glDeleteFramebuffers(1, &shadowFbo_);
    glDeleteTextures(1, &shadowTex_);
    shadowFbo_ = shadowTex_ = 0;
    // A size of 0 matches no resolution, so BuildShadow makes a new map the next time it needs
    // one.
    shadowSize_ = 0;
    GLuint bufs[6] = {frameUbo_, instanceVbo_, particleVbo_, quadIbo_, overlayVbo_, overlayIbo_};
    glDeleteBuffers(6, bufs);
    GLuint vaos[3] = {particleVao_, overlayVao_, upscaleVao_};
    glDeleteVertexArrays(3, vaos);
    frameUbo_ = instanceVbo_ = particleVbo_ = quadIbo_ = overlayVbo_ = overlayIbo_ = 0;
    particleVao_ = overlayVao_ = upscaleVao_ = 0;
    // The capacity describes what was in the deleted index buffer. If it were kept,
    // EnsureQuadIndices would return early after a new Create and leave the new buffer empty.
    quadCapacity_ = 0;
}

// Clears the whole scene buffer, while DrawCamera's own clear covers only its camera's rectangle.
void GlPasses::BeginScene() {
    glBindFramebuffer(GL_FRAMEBUFFER, SceneFbo());
    glViewport(0, 0, sceneW_, sceneH_);
    // glClear obeys the scissor box and the write masks, so a setting left by an earlier draw
    // would leave parts of the buffer uncleared.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Brings the scene to the final buffer and leaves that bound at full size for the overlay. With
// neither multisampling nor scaling the scene is there already, and only the binding and viewport
// are set. With both, at 1920x1080 and half scale, 960x540 is resolved first and then enlarged.
void GlPasses::Post(int w, int h) {
    if (msFbo_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scaledFbo_ ? scaledFbo_ : FinalFbo());
        // OpenGL ES resolves samples only between rectangles of the same size, so the enlarging
        // has to be a step of its own. Without a scaled buffer the scene's size equals the final
        // size, and one blit is enough.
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
        glUseProgram(res_.upscaleProgram());
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, scaledColor_);
        glBindVertexArray(upscaleVao_);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        glDepthMask(GL_TRUE);
    }
}

// Every instance of this view in one buffer upload.
void GlPasses::UploadInstances() {
    const std::vector<InstanceData>& instances = queue_.instances();
    // With nothing to send the buffer keeps its old contents.
    if (instances.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // A new store each time spares the driver waiting for draws that still read the previous
    // view's instances. The firstInstance numbers of the draw items count into this array, so the
    // upload comes after the queue's Build and before any draw.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(InstanceData)), instances.data(), GL_STREAM_DRAW);
}

// Names of 0 are ignored by GL, so any mix of existing and missing buffers can be deleted.
// Clearing the sizes and targetsMade_ makes the next EnsureTargets build everything again.
void GlPasses::DeleteTargets() {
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
// Zero samples means plain storage. The new buffer stays bound, and the caller owns the name it
// gets back.
GLuint MakeRenderbuffer(GLenum format, int samples, int w, int h) {
    GLuint rb = 0;
    glGenRenderbuffers(1, &rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    if (samples > 0) glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, w, h);
    else glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
    return rb;
}

// The storage is fixed in size and has a single level, so another size needs a new texture and the
// filter must not be a mipmapped one. Clamping keeps a filtered read at the border from mixing in
// the opposite edge.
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
void GlPasses::EnsureTargets(int w, int h) {
    int maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // At most four samples, however many the level asks for: a level of 8 on a driver that allows
    // 16 gives 4.
    int samples = std::clamp(res_.level().antiAliasing, 0, std::min(4, maxSamples));
    // A software rasteriser has no on-chip sample memory: every sample is shaded, stored
    // and resolved in main memory, which doubles the frame at two samples. A phone's tile
    // memory resolves them almost for free, so the level's samples are kept there.
    if (samples == 1 || ctx_.softwareRasteriser()) samples = 0;
    // At 0.75 a 1280x720 screen gets a 960x540 scene. The lower bound of one pixel keeps a tiny
    // window from asking for empty storage.
    float scale = std::clamp(res_.level().renderScale, 0.25f, 1.0f);
    int sw = std::max(1, static_cast<int>(std::lround(static_cast<float>(w) * scale)));
    int sh = std::max(1, static_cast<int>(std::lround(static_cast<float>(h) * scale)));
    // Called again with nothing changed, this keeps the buffers. The comparison uses the clamped
    // and rounded values, so a change of level that leads to the same sizes and samples rebuilds
    // nothing.
    if (w == targetW_ && h == targetH_ && samples == samples_ && sw == sceneW_ && sh == sceneH_ && targetsMade_) return;
    // Comes before the assignments below, because DeleteTargets sets the sizes to zero.
    DeleteTargets();
    targetW_ = w;
    targetH_ = h;
    sceneW_ = sw;
    sceneH_ = sh;
    // Taken from the rounded width and not from the level's scale: 1001 pixels at 0.5 become 501,
    // so the scale is about 0.5005. The width must not be zero.
    sceneScale_ = static_cast<float>(sw) / static_cast<float>(w);
    samples_ = samples;
    Totals().samples = samples;
    // Judged by the rounded sizes, so a scale just under 1 that rounds back to the full size costs
    // no extra buffer and no upscale.
    const bool scaled = sw != w || sh != h;
    Totals().sceneW = sw;
    Totals().sceneH = sh;

    targetsMade_ = true;
    if (!ctx_.direct()) {
        resolveColor_ = MakeColorTexture(w, h, GL_NEAREST);
        glGenFramebuffers(1, &resolveFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveColor_, 0);
        // Depth is needed here only when the scene itself is drawn into this buffer. The overlay
        // is drawn without a depth test.
        if (!scaled && samples_ == 0) {
            resolveDepth_ = MakeRenderbuffer(GL_DEPTH_COMPONENT24, 0, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, resolveDepth_);
        }
    }
    if (scaled) {
        // Linear filtering, because Post reads this texture at a larger size than it has.
        scaledColor_ = MakeColorTexture(sw, sh, GL_LINEAR);
        glGenFramebuffers(1, &scaledFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, scaledFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, scaledColor_, 0);
        // With multisampling the scene's depth is in msDepth_, and this buffer only receives the
        // resolved colour.
        if (samples_ == 0) {
            scaledDepth_ = MakeRenderbuffer(GL_DEPTH_COMPONENT24, 0, sw, sh);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, scaledDepth_);
        }
    }
    if (samples_ > 0) {
        // The same format as MakeColorTexture uses, since a multisample resolve needs matching
        // colour formats.
        msColor_ = MakeRenderbuffer(GL_RGBA8, samples_, sw, sh);
        msDepth_ = MakeRenderbuffer(GL_DEPTH_COMPONENT24, samples_, sw, sh);
        glGenFramebuffers(1, &msFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, msFbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth_);
        // Asked only once both attachments are in place, as a framebuffer is judged as a whole.
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            Log::Warning("Multisampled frame buffer is not supported; drawing without anti-aliasing");
            // Written into the level itself, so the call below works out zero samples and cannot
            // come back to this branch, and later frames do not try again.
            res_.level().antiAliasing = 0;
            DeleteTargets();
            EnsureTargets(w, h);
        }
    }
}

GLuint GlPasses::SceneFbo() const { return msFbo_ ? msFbo_ : scaledFbo_ ? scaledFbo_ : FinalFbo(); }
// Framebuffer 0 is the window's own buffer.
GLuint GlPasses::FinalFbo() const { return ctx_.direct() ? 0 : resolveFbo_; }

// Fits the sun's box around the view and its casters, and fills lightViewProj_ and the shadow
// values of frame_. The sun may be null, the camera may not. Each early return leaves shadowsOn_
// false. It changes the caster list, so it runs after the queue's Collect and before its Build.
void GlPasses::BuildShadow(Camera* cam, Light* sun) {
    shadowsOn_ = false;
    // The light's own mode can ask for less than the level offers, never more.
    ShadowTechnique asked = !sun || sun->shadows == LightShadows::None ? ShadowTechnique::None
                            : sun->shadows == LightShadows::Hard      ? ShadowTechnique::SingleTap
                                                                      : ShadowTechnique::Soft;
    // std::min compares the enum's values, so the techniques must stay declared from None up to
    // Soft. A soft light on a level that allows SingleTap gets SingleTap.
    frameShadows_ = std::min(asked, res_.level().shadows);
    // The None test has to stay first: it also covers a null sun, which the next test reads.
    if (frameShadows_ == ShadowTechnique::None || sun->shadowStrength <= 0.0f || queue_.casters().empty()) return;
    // The smaller of the two settings wins, within the limits: 2048 and 1024 give 1024, while 2048
    // and 128 give 256.
    int res = std::clamp(std::min(RenderSettings::shadowResolution, res_.level().shadowResolution), 256, 4096);
    if (res != shadowSize_) {
        if (!shadowFbo_) glGenFramebuffers(1, &shadowFbo_);
        // The storage of a texture made with glTexStorage2D cannot be resized, so a new resolution
        // needs a new texture. The first time the name is 0 and the call does nothing.
        glDeleteTextures(1, &shadowTex_);
        glGenTextures(1, &shadowTex_);
        glBindTexture(GL_TEXTURE_2D, shadowTex_);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_DEPTH_COMPONENT24, res, res);
        // No filter has the value 0, so the comparison below sets the filter on the new texture,
        // which would otherwise keep GL's defaults.
        shadowFilter_ = 0;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // With this mode a shader's read returns the result of comparing its own depth with the
        // stored one, and not the stored depth.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
        GLenum none = GL_NONE;
        // The framebuffer has depth only. The draw and read buffer choices are part of the
        // framebuffer's state, so setting them once is enough.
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
    // Keeps the near distance above zero and the far one at least 0.1 beyond it, so the slice of
    // the view always has some depth. The shortest limit counts: a far plane of 500 with shadow
    // distances of 80 and 50 gives f = 50.
    float n = std::max(cam->nearClipPlane, 1e-3f);
    float f = std::max(n + 0.1f, std::min({cam->farClipPlane, RenderSettings::shadowDistance, res_.level().shadowDistance}));
    // Half the view's height at distance 1, about 0.577 for 60 degrees. The clamp keeps the
    // tangent positive and finite.
    float th = std::tan(Mathf::Clamp(cam->fieldOfView, 1.0f, 170.0f) * 0.5f * Mathf::Deg2Rad);
    float aspect = cam->aspect();
    Vector3 corners[8];
    int k = 0;
    // The four corners of the view at n, then the four at f. At 60 degrees and a distance of 10
    // they lie about 5.77 above and below the axis.
    for (float d : {n, f})
        for (float sy : {-1.0f, 1.0f})
            for (float sx : {-1.0f, 1.0f})
                corners[k++] = ct->position() + ct->rotation() * Vector3(sx * d * th * aspect, sy * d * th, d);
    Vector3 center(0.0f);
    for (const Vector3& c : corners) center += c / 8.0f;
    float radius = 0.0f;
    for (const Vector3& c : corners) radius = std::max(radius, glm::length(c - center));
    // A very small view would otherwise give a box with almost no size, and the box's sides are
    // divided by further down.
    radius = std::max(radius, 1.0f);

    Vector3 dir = SafeNormalize(sun->transform()->forward());
    // A light without a usable direction is taken to shine straight down.
    if (dir == Vector3(0.0f)) dir = Vector3(0, -1, 0);
    // lookAt needs an up vector that is not parallel to the direction. Above 0.99 the light is
    // within about 8 degrees of vertical, so z takes over from y.
    Vector3 up = std::fabs(dir.y) > 0.99f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
    // Looking from the origin makes this a pure rotation. The light's axes then do not move with
    // the camera, which the snapping to texels below depends on.
    Matrix4 lightRot = glm::lookAt(Vector3(0.0f), dir, up);
    const Vector3 lc = Vector3(lightRot * Vector4(center, 1.0f));
    const float back = 80.0f;  // casters behind the view (towards the sun) still throw shadows in
    // lookAt faces along negative z while ortho takes distances ahead, hence the minus signs. With
    // lc.z = -100 and a radius of 30 the range is -10 to 130; a negative near distance is fine for
    // a parallel projection.
    const float zNear = -lc.z - radius - back, zFar = -lc.z + radius;

    // Casters outside the light's box around the view cannot reach the view.
    Plane planes[6];
    GeometryUtility::CalculateFrustumPlanes(glm::ortho(lc.x - radius, lc.x + radius, lc.y - radius, lc.y + radius, zNear, zFar) * lightRot,
                                            planes);
    // lo starts at the box's high corner and hi at its low one: an empty rectangle, ready to be
    // grown by minimum and maximum.
    Vector2 lo(lc.x + radius, lc.y + radius), hi(lc.x - radius, lc.y - radius);
    queue_.CullCasters(planes, lightRot, lo, hi);
    if (queue_.casters().empty()) return;

    // Nothing is shadowed outside the casters' outline seen from the sun, so the map covers
    // only that (within the view's reach): a car alone gets the whole map, sharp at any
    // resolution. The size goes in steps and the centre snaps to texels, so the edges stay put.
    lo = glm::max(lo, Vector2(lc.x - radius, lc.y - radius));
    // A caster that sticks out of the view's box must not stretch the map beyond it.
    hi = glm::min(hi, Vector2(lc.x + radius, lc.y + radius));
    const Vector2 mid = (lo + hi) * 0.5f;
    // The longer side decides, as the map is square. Casters covering 4 by 2 units give 2 * 1.25 +
    // 0.25 = 2.75.
    float half = std::max(hi.x - lo.x, hi.y - lo.y) * 0.5f * 1.25f + 0.25f;  // the fade at the map's sides stays clear of them
    // Rounded up to the next half unit, so 2.75 becomes 3.0, and never more than the view's
    // radius. Small movements of the casters then leave the texel size unchanged.
    half = std::min(radius, std::ceil(half * 2.0f) * 0.5f);
    const float texel = 2.0f * half / static_cast<float>(res);
    // Moves the centre by whole texels only. With half = 3 and a 1024 map a texel is about
    // 0.00586, and a middle of 10 snaps to about 9.996.
    const float cx = std::floor(mid.x / texel) * texel, cy = std::floor(mid.y / texel) * texel;
    Matrix4 proj = glm::ortho(cx - half, cx + half, cy - half, cy + half, zNear, zFar);
    lightViewProj_ = proj * lightRot;
    // Takes the -1 to 1 range of clip space to the 0 to 1 range of texture coordinates and depth:
    // halved first, then moved by a half. The shadow pass itself draws with lightViewProj_,
    // without this step.
    Matrix4 bias = glm::translate(Matrix4(1.0f), Vector3(0.5f)) * glm::scale(Matrix4(1.0f), Vector3(0.5f));
    ToFloats(bias * lightViewProj_, frame_.shadowMatrix);
    const float depthRange = zFar - zNear;
    frame_.shadowParams[0] = Mathf::Clamp01(sun->shadowStrength);
    frame_.shadowParams[1] = sun->shadows == LightShadows::Soft ? 2.0f : 1.0f;
    frame_.shadowParams[2] = 1.0f / static_cast<float>(res);
    // Turns a bias in world units into the map's 0 to 1 depth. The range is twice the radius plus
    // 80, so at a radius of 30 a bias of 0.05 becomes 0.05 / 140, about 0.00036.
    frame_.shadowParams[3] = std::max(0.0f, sun->shadowBias) / depthRange;
    // Scaled by the texel's size, so a coarser map gets a larger offset.
    frame_.shadowExtra[0] = std::max(0.0f, sun->shadowNormalBias) * texel;
    // Every point of the view nearer than f lies inside the light's box, so fading out by f hides its end.
    frame_.shadowExtra[1] = n + (f - n) * 0.8f;
    frame_.shadowExtra[2] = f;
    // Sorted after the culling and before DrawCamera calls Build, so the order is settled when the
    // instances are laid out.
    queue_.SortCasters();
    shadowsOn_ = !queue_.casters().empty();
}

// Fills the rest of frame_ and sends the whole block to the GPU. It runs after BuildShadow, whose
// shadow values go up in the same block. The sun may be null.
void GlPasses::FillFrameBlock(Camera* cam, const Matrix4& view, const Matrix4& viewProj, Light* sun) {
    ToFloats(viewProj, frame_.viewProj);
    ToFloats(view, frame_.view);
    Vector3 cp = cam->transform()->position();
    // The fourth component carries the time.
    ToFloats(Vector4(cp, Time::time()), frame_.cameraPos);
    if (sun) {
        // The vector points towards the sun, the opposite of the way the light shines. A last
        // component of 1 marks that there is a sun.
        Vector3 toSun = -SafeNormalize(sun->transform()->forward());
        ToFloats(Vector4(toSun, 1.0f), frame_.sunDir);
        Color c = sun->color * std::max(0.0f, sun->intensity) * RenderSettings::grade.light;
        ToFloats(Vector4(c.r, c.g, c.b, 1.0f), frame_.sunColor);
    } else {
        // Without a sun the direction is still a unit vector, but the last component is 0 and the
        // colour black.
        ToFloats(Vector4(0, 1, 0, 0), frame_.sunDir);
        ToFloats(Vector4(0.0f), frame_.sunColor);
    }
    const Color amb = RenderSettings::ambientLight * RenderSettings::grade.shade;
    ToFloats(Vector4(amb.r, amb.g, amb.b, 1.0f), frame_.ambient);
    const Color fc = RenderSettings::fogColor * RenderSettings::grade.fog;
    ToFloats(Vector4(fc.r, fc.g, fc.b, 1.0f), frame_.fogColor);
    // The first value is the fog mode as a number, or 0 when fog is off.
    ToFloats(Vector4(RenderSettings::fog ? static_cast<float>(RenderSettings::fogMode) : 0.0f, RenderSettings::fogStartDistance,
                     RenderSettings::fogEndDistance, RenderSettings::fogDensity),
             frame_.fogParams);
    // When BuildShadow returns early, frame_ can still hold the strength of an earlier view.
    if (!shadowsOn_) frame_.shadowParams[0] = 0.0f;

    // The four point lights nearest the camera that reach into its view light everything.
    int count = 0;
    Light* chosen[4] = {};
    float dist[4] = {};
    for (Light* l : Light::All()) {
        if (l->type != LightType::Point || l->intensity <= 0.0f || l->range <= 0.0f) continue;
        if ((l->cullingMask & cam->cullingMask) == 0) continue;
        // Measured to the edge of the light's range, and negative inside it. A light 12 away with
        // range 10 counts as 2 and goes before one 5 away with range 1, which counts as 4.
        float d = glm::length(l->transform()->position() - cp) - l->range;
        if (count < 4) {
            chosen[count] = l;
            dist[count++] = d;
            continue;
        }
        // All four places are taken: the farthest of the chosen lights gives way if this one is
        // nearer. The chosen lights are in no particular order.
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
            // frame_ lives on between views, so an unused place must be cleared or a light of the
            // previous view would stay on.
            ToFloats(Vector4(0.0f), frame_.pointPos[i]);
            ToFloats(Vector4(0.0f), frame_.pointColor[i]);
        }
    }
    glBindBuffer(GL_UNIFORM_BUFFER, frameUbo_);
    // The struct goes up as raw bytes, so its layout must match the uniform block the shaders
    // declare.
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(FrameBlock), &frame_);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, frameUbo_);
}

// Points the instance attributes at the run that begins at `first`. OpenGL ES 3.0 has no draw call
// with a starting instance, so the start goes into the byte offsets. The mesh's vertex array must
// be bound, since it records these pointers. The model matrix takes locations 4 to 7, one column
// of 16 bytes each.
void GlPasses::BindInstanceAttribs(uint32_t first, bool full) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const size_t base = static_cast<size_t>(first) * sizeof(InstanceData);
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                              reinterpret_cast<void*>(base + offsetof(InstanceData, model) + c * 16));
    // WebGL refuses a draw with an enabled attribute that has no buffer, so there the last two are
    // set even when `full` is false.
    if (!full && !kWebGl) return;  // a first draw in the shadow pass leaves 8 and 9 without a buffer
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData), reinterpret_cast<void*>(base + offsetof(InstanceData, color)));
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData), reinterpret_cast<void*>(base + offsetof(InstanceData, params)));
}

// Draws the casters' depth as seen from the sun. The instances must be uploaded first. It leaves
// the shadow framebuffer and its viewport set, so DrawCamera binds the scene's own afterwards.
void GlPasses::DrawShadowPass() {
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
    // Pushes the stored depth away from the light, more on surfaces steep to it, so that a lit
    // surface does not shadow itself.
    glPolygonOffset(1.5f, 2.0f);
    glUseProgram(res_.shadowProgram());
    glUniformMatrix4fv(res_.shadowLightViewProj(), 1, GL_FALSE, &lightViewProj_[0][0]);
    for (const DrawGroup& run : queue_.casterDraws()) {
        // One draw covers the run: its first caster gives the mesh and the place where its
        // run.count consecutive instances begin.
        const DrawItem& first = queue_.casters()[run.first];
        GpuMesh* gm = res_.Upload(first.mesh);
        if (gm->indexCount > 0) {
            glBindVertexArray(gm->vao);
            BindInstanceAttribs(first.firstInstance, false);
            glDrawElementsInstanced(GL_TRIANGLES, gm->indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(run.count));
            // Three indices make a triangle: 300 indices drawn for 5 instances count as 500.
            CountDraw(gm->indexCount / 3 * static_cast<int>(run.count));
            ++stats_.shadowDrawCalls;
            stats_.shadowTriangles += gm->indexCount / 3 * static_cast<int>(run.count);
        }
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindVertexArray(0);
}

// Sets blending and depth writing together. Opaque kinds write depth; blended ones do not, so a
// see-through surface does not hide what is drawn after it. The depth test itself is left alone.
void GlPasses::ApplyBlend(ShaderKind kind) {
    switch (kind) {
        case ShaderKind::Lit:
        case ShaderKind::Unlit:
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
            break;
        case ShaderKind::AdditiveParticles:
            glEnable(GL_BLEND);
            // The source's alpha plays no part here, so any fading has to be in the colour
            // already.
            glBlendFunc(GL_ONE, GL_ONE);
            glDepthMask(GL_FALSE);
            break;
        default:
            glEnable(GL_BLEND);
            // Alpha has its own factors so that coverage adds up: 0.5 over 0.5 gives 0.75, where
            // the colour's factors would give 0.5.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            break;
    }
}

// Draws `count` instances in one call. Only items[0] is read, so the run must share one mesh and
// one material and have its instances side by side, and it must not be empty.
void GlPasses::DrawMeshRange(const DrawItem* items, uint32_t count, bool transparent) {
    const DrawItem& first = items[0];
    Material* m = first.material;
    ShaderKind kind = m->shaderKind();
    // frameShadows_ can name a technique even when BuildShadow gave up later on, so shadowsOn_ is
    // asked first.
    const MeshProgram* program = res_.ProgramFor(kind, shadowsOn_ ? frameShadows_ : ShadowTechnique::None);
    if (!program) return;
    const MeshProgram& prog = *program;
    glUseProgram(prog.id);
    ApplyBlend(kind);
    // ApplyBlend turns depth writing off for particle shaders. A mesh that uses one in the opaque
    // list still has to hide what lies behind it.
    if (!transparent && (kind == ShaderKind::AdditiveParticles || kind == ShaderKind::AlphaParticles)) glDepthMask(GL_TRUE);
    // A shield shows its inner side too, whatever its material says.
    bool cull = !m->doubleSided && kind != ShaderKind::Shield;
    if (cull) glEnable(GL_CULL_FACE);
    else glDisable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0);
    bool hasTex = m->mainTexture != nullptr;
    glBindTexture(GL_TEXTURE_2D, hasTex ? res_.Upload(m->mainTexture.get(), res_.level().textureFilter) : res_.whiteTexture());
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTex_ ? shadowTex_ : 0);
    glActiveTexture(GL_TEXTURE0);
    glUniform4f(prog.mainTexST, m->mainTextureScale.x, m->mainTextureScale.y, m->mainTextureOffset.x, m->mainTextureOffset.y);
    Color e = m->GetColor(Shader::EmissionColorId());
    glUniform4f(prog.emission, e.r, e.g, e.b, 0.0f);
    glUniform4f(prog.material, m->GetFloat(Shader::SmoothnessId()), m->vertexColors ? 1.0f : 0.0f, 0.0f, 0.0f);
    GpuMesh* gm = res_.Upload(first.mesh);
    if (gm->indexCount <= 0) return;
    glBindVertexArray(gm->vao);
    BindInstanceAttribs(first.firstInstance, true);
    glDrawElementsInstanced(GL_TRIANGLES, gm->indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
    CountDraw(gm->indexCount / 3 * static_cast<int>(count));
}

// Builds one world-space quad per particle on the CPU, then draws the system in one call. The cast
// relies on DrawCamera sending only items of the Particles kind here.
void GlPasses::DrawParticles(const DrawItem& item, Camera* cam, const Matrix4& view) {
    auto* pr = static_cast<ParticleSystemRenderer*>(item.renderer);
    ParticleSystem* ps = pr->system();
    const auto& parts = ps->particles();
    if (parts.empty()) return;
    Material* m = item.material;
    // particleVerts_ gathers the whole view's quads, so this marks where the system's own begin.
    const size_t first = particleVerts_.size();
    const Matrix4 toWorld = ps->simulationToWorld();
    const bool local = ps->main.simulationSpace == ParticleSystemSimulationSpace::Local;
    // Particles simulated in local space need the system's transform: positions take the whole
    // matrix, velocities only the rotation, and sizes the x scale. In world space the values are
    // used as they are.
    const Quaternion rot = local ? ps->transform()->rotation() : IdentityRotation();
    const float sizeScale = local ? std::max(std::fabs(ps->transform()->lossyScale().x), 1e-6f) : 1.0f;
    // The columns of the inverted view matrix are the camera's right, up, backward direction and
    // position, hence the minus sign for forward.
    Matrix4 camWorld = glm::inverse(view);
    Vector3 right(camWorld[0]), up(camWorld[1]), camPos(camWorld[3]);
    Vector3 fwd = -Vector3(camWorld[2]);
    const float th = std::tan(Mathf::Clamp(cam->fieldOfView, 1.0f, 170.0f) * 0.5f * Mathf::Deg2Rad);
    // maxParticleSize is a share of the view's height. With 0.5 and 60 degrees this is about
    // 0.577, so at a depth of 10 the limit is 5.77, half of the 11.5 units seen there.
    const float maxScreen = std::max(0.0f, pr->maxParticleSize) * 2.0f * th;

    for (const Particle& p : parts) {
        Vector3 pos = local ? Vector3(toWorld * Vector4(p.position, 1.0f)) : p.position;
        float size = std::fabs(p.size) * sizeScale;
        float depth = glm::dot(pos - camPos, fwd);
        // No limit applies to an orthographic camera, to particles behind the camera or when the
        // limit is 0.
        if (!cam->orthographic && depth > 0.0f && maxScreen > 0.0f) size = std::min(size, maxScreen * depth);
        Color c = p.color;
        uint8_t r = ColorByte(c.r), g = ColorByte(c.g), b = ColorByte(c.b), a = ColorByte(c.a);
        Vector3 q[4];
        const float hs = size * 0.5f;
        switch (pr->renderMode) {
            case ParticleSystemRenderMode::Stretch: {
                Vector3 v = local ? rot * p.velocity : p.velocity;
                float speed = glm::length(v);
                Vector3 toCam = camPos - pos;
                // The cross product is at right angles to both the flight and the line of sight,
                // so the streak shows its broad side. It vanishes for a particle at rest or one
                // flying straight at the camera, which is then drawn as a plain billboard.
                Vector3 side = speed > 1e-5f ? glm::cross(v / speed, toCam) : Vector3(0.0f);
                float sl = glm::length(side);
                if (sl > 1e-6f) {
                    Vector3 dir = v / speed;
                    side *= hs / sl;
                    // A size of 0.2 with lengthScale 2, plus a speed of 10 with velocityScale 0.1,
                    // gives 0.4 + 1 = 1.4. The streak is centred on the particle.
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
                // Turns the camera's right and up axes by the particle's angle, in radians, so the
                // quad spins but keeps facing the camera.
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
                // Dropping the height makes the quad turn about the vertical axis only. Seen from
                // straight above or below no direction is left, and the camera's right is used.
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
        // The corners go round the quad in order, as the indices from EnsureQuadIndices expect.
        for (int i = 0; i < 4; ++i) particleVerts_.push_back({q[i].x, q[i].y, q[i].z, uvs[i][0], uvs[i][1], r, g, b, a});
    }
    const uint32_t quads = static_cast<uint32_t>((particleVerts_.size() - first) / 4);
    stats_.particles += static_cast<int>(quads);

    // Upload just this system's quads; systems are few and each needs its own state anyway.
    EnsureQuadIndices(quads);
    glUseProgram(res_.particleProgram());
    ShaderKind kind = m->shaderKind();
    bool additive = kind == ShaderKind::AdditiveParticles;
    // A material of some other kind is blended as a transparent one, so particles do not write
    // depth whatever their shader.
    if (additive || kind == ShaderKind::AlphaParticles) ApplyBlend(kind);
    else ApplyBlend(ShaderKind::UnlitTransparent);
    glDisable(GL_CULL_FACE);
    Color tint = m->color();
    Vector4 v;
    // Values in the renderer's property block take the place of the material's, here and for alpha
    // and flash below.
    if (pr->propertyBlock().TryGet(Shader::BaseColorId(), v)) tint = {v.x, v.y, v.z, v.w};
    float alpha = m->GetFloat(Shader::AlphaId()), flash = m->GetFloat(Shader::FlashId());
    if (pr->propertyBlock().TryGet(Shader::AlphaId(), v)) alpha = v.x;
    if (pr->propertyBlock().TryGet(Shader::FlashId(), v)) flash = v.x;
    glUniform4f(res_.particleTint(), tint.r, tint.g, tint.b, tint.a);
    bool hasTex = m->mainTexture != nullptr;
    glUniform4f(res_.particleMaterial(), hasTex ? 1.0f : 0.0f, additive ? 1.0f : 0.0f, alpha, flash);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, hasTex ? res_.Upload(m->mainTexture.get(), TextureFilter::Trilinear) : res_.whiteTexture());
    DrawParticleQuads(first, quads);
}

// Every quad uses the same index pattern, so the buffer depends only on the count and is rewritten
// only to grow. Growth at least doubles: with room for 256, a need of 300 gives 512.
void GlPasses::EnsureQuadIndices(uint32_t quads) {
    if (quads <= quadCapacity_) return;
    uint32_t cap = std::max<uint32_t>(quads, quadCapacity_ * 2);
    cap = std::max<uint32_t>(cap, 256);
    quadScratch_.resize(static_cast<size_t>(cap) * 6);
    for (uint32_t i = 0; i < cap; ++i) {
        uint32_t v = i * 4;
        uint32_t* o = &quadScratch_[static_cast<size_t>(i) * 6];
        // Two triangles that share the diagonal from corner 0 to corner 2. Quad 1 starts at vertex
        // 4 and gets 4, 6, 5 and 4, 7, 6.
        o[0] = v;
        o[1] = v + 2;
        o[2] = v + 1;
        o[3] = v;
        o[4] = v + 3;
        o[5] = v + 2;
    }
    // Bound first, because binding an index buffer changes whichever vertex array is current.
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(quadScratch_.size() * sizeof(uint32_t)), quadScratch_.data(),
                 GL_STATIC_DRAW);
    quadCapacity_ = cap;
}

// Uploads `quads` camera-facing quads of the frame's particle vertices from `first` and draws
// them with the particle program and state already set.
void GlPasses::DrawParticleQuads(size_t first, uint32_t quads) {
    // Needs at least one quad, and EnsureQuadIndices called for that many beforehand.
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    // Only this batch is sent, so its first vertex becomes number 0 and the shared indices fit
    // without an offset.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads * 4 * sizeof(ParticleVertex)), &particleVerts_[first], GL_STREAM_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex), reinterpret_cast<void*>(offsetof(ParticleVertex, x)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex), reinterpret_cast<void*>(offsetof(ParticleVertex, u)));
    // Normalised, so a colour byte of 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ParticleVertex), reinterpret_cast<void*>(offsetof(ParticleVertex, r)));
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT, nullptr);
    CountDraw(static_cast<int>(quads * 2));
}

// Halos around the small emissive parts of this view, in one draw: soft additive discs
// facing the camera, tested against the scene's depth so whatever stands in front hides
// them. Each is moved a little towards the camera, so the surface the part sits on does not
// cut it, but not so far that a light facing away shows through its car. Cheaper than a bright pass over a copy of the frame: only the halos' own pixels
// are touched, and the frame stays drawn straight into the window.
void GlPasses::DrawGlows(const Matrix4& view) {
    const Matrix4 camWorld = glm::inverse(view);
    const Vector3 right(camWorld[0]), up(camWorld[1]), camPos(camWorld[3]);
    const size_t first = particleVerts_.size();
    for (const Glow& g : queue_.glows()) {
        Vector3 toCam = camPos - g.center;
        const float d = glm::length(toCam);
        // With the camera at the halo's centre there is no direction to move it in.
        if (d < 1e-3f) continue;
        // The shift is 0.4 of the radius but at most half the way: a radius of 0.5 moves 0.2 from
        // 10 units off, but 0.15 from 0.3 off. Dividing by d gives toCam unit length.
        const Vector3 p = g.center + toCam * (std::min(g.radius * 0.4f, d * 0.5f) / d);
        const Vector3 rx = right * g.radius, ry = up * g.radius;
        const uint8_t r = ColorByte(g.color.r), gg = ColorByte(g.color.g), b = ColorByte(g.color.b);
        const Vector3 q[4] = {p - rx - ry, p + rx - ry, p + rx + ry, p - rx + ry};
        static const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int i = 0; i < 4; ++i) particleVerts_.push_back({q[i].x, q[i].y, q[i].z, uvs[i][0], uvs[i][1], r, gg, b, 255});
    }
    const uint32_t quads = static_cast<uint32_t>((particleVerts_.size() - first) / 4);
    if (quads == 0) return;
    stats_.glows += static_cast<int>(quads);
    EnsureQuadIndices(quads);
    glUseProgram(res_.particleProgram());
    // Adding gives the same sum in any order, so the halos need no sorting. The depth test is
    // still on from DrawCamera.
    ApplyBlend(ShaderKind::AdditiveParticles);
    glDisable(GL_CULL_FACE);
    glUniform4f(res_.particleTint(), 1.0f, 1.0f, 1.0f, 1.0f);
    glUniform4f(res_.particleMaterial(), 0.0f, 1.0f, 1.0f, 0.0f);  // no texture (a soft dot), additive, full alpha, no flash
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, res_.whiteTexture());
    DrawParticleQuads(first, quads);
}

// EnsureTargets must have run, as sceneScale_ and the buffers come from it. Every view clears and
// draws only inside its own rectangle, so several cameras can share the frame.
void GlPasses::DrawCamera(Camera* cam) {
    Rect pr = cam->pixelRect();
    const float k = sceneScale_;  // the 3-D view may be smaller than the screen
    // At a scale of 0.75 a view that starts at 640 and is 640 wide starts at 480 and is 480 wide.
    // The size is rounded and never below one pixel.
    int vx = static_cast<int>(pr.x * k), vy = static_cast<int>(pr.y * k);
    int vw = std::max(1, static_cast<int>(pr.width * k + 0.5f)), vh = std::max(1, static_cast<int>(pr.height * k + 0.5f));
    const Matrix4 view = cam->worldToCameraMatrix();
    const Matrix4 viewProj = cam->projectionMatrix() * view;
    Plane planes[6];
    GeometryUtility::CalculateFrustumPlanes(viewProj, planes);
    const Vector3 camPos = cam->transform()->position();
    const Vector3 camFwd = cam->transform()->forward();

    queue_.Collect(*cam, planes, camPos, camFwd, res_.level().glow, stats_);
    Light* sun = Light::Sun();
    // A sun that shares no layer with the camera counts as missing for both the light and the
    // shadows.
    if (sun && (sun->cullingMask & cam->cullingMask) == 0) sun = nullptr;
    BuildShadow(cam, sun);
    // BuildShadow has culled and sorted the casters by now, so the places the instances get here
    // hold for the draws below.
    queue_.Build(shadowsOn_);
    UploadInstances();

    if (shadowsOn_) DrawShadowPass();

    GLuint sceneFbo = SceneFbo();
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glViewport(vx, vy, vw, vh);
    // The viewport does not limit glClear but the scissor box does, and without it this clear
    // would wipe the other cameras' views.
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
    // Comes after BuildShadow, as the block carries its results, and before the first draw of the
    // scene that reads it.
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
    for (const DrawGroup& g : queue_.opaqueDraws()) {
        // The counter's rise over the draw tells how many triangles it added. With flushTriangles_
        // at 5000, draws of 3000 and 2500 would lead to a flush after the second.
        const int before = stats_.triangles;
        DrawMeshRange(&queue_.opaque()[g.first], g.count, false);
        sinceFlush += stats_.triangles - before;
        if (ctx_.softwareRasteriser() && sinceFlush >= flushTriangles_) {
            glFlush();
            sinceFlush = 0;
        }
    }
    // Emptied once per view; the particle systems and the halos then append to it one after
    // another.
    particleVerts_.clear();
    for (const DrawGroup& run : queue_.transparentDraws()) {
        const DrawItem& it = queue_.transparent()[run.first];
        if (it.kind == DrawItemKind::Particles) DrawParticles(it, cam, view);
        else DrawMeshRange(&it, run.count, true);
    }
    // Last, when the opaque surfaces that can hide a halo are in the depth buffer.
    if (!queue_.glows().empty()) DrawGlows(view);
    if (shadowsOn_) {
        Totals().shadowDrawn = frameShadows_;
        Totals().shadowResolution = shadowSize_;
    }
    // Depth writing goes back on because a later depth clear obeys this mask.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

// Draws into the framebuffer and viewport that Post leaves, and binds neither itself. The batches
// share one upload of vertices and indices and are drawn in list order, later ones on top.
void GlPasses::DrawOverlay() {
    OverlayDrawList& list = OverlayDrawList::Current();
    if (list.batches().empty()) return;
    // The full target size and not the scene's, so the interface stays sharp when the view is
    // scaled down.
    const int w = targetW_, h = targetH_;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glUseProgram(res_.overlayProgram());
    glUniform2f(res_.overlayScreen(), static_cast<float>(w), static_cast<float>(h));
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
        // Additive batches add light but leave the target's alpha as it was.
        if (b.blend == OverlayBlend::Additive) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        if (b.clipped) {
            // Rounded outwards to whole pixels: a clip from 10.3 with a width of 5.2 ends at 15.5
            // and covers pixels 10 to 16, six wide.
            int x0 = static_cast<int>(std::floor(b.clip.x)), y0 = static_cast<int>(std::floor(b.clip.y));
            int x1 = static_cast<int>(std::ceil(b.clip.x + b.clip.width)), y1 = static_cast<int>(std::ceil(b.clip.y + b.clip.height));
            if (x1 <= x0 || y1 <= y0) continue;  // nothing of it is visible
            glEnable(GL_SCISSOR_TEST);
            glScissor(x0, y0, x1 - x0, y1 - y0);
        } else {
            // An earlier clipped batch may have left the scissor test on.
            glDisable(GL_SCISSOR_TEST);
        }
        glBindTexture(GL_TEXTURE_2D, b.texture ? res_.Upload(b.texture, TextureFilter::Trilinear) : res_.whiteTexture());
        // With an index buffer bound the last argument is an offset in bytes: a first index of 6
        // means 24.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(b.firstIndex) * sizeof(uint32_t)));
        CountDraw(static_cast<int>(b.indexCount / 3));
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

}  // namespace rl
