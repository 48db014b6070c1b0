/*
 * Turns simple solids into shared arrays of positions, normals, colours, texture coordinates and
 * triangle indices, and hands them over as one mesh. Each shape computes its points in model
 * space, takes them through the current frame, stores them with Vert and joins them with Tri,
 * which settles the winding. The frame and the tile are read as each part is added, so they must
 * be set before it and do not alter earlier parts. Build comes last and reads the arrays without
 * clearing them.
 */
#include "art/model_builder.h"

#include <algorithm>
#include <cmath>

namespace rl {

// glm indexes a matrix by column, so each line below says where one model axis ends up: model
// point (1, 2, 3) becomes (3, 1, 2). The axes are only cycled, not mirrored, so handedness is
// kept.
Matrix4 RoadItemFrame() {
    // Columns: model x -> item y, model y -> item z, model z -> item x.
    Matrix4 m(0.0f);
    m[0] = Vector4(0, 1, 0, 0);
    m[1] = Vector4(0, 0, 1, 0);
    m[2] = Vector4(1, 0, 0, 0);
    m[3] = Vector4(0, 0, 0, 1);
    return m;
}

// The four arrays grow together, so one index addresses the same vertex in all of them. Position
// and normal must already be in the frame's space, since nothing is transformed here.
uint32_t ModelBuilder::Vert(const Vector3& p, const Vector3& n, const Color& c, const Vector2& uv) {
    v_.push_back(p);
    n_.push_back(n);
    c_.push_back(c);
    // An untextured part keeps one texel: no gradient across it, so no mipmap level blends
    // a neighbouring tile in however small it is drawn.
    static const ProceduralTextures::UVRect plain = ProceduralTextures::TileRect(ProceduralTextures::Tile::Plain);
    // Exact float comparison works here because both rectangles come from the same TileRect
    // calculation.
    const bool isPlain = uv_.min == plain.min && uv_.max == plain.max;
    uvs_.push_back(isPlain ? plain.Center() : uv_.At(uv.x, uv.y));
    return static_cast<uint32_t>(v_.size() - 1);
}

// Turned so that it faces along its vertices' normals, as the built-in shapes are.
void ModelBuilder::Tri(uint32_t a, uint32_t b, uint32_t c) {
    Vector3 face = glm::cross(v_[b] - v_[a], v_[c] - v_[a]);
    // The cross product's length is twice the triangle's area, so slivers are dropped before their
    // meaningless direction is used. Their vertices stay in the arrays, unreferenced.
    if (glm::dot(face, face) < 1e-14f) return;
    // Callers may therefore pass corners in either turn, and a mirroring frame is handled too,
    // provided the vertices' normals point outwards.
    if (glm::dot(face, n_[a] + n_[b] + n_[c]) < 0.0f) std::swap(b, c);
    t_.insert(t_.end(), {a, b, c});
}

void ModelBuilder::Add(PrimitiveType type, const Matrix4& local, const Color& c) {
    std::shared_ptr<Mesh> mesh = Primitives::GetMesh(type);
    const Matrix4 m = frame_ * local;
    // The inverse transpose keeps normals perpendicular under uneven scaling: stretching x by 2
    // turns normal (1, 1, 0) into (0.5, 1, 0) before normalising. It needs an invertible matrix,
    // so no axis may be scaled to zero.
    const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
    // The mesh's own indices start at 0, so they are shifted past the vertices already stored.
    const uint32_t base = static_cast<uint32_t>(v_.size());
    const auto& verts = mesh->vertices();
    const auto& norms = mesh->normals();
    const auto& uvs = mesh->uvs();
    for (size_t i = 0; i < verts.size(); ++i)
        Vert(Vector3(m * Vector4(verts[i], 1.0f)), SafeNormalize(nm * norms[i]), c, i < uvs.size() ? uvs[i] : Vector2(0.5f));
    const auto& tris = mesh->triangles();
    for (size_t i = 0; i + 2 < tris.size(); i += 3) Tri(base + tris[i], base + tris[i + 1], base + tris[i + 2]);
}

void ModelBuilder::Box(const Vector3& center, const Vector3& size, const Color& c, const Vector3& euler) {
    // Applied right to left: the unit cube is scaled along its own axes, then turned, then moved,
    // so a turned box is not skewed.
    Matrix4 m = glm::translate(Matrix4(1.0f), center) * glm::mat4_cast(Euler(euler)) * glm::scale(Matrix4(1.0f), size);
    Add(PrimitiveType::Cube, m, c);
}

namespace {
// Two unit vectors across `axis`, so a ring can be laid around it.
void Across(const Vector3& axis, Vector3& u, Vector3& w) {
    // A helper nearly parallel to the axis would give a cross product close to zero, so steep axes
    // use x instead. For axis (0, 1, 0) this gives u = (0, 0, 1) and w = (1, 0, 0).
    const Vector3 helper = std::fabs(axis.y) < 0.9f ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
    u = SafeNormalize(glm::cross(helper, axis));
    w = glm::cross(axis, u);
}
}  // namespace

void ModelBuilder::Cylinder(const Vector3& a, const Vector3& b, float radius, const Color& c, int segments, bool caps) {
    const Vector3 axisLocal = b - a;
    const float len = glm::length(axisLocal);
    // Coinciding ends give no direction to divide out, and fewer than three sides enclose nothing,
    // so no part is added.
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
        const float u0 = static_cast<float>(i) / static_cast<float>(segments), u1 = static_cast<float>(i + 1) / static_cast<float>(segments);
        // Each side has its own four vertices. The last side can then end at u = 1 where the first
        // starts at 0, while equal radial normals at the joins keep the shading round.
        const uint32_t q0 = Vert(at(a + d0 * radius), n0, c, {u0, 0.0f}), q1 = Vert(at(a + d1 * radius), n1, c, {u1, 0.0f});
        const uint32_t q2 = Vert(at(b + d1 * radius), n1, c, {u1, 1.0f}), q3 = Vert(at(b + d0 * radius), n0, c, {u0, 1.0f});
        Tri(q0, q1, q2);
        Tri(q0, q2, q3);
    }
    if (!caps) return;
    // Caps get separate vertices with normals along the axis, which keeps the rim a hard edge.
    // With 12 segments the sides take 24 triangles and the caps 10 each.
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
        const Vector2 uv(0.5f + 0.5f * std::cos(ang), 0.5f + 0.5f * std::sin(ang));
        rim.push_back(Vert(Vector3(frame_ * Vector4(center + (u * std::cos(ang) + w * std::sin(ang)) * radius, 1.0f)), n, c, uv));
    }
    for (int i = 1; i + 1 < segments; ++i) Tri(rim[0], rim[static_cast<size_t>(i)], rim[static_cast<size_t>(i + 1)]);
}

