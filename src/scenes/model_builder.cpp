#include "scenes/model_builder.h"

#include <cmath>

namespace rl {

Matrix4 RoadItemFrame() {
    // Columns: model x -> item y, model y -> item z, model z -> item x.
    Matrix4 m(0.0f);
    m[0] = Vector4(0, 1, 0, 0);
    m[1] = Vector4(0, 0, 1, 0);
    m[2] = Vector4(1, 0, 0, 0);
    m[3] = Vector4(0, 0, 0, 1);
    return m;
}

uint32_t ModelBuilder::Vert(const Vector3& p, const Vector3& n, const Color& c) {
    v_.push_back(p);
    n_.push_back(n);
    c_.push_back(c);
    return static_cast<uint32_t>(v_.size() - 1);
}

// Turned so that it faces along its vertices' normals, as the built-in shapes are.
void ModelBuilder::Tri(uint32_t a, uint32_t b, uint32_t c) {
    Vector3 face = glm::cross(v_[b] - v_[a], v_[c] - v_[a]);
    if (glm::dot(face, face) < 1e-14f) return;
    if (glm::dot(face, n_[a] + n_[b] + n_[c]) < 0.0f) std::swap(b, c);
    t_.insert(t_.end(), {a, b, c});
}

void ModelBuilder::Add(PrimitiveType type, const Matrix4& local, const Color& c) {
    std::shared_ptr<Mesh> mesh = Primitives::GetMesh(type);
    const Matrix4 m = frame_ * local;
    const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
    const uint32_t base = static_cast<uint32_t>(v_.size());
    const auto& verts = mesh->vertices();
    const auto& norms = mesh->normals();
    for (size_t i = 0; i < verts.size(); ++i)
        Vert(Vector3(m * Vector4(verts[i], 1.0f)), SafeNormalize(nm * norms[i]), c);
    const auto& tris = mesh->triangles();
    for (size_t i = 0; i + 2 < tris.size(); i += 3) Tri(base + tris[i], base + tris[i + 1], base + tris[i + 2]);
}

void ModelBuilder::Box(const Vector3& center, const Vector3& size, const Color& c, const Vector3& euler) {
    Matrix4 m = glm::translate(Matrix4(1.0f), center) * glm::mat4_cast(Euler(euler)) * glm::scale(Matrix4(1.0f), size);
    Add(PrimitiveType::Cube, m, c);
}

void ModelBuilder::Cylinder(const Vector3& a, const Vector3& b, float radius, const Color& c) {
    const Vector3 axis = b - a;
    const float len = glm::length(axis);
    if (len < 1e-5f) return;
    const Quaternion q = FromToRotation(Vector3(0, 1, 0), axis / len);
    // The built-in cylinder is 2 tall and 1 wide.
    Matrix4 m = glm::translate(Matrix4(1.0f), (a + b) * 0.5f) * glm::mat4_cast(q) *
                glm::scale(Matrix4(1.0f), Vector3(radius * 2.0f, len * 0.5f, radius * 2.0f));
    Add(PrimitiveType::Cylinder, m, c);
}

void ModelBuilder::Cone(const Vector3& base, float radius, float height, const Color& c, int segments) {
    const Vector3 tipLocal = base + Vector3(0, height, 0);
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
        const Vector3 nt = SafeNormalize(r * ((d0 + d1) * 0.5f + Vector3(0, slope, 0)));
        Tri(Vert(p0, n0, c), Vert(p1, n1, c), Vert(tip, nt, c));
        const Vector3 down = SafeNormalize(r * Vector3(0, -1, 0));
        const Vector3 center = Vector3(frame_ * Vector4(base, 1.0f));
        Tri(Vert(center, down, c), Vert(p1, down, c), Vert(p0, down, c));
    }
}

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
