/*
 * Gathers coloured shapes into parallel lists of positions, normals and colours plus a list of
 * triangle indices, and hands them all to one mesh at the end. Each shape first stores its
 * vertices and then joins them by the returned indices, because the triangle step reads stored
 * positions and normals to choose the winding. The current frame is applied as vertices are
 * stored, so changing it affects only later parts. Nothing empties the lists, so a build includes
 * everything added so far.
 */
#include "scenes/model_builder.h"

#include <cmath>

namespace rl {

// A cyclic swap of axes is a pure rotation, so lengths and handedness are kept: the point (1, 2,
// 3) becomes (3, 1, 2).
Matrix4 RoadItemFrame() {
    // Columns: model x -> item y, model y -> item z, model z -> item x.
    Matrix4 m(0.0f);
    m[0] = Vector4(0, 1, 0, 0);
    m[1] = Vector4(0, 0, 1, 0);
    m[2] = Vector4(1, 0, 0, 0);
    m[3] = Vector4(0, 0, 0, 1);
    return m;
}

// The three lists must grow together, since one index addresses all of them. Equal points are not
// merged, so faces meeting at an edge can keep different normals.
uint32_t ModelBuilder::Vert(const Vector3& p, const Vector3& n, const Color& c) {
    v_.push_back(p);
    n_.push_back(n);
    c_.push_back(c);
    return static_cast<uint32_t>(v_.size() - 1);
}

// Turned so that it faces along its vertices' normals, as the built-in shapes are.
void ModelBuilder::Tri(uint32_t a, uint32_t b, uint32_t c) {
    Vector3 face = glm::cross(v_[b] - v_[a], v_[c] - v_[a]);
    // The cross product is twice the triangle's area long, so this drops areas below about 5e-8,
    // whose direction is too uncertain for the test below. Their vertices stay stored.
    if (glm::dot(face, face) < 1e-14f) return;
    if (glm::dot(face, n_[a] + n_[b] + n_[c]) < 0.0f) std::swap(b, c);
    t_.insert(t_.end(), {a, b, c});
}

void ModelBuilder::Add(PrimitiveType type, const Matrix4& local, const Color& c) {
    std::shared_ptr<Mesh> mesh = Primitives::GetMesh(type);
    const Matrix4 m = frame_ * local;
    // The inverse transpose keeps normals perpendicular under uneven scaling. It needs an
    // invertible matrix, so no axis may be scaled to zero.
    const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
    // Taken before the loop grows the list: the mesh counts its indices from 0, so with 24
    // vertices already stored its index 5 becomes 29.
    const uint32_t base = static_cast<uint32_t>(v_.size());
    const auto& verts = mesh->vertices();
    const auto& norms = mesh->normals();
    for (size_t i = 0; i < verts.size(); ++i)
        Vert(Vector3(m * Vector4(verts[i], 1.0f)), SafeNormalize(nm * norms[i]), c);
    const auto& tris = mesh->triangles();
    for (size_t i = 0; i + 2 < tris.size(); i += 3) Tri(base + tris[i], base + tris[i + 1], base + tris[i + 2]);
}

void ModelBuilder::Box(const Vector3& center, const Vector3& size, const Color& c, const Vector3& euler) {
    // Applied right to left: scale, turn, move. The size is therefore measured along the box's own
    // axes, before it is turned.
    Matrix4 m = glm::translate(Matrix4(1.0f), center) * glm::mat4_cast(Euler(euler)) * glm::scale(Matrix4(1.0f), size);
    Add(PrimitiveType::Cube, m, c);
}

namespace {
// Two unit vectors across `axis`, so a ring can be laid around it.
void Across(const Vector3& axis, Vector3& u, Vector3& w) {
    // The helper must not run nearly parallel to the axis, or the cross product would shrink
    // towards zero. For the axis (0, 1, 0) x is used, giving u = (0, 0, 1) and w = (1, 0, 0).
    const Vector3 helper = std::fabs(axis.y) < 0.9f ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
    u = SafeNormalize(glm::cross(helper, axis));
    w = glm::cross(axis, u);
}
}  // namespace

void ModelBuilder::Cylinder(const Vector3& a, const Vector3& b, float radius, const Color& c, int segments, bool caps) {
    const Vector3 axisLocal = b - a;
    const float len = glm::length(axisLocal);
    // Also keeps the division below away from zero; the caps are skipped along with the side.
    if (len < 1e-5f || segments < 3) return;
    const Vector3 dir = axisLocal / len;
    Vector3 u, w;
    Across(dir, u, w);
    const glm::mat3 r(frame_);
    const glm::mat3 nm = glm::transpose(glm::inverse(r));
    auto at = [&](const Vector3& p) { return Vector3(frame_ * Vector4(p, 1.0f)); };
    for (int i = 0; i < segments; ++i) {
        const float a0 = 2.0f * Mathf::PI * static_cast<float>(i) / static_cast<float>(segments);
        const float a1 = 2.0f * Mathf::PI * static_cast<float>(i + 1) / static_cast<float>(segments);
        const Vector3 d0 = u * std::cos(a0) + w * std::sin(a0), d1 = u * std::cos(a1) + w * std::sin(a1);
        const Vector3 n0 = SafeNormalize(nm * d0), n1 = SafeNormalize(nm * d1);
        // Each side owns four vertices, but neighbours get equal normals along their shared edge,
        // so the shading stays round. Twelve segments give 48 vertices and 24 triangles here.
        const uint32_t q0 = Vert(at(a + d0 * radius), n0, c), q1 = Vert(at(a + d1 * radius), n1, c);
        const uint32_t q2 = Vert(at(b + d1 * radius), n1, c), q3 = Vert(at(b + d0 * radius), n0, c);
        Tri(q0, q1, q2);
        Tri(q0, q2, q3);
    }
    if (!caps) return;
    // The caps store their own rim vertices with flat normals, which keeps the edge sharp.
    Disc(b, dir, radius, c, segments);
    Disc(a, -dir, radius, c, segments);
}

void ModelBuilder::Disc(const Vector3& center, const Vector3& normal, float radius, const Color& c, int segments) {
    if (segments < 3) return;
    Vector3 u, w;
    const Vector3 axis = SafeNormalize(normal);
    Across(axis, u, w);
    const Vector3 n = SafeNormalize(glm::transpose(glm::inverse(glm::mat3(frame_))) * axis);
    // A fan from the first rim point: two triangles fewer than one from the centre.
    std::vector<uint32_t> rim;
    rim.reserve(static_cast<size_t>(segments));
    for (int i = 0; i < segments; ++i) {
        const float ang = 2.0f * Mathf::PI * static_cast<float>(i) / static_cast<float>(segments);
        rim.push_back(Vert(Vector3(frame_ * Vector4(center + (u * std::cos(ang) + w * std::sin(ang)) * radius, 1.0f)), n, c));
    }
    // Twelve segments give ten triangles, from (0, 1, 2) to (0, 10, 11).
    for (int i = 1; i + 1 < segments; ++i) Tri(rim[0], rim[static_cast<size_t>(i)], rim[static_cast<size_t>(i + 1)]);
}

void ModelBuilder::Cone(const Vector3& base, float radius, float height, const Color& c, int segments, bool closed) {
    const Vector3 tipLocal = base + Vector3(0, height, 0);
    // How far a side normal tilts upwards. With radius 1 and height 2 it is 0.5, and (1, 0.5) is
    // perpendicular to the side's line (-1, 2). The lower limit avoids dividing by a zero height.
    const float slope = radius / std::max(height, 1e-4f);
    for (int i = 0; i < segments; ++i) {
        const float a0 = 2.0f * Mathf::PI * static_cast<float>(i) / static_cast<float>(segments);
        const float a1 = 2.0f * Mathf::PI * static_cast<float>(i + 1) / static_cast<float>(segments);
        const Vector3 d0(std::sin(a0), 0, std::cos(a0)), d1(std::sin(a1), 0, std::cos(a1));
        const Vector3 p0 = Vector3(frame_ * Vector4(base + d0 * radius, 1.0f));
        const Vector3 p1 = Vector3(frame_ * Vector4(base + d1 * radius, 1.0f));
        const Vector3 tip = Vector3(frame_ * Vector4(tipLocal, 1.0f));
        const glm::mat3 r(frame_);
        const Vector3 n0 = SafeNormalize(r * (d0 + Vector3(0, slope, 0)));
        const Vector3 n1 = SafeNormalize(r * (d1 + Vector3(0, slope, 0)));
        // A tip has no single normal, so each side stores its own tip vertex facing midway between
        // its two edges.
        const Vector3 nt = SafeNormalize(r * ((d0 + d1) * 0.5f + Vector3(0, slope, 0)));
        // C++ leaves the order of these Vert calls open, so the storage order may vary, but each
        // index still matches its point.
        Tri(Vert(p0, n0, c), Vert(p1, n1, c), Vert(tip, nt, c));
        if (!closed) continue;
        const Vector3 down = SafeNormalize(r * Vector3(0, -1, 0));
        const Vector3 center = Vector3(frame_ * Vector4(base, 1.0f));
        Tri(Vert(center, down, c), Vert(p1, down, c), Vert(p0, down, c));
    }
}

// Leaves the builder unchanged, so more parts can be added and another mesh built. The bounds come
// last because they depend on the vertices.
std::shared_ptr<Mesh> ModelBuilder::Build(const std::string& name) const {
    auto m = std::make_shared<Mesh>();
    m->name = name;
    m->SetVertices(v_);
    m->SetNormals(n_);
    m->SetColors(c_);
    m->SetTriangles(t_);
    m->RecalculateBounds();
    return m;
}

}  // namespace rl
