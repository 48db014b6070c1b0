/*
 * Turns meshes, textures and shader sources into GL objects and keeps them in step with their CPU
 * side. Create links the fixed programs and makes this object the live one. PrepareLevel compiles
 * the mesh programs of the current quality level, and ProgramFor hands one out, compiling a
 * missing variant on demand. The two Upload methods hang a GPU record on the mesh or texture on
 * first use, then compare version numbers to send just what changed. That record is known both to
 * its owner and to a list here, so either the owner's release callback or Destroy can free it; all
 * of this needs the GL context current.
 */
#include "platform/render/gl_resources.h"

#include <algorithm>
#include <cstring>

#include "platform/core/log.h"
#include "platform/core/mathf.h"
#include "platform/render/gl_shaders.h"
#include "platform/render/mesh.h"
#include "platform/render/texture.h"

namespace rl {

namespace {

// The resources of the context that is current; a mesh or texture released after its
// context is gone has nothing left on the GPU.
GlResources* g_live = nullptr;

// Coverage textures (one byte a pixel) read as white with the value in alpha. Elsewhere the
// texture's swizzle does that; WebGL has none, so there they go up as luminance-alpha pairs.
struct CoverageUpload {
    GLenum internalFormat, format;
    // Borrowed: points into the caller's source or into the scratch vector, so it must be uploaded
    // before either is changed.
    const void* pixels;
};
// rowLength is the distance between source rows in pixels and may exceed w when just a rectangle
// of a larger image is sent. With w = 2 and rowLength = 8, pixel (1, 1) is read from src[9] and
// lands packed in scratch[6] and scratch[7]. Off WebGL the source pointer passes through, so there
// the caller must describe the row stride to GL itself.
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

// One mipmap level from the one above it: each texel the mean of the two-by-two block
// it covers (a block clipped at an odd edge repeats its last row or column).
void HalveImage(const std::vector<uint8_t>& src, int w, int h, int channels, std::vector<uint8_t>& out, int& ow, int& oh) {
    // Sizes round down but never reach 0, as GL expects of mipmap levels: 5 x 1 gives 2 x 1.
    ow = std::max(1, w / 2);
    oh = std::max(1, h / 2);
    out.resize(static_cast<size_t>(ow) * oh * channels);
    for (int y = 0; y < oh; ++y) {
        // The clamp takes effect when a side is 1, where both samples fall on row 0. With h = 5
        // the two output rows read rows 0 to 3, and row 4 adds nothing.
        const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
        for (int x = 0; x < ow; ++x) {
            const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
            for (int c = 0; c < channels; ++c) {
                auto at = [&](int xx, int yy) { return static_cast<int>(src[(static_cast<size_t>(yy) * w + xx) * channels + c]); };
                const int sum = at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1);
                // Adding 2 before dividing rounds to nearest: texels 0, 0, 1, 1 sum to 2 and give
                // 1, not 0. Four texels of 255 give 1022 / 4 = 255, so the byte cannot overflow.
                out[(static_cast<size_t>(y) * ow + x) * channels + c] = static_cast<uint8_t>((sum + 2) / 4);
            }
        }
    }
}

// Returns 0 with the driver's log in err on failure; on success the caller owns the shader.
GLuint Compile(GLenum type, const char* defines, const char* body, bool withFrame, std::string& err) {
    // GL joins the strings in this order, so the defines come ahead of the body that tests them.
    // An unused frame block is an empty string, which keeps the count at four.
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

// Returns a program the caller owns, or 0 with err set; no shader object is left behind on any
// path.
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
    // Attached shaders are only marked for deletion here; GL frees them when the program goes, so
    // deleting the program later is enough.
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
        // The linker may drop a block the shaders don't use, which gives GL_INVALID_INDEX.
        // Otherwise the block reads whatever buffer is bound at uniform binding 0.
        GLuint idx = glGetUniformBlockIndex(p, "Frame");
        if (idx != GL_INVALID_INDEX) glUniformBlockBinding(p, idx, 0);
    }
    return p;
}

}  // namespace

