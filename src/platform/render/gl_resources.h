#pragma once
// What the GL renderer keeps on the GPU between frames: meshes and textures (uploaded
// when first drawn and again when they change, released with their owners or with the
// context), the shader programs every level uses, and the mesh programs of the active
// quality level, one variant per shading, shadow technique and light count, compiled
// when the level changes or a light first asks for a variant. Internal to the GL renderer.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/mathf.h"
#include "platform/render/gl_api.h"
#include "platform/render/quality_settings.h"
#include "platform/render/shader.h"
#include "platform/render/texture.h"

namespace rl {

class Mesh;

// A colour channel as the vertex buffers hold it.
inline uint8_t ColorByte(float v) { return static_cast<uint8_t>(Mathf::Clamp01(v) * 255.0f + 0.5f); }

struct GpuVertex {
    float px, py, pz;
    float nx, ny, nz;
    float u, v;
    uint8_t r, g, b, a;
};
static_assert(sizeof(GpuVertex) == 36);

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

struct MeshProgram {
    GLuint id = 0;
    GLint mainTexST = -1, emission = -1, material = -1, mainTex = -1, shadowMap = -1;
    void Locate();
};

// The defines of one mesh program variant.
std::string MeshDefines(ShaderKind kind, ShadowTechnique shadows, int pixelLights, bool specular, bool pixelSun);

class GlResources {
public:
    GlResources() = default;
    GlResources(const GlResources&) = delete;
    GlResources& operator=(const GlResources&) = delete;

    // The programs every level uses; false with the reason.
    bool Create(std::string& error);
    // The texture drawn with when a material has none.
    void CreateWhiteTexture();
    // Forgets every mesh's and texture's GPU side and deletes every program (context current).
    void Destroy();

    // The mesh's buffers, uploaded again if it changed since.
    GpuMesh* Upload(Mesh* mesh);
    // The texture, uploaded again if it changed since, filtered no more than `filter`
    // (a point-filtered texture always is point-filtered).
    GLuint Upload(const Texture2D* tex, TextureFilter filter);

    // Compiles the active quality level's programs if it changed since; false with the
    // reason when one of them does not compile (logged once).
    bool PrepareLevel(std::string& error);
    bool levelIsCurrent() const { return levelVersion_ == QualitySettings::version(); }
    // The program for a material of `kind` under the frame's shadows, compiled now if the
    // level lacked it; null when it does not compile.
    const MeshProgram* ProgramFor(ShaderKind kind, ShadowTechnique shadows);

    QualityLevel& level() { return level_; }
    const QualityLevel& level() const { return level_; }
    GLuint whiteTexture() const { return whiteTex_; }
    GLuint shadowProgram() const { return shadowProgram_; }
    GLuint particleProgram() const { return particleProgram_; }
    GLuint overlayProgram() const { return overlayProgram_; }
    GLuint upscaleProgram() const { return upscaleProgram_; }
    GLint shadowLightViewProj() const { return shadowLightVP_; }
    GLint particleTint() const { return particleTint_; }
    GLint particleMaterial() const { return particleMaterial_; }
    GLint overlayScreen() const { return overlayScreen_; }

private:
    static void ReleaseMesh(void* p);
    static void ReleaseTexture(void* p);
    bool BuildMeshProgram(MeshProgram& prog, ShaderKind kind, ShadowTechnique shadows, std::string& error);
    void DeleteMeshPrograms();

    QualityLevel level_;
    uint64_t levelVersion_ = 0;
    bool levelFailed_ = false;
    MeshProgram litPrograms_[3], unlitProgram_, shieldProgram_;
    GLuint shadowProgram_ = 0, particleProgram_ = 0, overlayProgram_ = 0, upscaleProgram_ = 0;
    GLint shadowLightVP_ = -1, particleTint_ = -1, particleMaterial_ = -1, overlayScreen_ = -1;
    GLuint whiteTex_ = 0;

    std::vector<GpuMesh*> meshes_;
    std::vector<GpuTexture*> textures_;
    std::vector<GpuVertex> vertexScratch_;
    std::vector<uint8_t> mipScratch_[2];  // two mipmap levels at a time while a texture's chain is made
    std::vector<uint8_t> coverageScratch_;
};

}  // namespace rl
