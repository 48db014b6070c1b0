/*
 * Maintains the mesh arrays and the three counters by which other code notices changes. Setting
 * vertices refreshes the bounds but not the normals, so RecalculateNormals has to run after both
 * vertices and triangles are in place, and ShareNormals after that, since it blends the normals
 * already stored.
 */
#include "platform/render/mesh.h"

#include <algorithm>

namespace rl {

void Bounds::Encapsulate(const Vector3& p) {
    // A default box is the point at the origin, not an empty box: adding (4, 0, 0) to it gives
    // centre (2, 0, 0) and extents (2, 0, 0).
    Vector3 mn = glm::min(min(), p), mx = glm::max(max(), p);
    *this = FromMinMax(mn, mx);
}

bool Bounds::Contains(const Vector3& p) const {
    Vector3 d = glm::abs(p - center);
    return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
}

// gpuData and gpuRelease stay null in the copy; sharing them would release the same buffers twice.
Mesh::Mesh(const Mesh& o)
    : name(o.name), vertices_(o.vertices_), normals_(o.normals_), uvs_(o.uvs_), colors_(o.colors_),
      triangles_(o.triangles_), bounds_(o.bounds_), vertexVersion_(1), topologyVersion_(1), version_(1) {}

Mesh::~Mesh() {
    if (gpuRelease && gpuData) gpuRelease(gpuData);
}

void Mesh::SetVertices(const std::vector<Vector3>& v) { SetVertices(v.data(), v.size()); }

void Mesh::SetVertices(const Vector3* v, size_t count) {
    bool sameCount = count == vertices_.size();
    // v must not point into vertices_ itself, which assign does not allow.
    vertices_.assign(v, v + count);
    if (!sameCount) ++topologyVersion_;
    ++vertexVersion_;
    ++version_;
    RecalculateBounds();
}

void Mesh::SetNormals(const std::vector<Vector3>& n) {
    normals_ = n;
    ++version_;
}
void Mesh::SetUVs(const std::vector<Vector2>& uv) {
    uvs_ = uv;
    ++version_;
}
void Mesh::SetColors(const std::vector<Color>& c) {
    colors_ = c;
    ++version_;
}

void Mesh::SetTriangles(const std::vector<uint32_t>& t) { SetTriangles(t.data(), t.size()); }

void Mesh::SetTriangles(const uint32_t* t, size_t count) {
    // Sending the same indices again leaves the topology counter alone, so nothing is rebuilt for
    // it.
    if (count != triangles_.size() || !std::equal(t, t + count, triangles_.begin())) {
        triangles_.assign(t, t + count);
        ++topologyVersion_;
    }
    ++version_;
}

void Mesh::Clear() {
    vertices_.clear();
    normals_.clear();
    uvs_.clear();
    colors_.clear();
    triangles_.clear();
    bounds_ = {};
    ++topologyVersion_;
    ++vertexVersion_;
    ++version_;
}

void Mesh::MarkVerticesChanged() {
    ++vertexVersion_;
    ++version_;
    RecalculateBounds();
}

void Mesh::MarkAttributesChanged() { ++version_; }

void Mesh::RecalculateNormals() {
    normals_.assign(vertices_.size(), Vector3(0.0f));
    // Drops an incomplete last triangle: 8 indices are read as 6.
    const size_t n = triangles_.size() / 3 * 3;
    for (size_t i = 0; i < n; i += 3) {
        uint32_t a = triangles_[i], b = triangles_[i + 1], c = triangles_[i + 2];
        if (a >= vertices_.size() || b >= vertices_.size() || c >= vertices_.size()) continue;
        Vector3 fn = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
        float len = glm::length(fn);
        if (len <= 0.0f) continue;
        // Unit length gives each face the same weight, whatever its area.
        fn /= len;
        normals_[a] += fn;
        normals_[b] += fn;
        normals_[c] += fn;
    }
    for (Vector3& v : normals_) v = SafeNormalize(v);
    ++version_;
}

void Mesh::ShareNormals(Mesh& a, size_t aFirst, size_t aStride, Mesh& b, size_t bFirst, size_t bStride, size_t count) {
    std::vector<Vector3>& na = a.normals_;
    std::vector<Vector3>& nb = b.normals_;
    bool changed = false;
    for (size_t k = 0; k < count; ++k) {
        size_t ia = aFirst + k * aStride, ib = bFirst + k * bStride;
        // Strides are unsigned, so once an index is past the end no later pair can be valid.
        if (ia >= na.size() || ib >= nb.size()) break;
        Vector3 n = SafeNormalize(na[ia] + nb[ib]);
        if (n == Vector3(0.0f)) continue;  // opposite normals: nothing sensible to share
        na[ia] = nb[ib] = n;
        changed = true;
    }
    if (!changed) return;
    ++a.version_;
    if (&b != &a) ++b.version_;
}

void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = {};
        return;
    }
    // Starting from the first vertex instead of zero keeps the origin out of the box.
    Vector3 mn = vertices_[0], mx = vertices_[0];
    for (const Vector3& v : vertices_) {
        mn = glm::min(mn, v);
        mx = glm::max(mx, v);
    }
    bounds_ = Bounds::FromMinMax(mn, mx);
}

}  // namespace rl
