/*
 * Builds the meshes of the basic shapes in code and wraps them in scene objects. Build picks the
 * shape and feeds vertices and faces to a Builder, which fixes the winding of each triangle and
 * finally copies its arrays into a Mesh. CreateMesh returns a fresh mesh on every call, while
 * GetMesh keeps one per shape; Create uses that shared mesh and one shared material, so changing
 * either through one object shows on the others that still use it.
 */
#include "platform/render/primitives.h"

#include <array>

#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"

namespace rl {

namespace {

struct Builder {
    // Parallel arrays: entry i of v, n and uv describes the same vertex, and t holds indices into
    // them in threes. Adding through Add keeps their lengths equal.
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<uint32_t> t;
    uint32_t Add(const Vector3& p, const Vector3& normal, const Vector2& tex) {
        v.push_back(p);
        n.push_back(normal);
        uv.push_back(tex);
        return static_cast<uint32_t>(v.size() - 1);
    }
    // Adds a triangle turned so that it faces along its vertices' normals.
    void Tri(uint32_t a, uint32_t b, uint32_t c) {
        // The cross product must point the same way as the summed vertex normals, otherwise two
        // corners are swapped. Callers may thus pass corners in either direction, but their
        // normals must be set and face outwards.
        Vector3 face = glm::cross(v[b] - v[a], v[c] - v[a]);
        // This is the squared length of the cross product, so it compares the square of twice the
        // triangle's area.
        if (glm::dot(face, face) < 1e-14f) return;  // collapsed at a pole
        if (glm::dot(face, n[a] + n[b] + n[c]) < 0.0f) std::swap(b, c);
        t.insert(t.end(), {a, b, c});
    }
    // Corners go round the outline in order, as the split runs along the a-c diagonal.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        Tri(a, b, c);
        Tri(a, c, d);
    }
    std::shared_ptr<Mesh> Finish(const char* name) {
        auto m = std::make_shared<Mesh>();
        m->name = name;
        m->SetVertices(v);
        m->SetNormals(n);
        m->SetUVs(uv);
        m->SetTriangles(t);
        m->RecalculateBounds();
        return m;
    }
};

// Latitude-longitude rings; for a capsule the two halves are pulled apart by `stretch`.
void Sphere(Builder& b, float radius, float stretch, int segments, int rings) {
    // The number of rings must be even for this to be the equator, where a capsule is parted.
    const int half = rings / 2;
    std::vector<uint32_t> prev, cur;
    for (int r = 0; r <= rings + (stretch > 0 ? 1 : 0); ++r) {
        // With a stretch the equator ring is emitted twice, once per half.
        int ring = stretch > 0 && r > half ? r - 1 : r;
        // Phi runs from 0 at the top pole to PI at the bottom. With 20 rings and a stretch of 0.5,
        // r = 10 and r = 11 both give ring 10, at y = 0.5 and y = -0.5; the quads between them
        // form the capsule's straight wall.
        float phi = Mathf::PI * static_cast<float>(ring) / static_cast<float>(rings);
        float y = std::cos(phi), s = std::sin(phi);
        float offset = stretch > 0 ? (r <= half ? stretch : -stretch) : 0.0f;
        cur.clear();
        // The last column repeats the first position with u = 1 instead of 0, so the texture
        // doesn't run backwards across the seam.
        for (int i = 0; i <= segments; ++i) {
            float th = 2.0f * Mathf::PI * static_cast<float>(i) / static_cast<float>(segments);
            Vector3 nrm(s * std::sin(th), y, s * std::cos(th));
            float vCoord = 1.0f - static_cast<float>(r) / static_cast<float>(rings + (stretch > 0 ? 1 : 0));
            cur.push_back(b.Add(nrm * radius + Vector3(0, offset, 0), nrm,
                                {static_cast<float>(i) / static_cast<float>(segments), vCoord}));
        }
        // Joins this ring to the one above; the first ring has none. At a pole a ring's points
        // coincide, so one half of each quad is dropped by Tri.
        if (!prev.empty())
            for (int i = 0; i < segments; ++i) b.Quad(prev[i], prev[i + 1], cur[i + 1], cur[i]);
        prev.swap(cur);
    }
}

std::shared_ptr<Mesh> Build(PrimitiveType type) {
    Builder b;
    switch (type) {
        case PrimitiveType::Cube: {
            const std::array<Vector3, 6> normals = {Vector3(1, 0, 0), Vector3(-1, 0, 0), Vector3(0, 1, 0),
                                                    Vector3(0, -1, 0), Vector3(0, 0, 1), Vector3(0, 0, -1)};
            // Each face gets its own four vertices, 24 in all, because corners shared between
            // faces could not carry separate flat normals.
            for (const Vector3& nrm : normals) {
                // The cross product with the y axis would be zero for the top and bottom faces, so
                // these take x instead. On the side faces w comes out as +y, which keeps the
                // texture upright: for normal +x, u is -z and w is +y.
                Vector3 u = std::fabs(nrm.y) > 0.5f ? Vector3(1, 0, 0) : glm::cross(Vector3(0, 1, 0), nrm);
                Vector3 w = glm::cross(nrm, u);
                Vector3 c = nrm * 0.5f;
                uint32_t i0 = b.Add(c - u * 0.5f - w * 0.5f, nrm, {0, 0});
                uint32_t i1 = b.Add(c + u * 0.5f - w * 0.5f, nrm, {1, 0});
                uint32_t i2 = b.Add(c + u * 0.5f + w * 0.5f, nrm, {1, 1});
                uint32_t i3 = b.Add(c - u * 0.5f + w * 0.5f, nrm, {0, 1});
                b.Quad(i0, i1, i2, i3);
            }
            return b.Finish("Cube");
        }
        case PrimitiveType::Sphere: Sphere(b, 0.5f, 0.0f, 32, 20); return b.Finish("Sphere");
        case PrimitiveType::Capsule: Sphere(b, 0.5f, 0.5f, 32, 20); return b.Finish("Capsule");
        case PrimitiveType::Cylinder: {
            const int seg = 32;
            // Neighbouring strips repeat the vertices on their common edge with equal normals, so
            // the wall still shades as round.
            for (int i = 0; i < seg; ++i) {
                float a0 = 2.0f * Mathf::PI * i / seg, a1 = 2.0f * Mathf::PI * (i + 1) / seg;
                Vector3 n0(std::sin(a0), 0, std::cos(a0)), n1(std::sin(a1), 0, std::cos(a1));
                float u0 = static_cast<float>(i) / seg, u1 = static_cast<float>(i + 1) / seg;
                uint32_t q0 = b.Add(n0 * 0.5f + Vector3(0, -1, 0), n0, {u0, 0});
                uint32_t q1 = b.Add(n1 * 0.5f + Vector3(0, -1, 0), n1, {u1, 0});
                uint32_t q2 = b.Add(n1 * 0.5f + Vector3(0, 1, 0), n1, {u1, 1});
                uint32_t q3 = b.Add(n0 * 0.5f + Vector3(0, 1, 0), n0, {u0, 1});
                b.Quad(q0, q1, q2, q3);
            }
            // The caps need vertices of their own since their normals point along y, not outwards.
            // Both use the same corner order; Tri turns the triangles of whichever cap would face
            // inwards.
            for (float side : {1.0f, -1.0f}) {
                Vector3 nrm(0, side, 0);
                uint32_t c = b.Add(Vector3(0, side, 0), nrm, {0.5f, 0.5f});
                for (int i = 0; i < seg; ++i) {
                    float a0 = 2.0f * Mathf::PI * i / seg, a1 = 2.0f * Mathf::PI * (i + 1) / seg;
                    uint32_t e0 = b.Add(Vector3(std::sin(a0) * 0.5f, side, std::cos(a0) * 0.5f), nrm,
                                        {0.5f + std::sin(a0) * 0.5f, 0.5f + std::cos(a0) * 0.5f});
                    uint32_t e1 = b.Add(Vector3(std::sin(a1) * 0.5f, side, std::cos(a1) * 0.5f), nrm,
                                        {0.5f + std::sin(a1) * 0.5f, 0.5f + std::cos(a1) * 0.5f});
                    b.Tri(c, e0, e1);
                }
            }
            return b.Finish("Cylinder");
        }
        case PrimitiveType::Plane: {
            const int cells = 10;
            for (int z = 0; z <= cells; ++z)
                for (int x = 0; x <= cells; ++x)
                    b.Add(Vector3(5.0f - x, 0.0f, 5.0f - z), Vector3(0, 1, 0),
                          {1.0f - static_cast<float>(x) / cells, 1.0f - static_cast<float>(z) / cells});
            for (int z = 0; z < cells; ++z)
                for (int x = 0; x < cells; ++x) {
                    // A row holds cells + 1 = 11 vertices, so the cell at z = 1, x = 2 starts at
                    // 13 and uses 13, 14, 25 and 24.
                    uint32_t i = static_cast<uint32_t>(z * (cells + 1) + x);
                    b.Quad(i, i + 1, i + cells + 2, i + cells + 1);
                }
            return b.Finish("Plane");
        }
        case PrimitiveType::Quad: {
            // The corners below run counter to this normal, and Tri swaps them to face -z.
            Vector3 nrm(0, 0, -1);
            uint32_t i0 = b.Add({-0.5f, -0.5f, 0}, nrm, {0, 0});
            uint32_t i1 = b.Add({0.5f, -0.5f, 0}, nrm, {1, 0});
            uint32_t i2 = b.Add({0.5f, 0.5f, 0}, nrm, {1, 1});
            uint32_t i3 = b.Add({-0.5f, 0.5f, 0}, nrm, {0, 1});
            b.Quad(i0, i1, i2, i3);
            return b.Finish("Quad");
        }
    }
    // Reached only with a value outside the enum; the mesh then has no vertices or triangles.
    return b.Finish("Empty");
}

}  // namespace

