#pragma once
// A mesh built at run time: vertices, uvs, colours, 32-bit triangles, normals and bounds.
// CPU-side data lives here; the renderer uploads it when it changes and the physics
// layer builds or refits collision trees from it. Both compare the change counters.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/mathf.h"

namespace rl {

struct Bounds {
    Vector3 center{0.0f};
    Vector3 extents{0.0f};
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    Vector3 size() const { return extents * 2.0f; }
    void Encapsulate(const Vector3& p);
    bool Contains(const Vector3& p) const;
    static Bounds FromMinMax(const Vector3& mn, const Vector3& mx) { return {(mn + mx) * 0.5f, (mx - mn) * 0.5f}; }
};

class Mesh {
public:
    std::string name;

    // Setting vertices with the same count keeps the topology (a refit, not a rebuild).
    void SetVertices(const std::vector<Vector3>& v);
    void SetVertices(const Vector3* v, size_t count);
    void SetNormals(const std::vector<Vector3>& n);
    void SetUVs(const std::vector<Vector2>& uv);
    void SetColors(const std::vector<Color>& c);
    void SetTriangles(const std::vector<uint32_t>& t);
    void SetTriangles(const uint32_t* t, size_t count);
    void Clear();

    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<Vector3>& normals() const { return normals_; }
    const std::vector<Vector2>& uvs() const { return uvs_; }
    const std::vector<Color>& colors() const { return colors_; }
    const std::vector<uint32_t>& triangles() const { return triangles_; }
    int vertexCount() const { return static_cast<int>(vertices_.size()); }

    // Writable views for code that fills buffers in place; call MarkVerticesChanged() after.
    std::vector<Vector3>& MutableVertices() { return vertices_; }
    std::vector<Vector3>& MutableNormals() { return normals_; }
    std::vector<Color>& MutableColors() { return colors_; }
    std::vector<Vector2>& MutableUVs() { return uvs_; }
    void MarkVerticesChanged();
    void MarkAttributesChanged();  // normals, uvs or colours only

    // Each normal is the average of the normals of the faces around its vertex.
    void RecalculateNormals();
    // Where two meshes (or two edges of one) meet at the same points, each side's normals
    // come from its own faces only and the shading breaks along the seam. This gives the
    // vertex pairs a[aFirst + k * aStride] and b[bFirst + k * bStride], k < count, the
    // normalised sum of both, as one welded surface would have. Pairs past either mesh's
    // normals are left alone.
    static void ShareNormals(Mesh& a, size_t aFirst, size_t aStride, Mesh& b, size_t bFirst, size_t bStride, size_t count);
    void RecalculateBounds();
    const Bounds& bounds() const { return bounds_; }

    // Bumped when positions change (topology unchanged) / when triangles or counts change /
    // when any attribute changes.
    uint64_t vertexVersion() const { return vertexVersion_; }
    uint64_t topologyVersion() const { return topologyVersion_; }
    uint64_t version() const { return version_; }

    // Opaque per-backend slot (the GL buffers); the renderer owns what it points to.
    void* gpuData = nullptr;
    void (*gpuRelease)(void*) = nullptr;
    ~Mesh();
    Mesh() = default;
    Mesh(const Mesh& o);
    Mesh& operator=(const Mesh&) = delete;

private:
    std::vector<Vector3> vertices_;
    std::vector<Vector3> normals_;
    std::vector<Vector2> uvs_;
    std::vector<Color> colors_;
    std::vector<uint32_t> triangles_;
    Bounds bounds_;
    uint64_t vertexVersion_ = 0, topologyVersion_ = 0, version_ = 0;
};

}  // namespace rl