void MeshProgram::Locate() {
    mainTexST = glGetUniformLocation(id, "uMainTexST");
    emission = glGetUniformLocation(id, "uEmission");
    material = glGetUniformLocation(id, "uMaterial");
    mainTex = glGetUniformLocation(id, "uMainTex");
    shadowMap = glGetUniformLocation(id, "uShadowMap");
    // glUniform1i writes to the program in use, so it must be made current first. It stays current
    // afterwards. A sampler the variant lacks has location -1, which GL ignores.
    glUseProgram(id);
    glUniform1i(mainTex, 0);
    glUniform1i(shadowMap, 1);
}

// The defines of one mesh program variant.
std::string MeshDefines(ShaderKind kind, ShadowTechnique shadows, int pixelLights, bool specular, bool pixelSun) {
    // For example Lit, Soft, two lights, specular and a per-pixel sun give LIT, SHADOWS_SOFT,
    // SPECULAR and PIXEL_LIGHTS 2. Without the per-pixel sun, SPECULAR is left out even when asked
    // for and VERTEX_SUN takes its place.
    std::string d;
    if (kind == ShaderKind::Shield) d += "#define SHIELD\n";
    else if (kind == ShaderKind::Lit) d += "#define LIT\n";
    if (kind == ShaderKind::Lit && shadows == ShadowTechnique::SingleTap) d += "#define SHADOWS_SINGLE\n";
    if (kind == ShaderKind::Lit && shadows == ShadowTechnique::Soft) d += "#define SHADOWS_SOFT\n";
    if (kind == ShaderKind::Lit && specular && pixelSun) d += "#define SPECULAR\n";
    if (kind == ShaderKind::Lit && !pixelSun) d += "#define VERTEX_SUN\n";
    // Kinds other than Lit get a constant 4, so their source does not vary with the level's light
    // count.
    d += "#define PIXEL_LIGHTS " + std::to_string(kind == ShaderKind::Lit ? pixelLights : 4) + "\n";
    return d;
}

bool GlResources::Create(std::string& error) {
    // The mesh programs depend on the quality level and are made before the first frame
    // that needs them (PrepareLevel); these few serve every level.
    shadowProgram_ = Link("", glsl::kShadowVS, glsl::kShadowFS, false, error);
    // Each link runs only if the one before it worked, so error keeps the first failure and the
    // last program's id answers for all four.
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
    // Set only once everything has linked; from here the release callbacks can find the lists they
    // must update.
    g_live = this;
    return true;
}