const char* Primitives::Name(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Sphere: return "Sphere";
        case PrimitiveType::Capsule: return "Capsule";
        case PrimitiveType::Cylinder: return "Cylinder";
        case PrimitiveType::Cube: return "Cube";
        case PrimitiveType::Plane: return "Plane";
        case PrimitiveType::Quad: return "Quad";
    }
    return "Primitive";
}

std::shared_ptr<Mesh> Primitives::CreateMesh(PrimitiveType type) { return Build(type); }

std::shared_ptr<Mesh> Primitives::GetMesh(PrimitiveType type) {
    // Indexed by the enum's value, so its size must grow with any shape added to PrimitiveType.
    static std::array<std::shared_ptr<Mesh>, 6> cache;
    auto& slot = cache[static_cast<size_t>(type)];
    if (!slot) slot = Build(type);
    return slot;
}

std::shared_ptr<Material> Primitives::DefaultMaterial() {
    static std::shared_ptr<Material> m = Material::Create(ShaderKind::Lit, "Default-Material");
    return m;
}

GameObject* Primitives::Create(PrimitiveType type, const std::string& name) {
    // An empty name falls back to the shape's own name.
    GameObject* go = GameObject::Create(name.empty() ? Name(type) : name);
    go->AddComponent<MeshFilter>()->sharedMesh = GetMesh(type);
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(DefaultMaterial());
    return go;
}

}  // namespace rl