void ModelBuilder::Cone(const Vector3& base, float radius, float height, const Color& c, int segments, bool closed) {
    const Vector3 tipLocal = base + Vector3(0, height, 0);
    // Tilts the side normals upwards by the cone's slant: for radius 1 and height 2 the slope is
    // 0.5, and (1, 0.5) is perpendicular to the side's direction (1, -2). The floor on height
    // avoids dividing by zero.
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
        // The tip has no single normal, so each segment stores its own tip vertex facing midway
        // between its two rim directions.
        const Vector3 nt = SafeNormalize(r * ((d0 + d1) * 0.5f + Vector3(0, slope, 0)));
        const float u0 = static_cast<float>(i) / static_cast<float>(segments), u1 = static_cast<float>(i + 1) / static_cast<float>(segments);
        // C++ may evaluate the three Vert calls in any order; that is harmless, as each returns
        // the index of its own vertex.
        Tri(Vert(p0, n0, c, {u0, 0.0f}), Vert(p1, n1, c, {u1, 0.0f}), Vert(tip, nt, c, {(u0 + u1) * 0.5f, 1.0f}));
        if (!closed) continue;
        const Vector3 down = SafeNormalize(r * Vector3(0, -1, 0));
        const Vector3 center = Vector3(frame_ * Vector4(base, 1.0f));
        Tri(Vert(center, down, c), Vert(p1, down, c), Vert(p0, down, c));
    }
}

void ModelBuilder::HalfDisc(const Vector3& center, const Vector3& normal, float radius, const Color& c, int segments) {
    if (segments < 2) return;
    const Vector3 axis = SafeNormalize(normal);
    const Vector3 up(0, 1, 0);
    // The normal must not point straight up or down, or this cross product vanishes and the
    // straight edge has no direction.
    const Vector3 along = SafeNormalize(glm::cross(up, axis));
    const Vector3 n = SafeNormalize(glm::transpose(glm::inverse(glm::mat3(frame_))) * axis);
    std::vector<uint32_t> rim;
    rim.reserve(static_cast<size_t>(segments) + 1);
    // Both ends of the arc are included, so 6 segments give 7 rim points and 5 triangles.
    for (int i = 0; i <= segments; ++i) {
        const float ang = Mathf::PI * static_cast<float>(i) / static_cast<float>(segments);
        const Vector3 p = center + (along * std::cos(ang) + up * std::sin(ang)) * radius;
        rim.push_back(Vert(Vector3(frame_ * Vector4(p, 1.0f)), n, c, Vector2(0.5f + 0.5f * std::cos(ang), std::sin(ang))));
    }
    for (int i = 1; i < segments; ++i) Tri(rim[0], rim[static_cast<size_t>(i)], rim[static_cast<size_t>(i + 1)]);
}