void GlResources::CreateWhiteTexture() {
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTex_);
    glBindTexture(GL_TEXTURE_2D, whiteTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter expects mipmaps; with only level 0 present the texture would be
    // incomplete and would not sample as white.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

void GlResources::Destroy() {
    // Meshes and textures may outlive the context: forget their GPU side now.
    for (GpuMesh* m : meshes_) {
        glDeleteVertexArrays(1, &m->vao);
        glDeleteBuffers(1, &m->vbo);
        glDeleteBuffers(1, &m->ibo);
        // Clearing both pointers keeps a mesh that dies later from passing on a deleted record,
        // and lets a later Upload start afresh.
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
    glDeleteTextures(1, &whiteTex_);
    whiteTex_ = 0;
    DeleteMeshPrograms();
    for (GLuint p : {shadowProgram_, particleProgram_, overlayProgram_, upscaleProgram_})
        if (p) glDeleteProgram(p);
    // Zeroed so that a repeated call does not delete the same ids twice.
    shadowProgram_ = particleProgram_ = overlayProgram_ = upscaleProgram_ = 0;
    // Another instance may have become the live one since, and its registration must stay.
    if (g_live == this) g_live = nullptr;
}

// Does nothing if the program exists, even if the settings have changed since, so stale programs
// must be deleted first. Light count, specular and sun mode come from level_, which must already
// hold the new level.
bool GlResources::BuildMeshProgram(MeshProgram& prog, ShaderKind kind, ShadowTechnique shadows, std::string& error) {
    if (prog.id) return true;
    std::string defines = MeshDefines(kind, shadows, level_.pixelLightCount, level_.specular, level_.perPixelSun);
    prog.id = Link(defines.c_str(), glsl::kMeshVS, glsl::kMeshFS, true, error);
    if (!prog.id) return false;
    prog.Locate();
    return true;
}

void GlResources::DeleteMeshPrograms() {
    for (MeshProgram* p : {&litPrograms_[0], &litPrograms_[1], &litPrograms_[2], &unlitProgram_, &shieldProgram_}) {
        // The reset brings id back to 0, which is what makes BuildMeshProgram compile again.
        if (p->id) glDeleteProgram(p->id);
        *p = MeshProgram{};
    }
}

bool GlResources::PrepareLevel(std::string& error) {
    // Same version as last time: repeat the earlier result without compiling. A variant that
    // failed later in ProgramFor also counts as a failure here.
    if (levelVersion_ == QualitySettings::version()) {
        if (levelFailed_) error = "the quality level's shaders did not compile";
        return !levelFailed_;
    }
    levelVersion_ = QualitySettings::version();
    QualityLevel next = QualitySettings::Clamped(QualitySettings::current());
    // These settings are compiled into the programs, so a change discards them. The shadow
    // technique is not compared because each technique has its own slot: going from None to Soft
    // keeps slot 0 and compiles just the Soft one. After a failure everything is built anew.
    if (next.pixelLightCount != level_.pixelLightCount || next.specular != level_.specular ||
        next.perPixelSun != level_.perPixelSun || levelFailed_)
        DeleteMeshPrograms();
    // Must precede the builds, which read level_. If the level has no shadows, the second build
    // finds slot 0 already filled and returns at once.
    level_ = next;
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

// Reached through the mesh's gpuRelease pointer, with its gpuData as p. The record is freed in
// either case, but GL objects only if the live instance lists it.
void GlResources::ReleaseMesh(void* p) {
    auto* m = static_cast<GpuMesh*>(p);
    GlResources* r = g_live;
    // The slot is range-checked before it is used as an index, then the entry must be this very
    // record. A record from an earlier context fails that test, and its ids, which could now name
    // other objects, are left alone.
    if (r && m->slot >= 0 && static_cast<size_t>(m->slot) < r->meshes_.size() && r->meshes_[m->slot] == m) {
        glDeleteVertexArrays(1, &m->vao);
        glDeleteBuffers(1, &m->vbo);
        glDeleteBuffers(1, &m->ibo);
        // Removal without shifting: with four records, releasing slot 1 moves the one from slot 3
        // there, rewrites its slot to 1 and drops the tail. Releasing the last one just assigns it
        // to itself.
        r->meshes_[m->slot] = r->meshes_.back();
        r->meshes_[m->slot]->slot = m->slot;
        r->meshes_.pop_back();
    }
    delete m;
}

// Follows the same slot scheme as ReleaseMesh, on the texture list.
void GlResources::ReleaseTexture(void* p) {
    auto* t = static_cast<GpuTexture*>(p);
    GlResources* r = g_live;
    if (r && t->slot >= 0 && static_cast<size_t>(t->slot) < r->textures_.size() && r->textures_[t->slot] == t) {
        glDeleteTextures(1, &t->tex);
        r->textures_[t->slot] = r->textures_.back();
        r->textures_[t->slot]->slot = t->slot;
        r->textures_.pop_back();
    }
    delete t;
}

// Works in three steps: make the record and vertex array once, return early if nothing changed,
// then resend the vertices, and the indices only when the topology version moved. Moving vertices
// alone therefore costs no index upload.
GpuMesh* GlResources::Upload(Mesh* mesh) {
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
        // The index buffer binding is part of the vertex array's state, so it is made while vao is
        // bound. The vertex buffer is captured by the glVertexAttribPointer calls instead.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gm->ibo);
        for (GLuint a = 0; a < 4; ++a) glEnableVertexAttribArray(a);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), reinterpret_cast<void*>(offsetof(GpuVertex, px)));
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), reinterpret_cast<void*>(offsetof(GpuVertex, nx)));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), reinterpret_cast<void*>(offsetof(GpuVertex, u)));
        // GL_TRUE scales the bytes to 0..1, so 255 reaches the shader as 1.0.
        glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GpuVertex), reinterpret_cast<void*>(offsetof(GpuVertex, r)));
        // Attributes 4 to 9 advance once per instance. No buffer is attached to them here; a draw
        // has to point them at its instance data first.
        for (GLuint a = 4; a < 10; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        glBindVertexArray(0);
        mesh->gpuData = gm;
        mesh->gpuRelease = &GlResources::ReleaseMesh;
    }
    if (gm->uploaded && gm->version == mesh->version() && gm->topology == mesh->topologyVersion()) return gm;

    const auto& pos = mesh->vertices();
    const auto& nrm = mesh->normals();
    const auto& uv = mesh->uvs();
    const auto& col = mesh->colors();
    const size_t n = pos.size();
    // One scratch vector serves all meshes, so its contents last only until the next upload.
    vertexScratch_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        GpuVertex& v = vertexScratch_[i];
        v.px = pos[i].x;
        v.py = pos[i].y;
        v.pz = pos[i].z;
        // Normals, uvs and colours may be shorter than the positions: the rest get an up normal,
        // uv (0, 0) and white.
        Vector3 nn = i < nrm.size() ? nrm[i] : Vector3(0, 1, 0);
        v.nx = nn.x;
        v.ny = nn.y;
        v.nz = nn.z;
        Vector2 t = i < uv.size() ? uv[i] : Vector2(0.0f);
        v.u = t.x;
        v.v = t.y;
        Color c = i < col.size() ? col[i] : Color::white();
        v.r = ColorByte(c.r);
        v.g = ColorByte(c.g);
        v.b = ColorByte(c.b);
        v.a = ColorByte(c.a);
    }
    // With another mesh's vertex array still bound, binding an index buffer below would replace
    // that mesh's own.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, gm->vbo);
    // An unchanged vertex count reuses the storage; any other count, or an empty mesh, allocates
    // again. vertexCapacity counts vertices, not bytes.
    if (n == gm->vertexCapacity && n > 0) {
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(n * sizeof(GpuVertex)), vertexScratch_.data());
    } else {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(n * sizeof(GpuVertex)), n ? vertexScratch_.data() : nullptr,
                     GL_DYNAMIC_DRAW);
        gm->vertexCapacity = n;
    }

    if (!gm->uploaded || gm->topology != mesh->topologyVersion()) {
        const auto& tris = mesh->triangles();
        // Drops an incomplete last triangle: 8 indices become 6.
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
            // Drops all the triangles, not just the bad ones, and leaves indexCount at 0.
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
        // Recorded for a rejected index list too, so it is not scanned again until the topology
        // changes.
        gm->topology = mesh->topologyVersion();
    }
    gm->version = mesh->version();
    gm->uploaded = true;
    return gm;
}

