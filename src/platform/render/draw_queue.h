#pragma once
// What one camera draws, worked out without any graphics API: the renderers its culling
// mask and frustum keep, their shadow casters, the halos of small lights, the order they
// are drawn in and the per-instance values laid out for one upload. The GL passes only
// walk the lists this leaves, so tests can check culling, order and batching with no
// device at all.
//
// Order: opaque items go by queue, material, mesh and distance, so each run of one
// material and mesh is one instanced draw, and the runs then go front to back by their
// nearest member. Transparent items go strictly back to front within a sorting order and
// queue; neighbours of one material and mesh still share a draw. Particle systems are
// transparent items of their own, one draw each.
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/mathf.h"
#include "platform/render/graphics.h"
#include "platform/render/mesh.h"

namespace rl {

class Camera;
class Material;
class Renderer;

enum class DrawItemKind : uint8_t { Mesh, Particles };

struct DrawItem {
    Renderer* renderer;
    Mesh* mesh;
    Material* material;
    float depth;  // of the bounds' centre along the camera's forward axis
    int queue;
    int sortingOrder;
    DrawItemKind kind;
    bool instanceable;
    uint32_t firstInstance;  // filled when instances are laid out
};

// A run of items drawn with one call: [first, first + count) of its list.
struct DrawGroup {
    uint32_t first, count;
    float nearest;
    int queue;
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
bool GlowFor(const Bounds& b, const Color& emission, Glow& out);

// One instance as the mesh programs read it.
struct InstanceData {
    float model[16];
    float color[4];
    float params[4];  // alpha, flash, receives shadows, unused
};
static_assert(sizeof(InstanceData) == 96);

// Matrices and vectors as the GPU's buffers hold them.
inline void ToFloats(const Matrix4& m, float out[16]) { std::memcpy(out, &m[0][0], sizeof(float) * 16); }
inline void ToFloats(const Vector4& v, float out[4]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
    out[3] = v.w;
}

class DrawQueue {
public:
    // Everything `cam` sees of Renderer::All(). Shadow casters are kept whatever the
    // frustum, for the sun's pass to cull by its own box. `glows`: look for halos.
    void Collect(const Camera& cam, const Plane planes[6], const Vector3& camPos, const Vector3& camFwd, bool glows,
                 RenderStats& stats);
    // Keeps the casters whose bounds touch the light's box (`planes`) and widens [lo, hi]
    // by their corners as seen through `lightRot`; then orders them by mesh.
    void CullCasters(const Plane planes[6], const Matrix4& lightRot, Vector2& lo, Vector2& hi);
    void SortCasters();
    void DropCasters() { casters_.clear(); }
    // Sorts the opaque and transparent lists, forms the draws and lays out every instance
    // (the casters' first when `withCasters`) in the order the passes draw them.
    void Build(bool withCasters);

    const std::vector<DrawItem>& opaque() const { return opaque_; }
    const std::vector<DrawItem>& transparent() const { return transparent_; }
    const std::vector<DrawItem>& casters() const { return casters_; }
    // Opaque draws, in drawing order.
    const std::vector<DrawGroup>& opaqueDraws() const { return groups_; }
    // Transparent draws, in drawing order (a particle system is a draw of one).
    const std::vector<DrawGroup>& transparentDraws() const { return transparentRuns_; }
    // Caster draws: runs of one mesh.
    const std::vector<DrawGroup>& casterDraws() const { return casterRuns_; }
    const std::vector<Glow>& glows() const { return glows_; }
    const std::vector<InstanceData>& instances() const { return instances_; }

private:
    void Push(DrawItem& it);

    std::vector<DrawItem> opaque_, transparent_, casters_;
    std::vector<DrawGroup> groups_, transparentRuns_, casterRuns_;
    std::vector<Glow> glows_;
    std::vector<InstanceData> instances_;
};

}  // namespace rl