void ModelBuilder::BevelBox(const Vector3& center, const Vector3& size, float bevel, const Color& c, const Vector3& euler) {
    const Vector3 h = size * 0.5f;
    // Capping at 90% of the smallest half-size keeps the inner box from collapsing: a 2 x 1 x 0.2
    // box allows a bevel of at most 0.09.
    const float b = std::clamp(bevel, 0.0f, std::min({h.x, h.y, h.z}) * 0.9f);
    if (b <= 1e-4f) {
        Box(center, size, c, euler);
        return;
    }
    // Unlike in Box, the size is not part of the matrix. The points below are built at real size,
    // so the bevel has equal depth on every axis and stays at 45 degrees.
    const Matrix4 m = frame_ * glm::translate(Matrix4(1.0f), center) * glm::mat4_cast(Euler(euler));
    const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
    const Vector3 inner = h - Vector3(b);
    // Each face is mapped flat along its own axis onto the tile.
    auto uvOf = [&](const Vector3& p, int axis) {
        const int ua = axis == 0 ? 2 : 0, va = axis == 1 ? 2 : 1;
        return Vector2(0.5f + 0.5f * p[ua] / h[ua], 0.5f + 0.5f * p[va] / h[va]);
    };
    auto dominant = [](const Vector3& n) {
        const Vector3 a = glm::abs(n);
        // Ties go to the lower axis, so a bevel between x and y, or a corner, is mapped like an x
        // face.
        return a.x >= a.y && a.x >= a.z ? 0 : (a.y >= a.z ? 1 : 2);
    };
    auto poly = [&](const Vector3* pts, int count, const Vector3& normal) {
        const Vector3 n = SafeNormalize(nm * normal);
        const int axis = dominant(normal);
        uint32_t idx[4];
        // Every polygon stores its own vertices with one normal, which gives flat shading with
        // crisp edges. Texture coordinates come from the untransformed point, so turning the box
        // does not shift them.
        for (int k = 0; k < count; ++k) idx[k] = Vert(Vector3(m * Vector4(pts[k], 1.0f)), n, c, uvOf(pts[k], axis));
        Tri(idx[0], idx[1], idx[2]);
        if (count == 4) Tri(idx[0], idx[2], idx[3]);
    };
    auto corner = [&](float sx, float sy, float sz) { return Vector3(sx * inner.x, sy * inner.y, sz * inner.z); };
    const Vector3 e[3] = {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)};
    for (int axis = 0; axis < 3; ++axis) {
        const int a = (axis + 1) % 3, bb = (axis + 2) % 3;
        for (float s : {-1.0f, 1.0f}) {
            // The face itself, inset by the bevel on all four sides.
            Vector3 pts[4];
            const float ring[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (int k = 0; k < 4; ++k) {
                Vector3 sg(0.0f);
                sg[axis] = s;
                sg[a] = ring[k][0];
                sg[bb] = ring[k][1];
                // The inner corner plus the bevel lands back on the half-size, so the faces keep
                // the requested outer dimensions.
                pts[k] = corner(sg.x, sg.y, sg.z) + e[axis] * (s * b);
            }
            poly(pts, 4, e[axis] * s);
            // The bevel between this face and its neighbour along +a or -a, running along bb
            // (each edge once: only from the face of the lower axis of the pair).
            for (float t : {-1.0f, 1.0f}) {
                // Axis 0 pairs with 1 and axis 1 with 2; axis 2 would pair with 0 and is skipped,
                // leaving those four edges to the loop further down.
                if (a < axis) continue;
                Vector3 q[4];
                for (int k = 0; k < 2; ++k) {
                    Vector3 sg(0.0f);
                    sg[axis] = s;
                    sg[a] = t;
                    sg[bb] = k == 0 ? -1.0f : 1.0f;
                    const Vector3 p = corner(sg.x, sg.y, sg.z);
                    // Slots 0 and 3 lie on this face, 1 and 2 on the neighbour, so the points run
                    // round the strip's outline. Otherwise poly's split along 0-2 would make
                    // overlapping triangles.
                    q[k == 0 ? 0 : 3] = p + e[axis] * (s * b);
                    q[k == 0 ? 1 : 2] = p + e[a] * (t * b);
                }
                poly(q, 4, SafeNormalize(e[axis] * s + e[a] * t));
            }
        }
    }
    // The third set of edges: between the faces of axes 2 and 0, running along y.
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f}) {
            Vector3 q[4];
            const Vector3 p0 = corner(sx, -1, sz), p1 = corner(sx, 1, sz);
            q[0] = p0 + e[2] * (sz * b);
            q[1] = p0 + e[0] * (sx * b);
            q[2] = p1 + e[0] * (sx * b);
            q[3] = p1 + e[2] * (sz * b);
            poly(q, 4, SafeNormalize(Vector3(sx, 0, sz)));
        }
    for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f})
            for (float sz : {-1.0f, 1.0f}) {
                const Vector3 p = corner(sx, sy, sz);
                // These three points coincide with the ends of the three bevel strips meeting
                // here, which closes the gap at the corner.
                const Vector3 tri[3] = {p + e[0] * (sx * b), p + e[1] * (sy * b), p + e[2] * (sz * b)};
                poly(tri, 3, SafeNormalize(Vector3(sx, sy, sz)));
            }
}

// Being const, it leaves the parts in place, so a further call makes another mesh from everything
// added so far. The bounds are computed after the vertices are set because they depend on them.
std::shared_ptr<Mesh> ModelBuilder::Build(const std::string& name) const {
    auto m = std::make_shared<Mesh>();
    m->name = name;
    m->SetVertices(v_);
    m->SetNormals(n_);
    m->SetColors(c_);
    m->SetUVs(uvs_);
    m->SetTriangles(t_);
    m->RecalculateBounds();
    return m;
}

}  // namespace rl