// Returns the texture's id and leaves it bound on the active texture unit. The texture is written
// to despite the const parameter, since its record pointer, dirty rectangle and size flag live in
// it. A null asks for no handling here: ctex must point to a texture.
GLuint GlResources::Upload(const Texture2D* ctex, TextureFilter asked) {
    auto* tex = const_cast<Texture2D*>(ctex);
    auto* gt = static_cast<GpuTexture*>(tex->gpuData);
    if (!gt) {
        gt = new GpuTexture();
        gt->owner = tex;
        gt->slot = static_cast<int>(textures_.size());
        textures_.push_back(gt);
        glGenTextures(1, &gt->tex);
        tex->gpuData = gt;
        tex->gpuRelease = &GlResources::ReleaseTexture;
    }
    glBindTexture(GL_TEXTURE_2D, gt->tex);
    const bool alpha = tex->format() == TextureFormat::Alpha8;
    const GLenum format = alpha ? GL_RED : GL_RGBA;
    bool changed = false;
    if (tex->sizeChanged || gt->width != tex->width() || gt->height != tex->height()) {
        // Rows are tightly packed. Under GL's default alignment of 4, a row of five one-byte
        // texels would be read as eight bytes long.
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
        // The rectangle's rows lie a full image width apart in memory. For a 64-wide RGBA texture
        // with dirtyX0 = 4 and dirtyY0 = 2, start is (2 * 64 + 4) * 4 = 528 bytes in. dirtyX1 and
        // dirtyY1 are exclusive.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, tex->width());
        const uint8_t* start = tex->data().data() + (static_cast<size_t>(tex->dirtyY0) * tex->width() + tex->dirtyX0) * bpp;
        const int dw = tex->dirtyX1 - tex->dirtyX0, dh = tex->dirtyY1 - tex->dirtyY0;
        if (alpha && kWebGl) {
            CoverageUpload c = Coverage(start, dw, dh, tex->width(), coverageScratch_);
            // Coverage has already packed the rectangle, so the row length must go back to 0
            // before this upload.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            glTexSubImage2D(GL_TEXTURE_2D, 0, tex->dirtyX0, tex->dirtyY0, dw, dh, c.format, GL_UNSIGNED_BYTE, c.pixels);
        } else {
            glTexSubImage2D(GL_TEXTURE_2D, 0, tex->dirtyX0, tex->dirtyY0, dw, dh, format, GL_UNSIGNED_BYTE, start);
        }
        // This is context-wide state; left set, it would skew the mipmap uploads below and later
        // textures.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        changed = true;
    }
    // A new version with an empty rectangle sends no level 0 data but is still marked as seen.
    if (changed || gt->version != tex->version()) {
        tex->dirtyX0 = tex->dirtyY0 = tex->dirtyX1 = tex->dirtyY1 = 0;
        gt->version = tex->version();
        // The levels are made here rather than by glGenerateMipmap: a software rasteriser
        // draws each level with shaders of its own, compiled on first use (78 ms of the first
        // frame for the road's 64 x 64 texture, against microseconds for a box filter).
        if (tex->mipmaps()) {
            // The whole chain is rebuilt from the CPU image, however small the changed rectangle
            // was.
            const int channels = tex->bytesPerPixel();
            int w = tex->width(), h = tex->height();
            const std::vector<uint8_t>* src = &tex->data();
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            // Runs down to 1 x 1, since GL treats a mipmapped texture with missing levels as
            // incomplete. An 8 x 2 image gives 4 x 1, 2 x 1 and 1 x 1 as levels 1 to 3.
            for (int level = 1; w > 1 || h > 1; ++level) {
                // The two buffers alternate because the previous level, held in the other one, is
                // still being read while this one is written.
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
                                                                : asked;
    // Filter and wrap belong to the texture object, not to the draw, so a texture asked for with
    // two different filters has them set again at each switch.
    if (!gt->paramsSet || gt->applied != filter || gt->wrap != tex->wrapMode || changed) {
        const bool point = filter == TextureFilter::Point;
        // Point ignores the mipmaps and reads level 0. With mipmaps, Trilinear blends two levels,
        // and any other filter takes the nearest level and blends within it.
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

// Returns null when the program cannot be had, so the caller must test for it. The pointer refers
// to a member slot, whose contents DeleteMeshPrograms resets.
const MeshProgram* GlResources::ProgramFor(ShaderKind kind, ShadowTechnique shadows) {
    const bool lit = kind == ShaderKind::Lit || kind == ShaderKind::Transparent;
    if (!lit) shadows = ShadowTechnique::None;
    MeshProgram& prog = kind == ShaderKind::Shield ? shieldProgram_ : lit ? litPrograms_[static_cast<int>(shadows)] : unlitProgram_;
    // After a failure no further compile is tried, which would otherwise repeat at every request.
    // Programs already built are still handed out, and a new quality version clears the way for
    // another try.
    if (!prog.id && !levelFailed_) {
        std::string error;
        // Transparent shares the Lit slots, so it is built as Lit: MeshDefines would otherwise
        // give it none of the lighting defines.
        if (!BuildMeshProgram(prog, lit ? ShaderKind::Lit : kind, shadows, error)) {
            Log::Error("Shader variant failed: " + error);
            levelFailed_ = true;
        }
    }
    return prog.id ? &prog : nullptr;
}

}  // namespace rl
