/*
 * Builds a unit sphere of flat triangles by splitting an icosahedron's faces and pushing the new
 * points out to radius 1, then writes each face with three vertices of its own. Get builds it on
 * the first call with one subdivision and hands out the same mesh afterwards, so a change to it
 * shows for every holder.
 */
#include "abilities/shield_mesh.h"

#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/mathf.h"
#include "platform/core/random.h"
#include "platform/render/mesh.h"

namespace rl {

std::shared_ptr<Mesh> ShieldMesh::Get() {
    if (!cached) cached = Build(1);
    return cached;
}

std::shared_ptr<Mesh> ShieldMesh::Build(int subdivisions) {
    const float phi = 1.618034f;
    std::vector<Vector3> v = {{-1, phi, 0}, {1, phi, 0},  {-1, -phi, 0}, {1, -phi, 0}, {0, -1, phi}, {0, 1, phi},
                              {0, -1, -phi}, {0, 1, -phi}, {phi, 0, -1}, {phi, 0, 1}, {-phi, 0, -1}, {-phi, 0, 1}};
    for (Vector3& p : v) p = glm::normalize(p);
    using Face = std::array<uint32_t, 3>;
    std::vector<Face> faces = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9},  {5, 11, 4},
                               {11, 10, 2}, {10, 7, 6}, {7, 1, 8},   {3, 9, 4},  {3, 4, 2},   {3, 2, 6},  {3, 6, 8},
                               {3, 8, 9},  {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    for (int s = 0; s < subdivisions; ++s) {
        std::map<std::pair<uint32_t, uint32_t>, uint32_t> midpoints;
        auto mid = [&](uint32_t a, uint32_t b) {
            // The smaller index goes first, so two faces that walk a shared edge in opposite
            // directions find the same midpoint: (5, 0) and (0, 5) are one key.
            const std::pair<uint32_t, uint32_t> key = a < b ? std::make_pair(a, b) : std::make_pair(b, a);
            auto it = midpoints.find(key);
            if (it != midpoints.end()) return it->second;
            v.push_back(glm::normalize((v[a] + v[b]) * 0.5f));
            const uint32_t i = static_cast<uint32_t>(v.size() - 1);
            midpoints.emplace(key, i);
            return i;
        };
        std::vector<Face> next;
        next.reserve(faces.size() * 4);
        for (const Face& f : faces) {
            const uint32_t ab = mid(f[0], f[1]), bc = mid(f[1], f[2]), ca = mid(f[2], f[0]);
            // Three corner triangles and a middle one, all in the parent's winding, so the facets
            // keep facing the same way. One pass turns 20 faces into 80, hence 240 vertices below.
            next.push_back({f[0], ab, ca});
            next.push_back({f[1], bc, ab});
            next.push_back({f[2], ca, bc});
            next.push_back({ab, bc, ca});
        }
        faces.swap(next);
    }
    // Unshared corners: each face is flat and knows its own corners by colour.
    std::vector<Vector3> verts;
    std::vector<Color> colors;
    std::vector<Vector2> uvs;
    std::vector<uint32_t> tris;
    verts.reserve(faces.size() * 3);
    colors.reserve(faces.size() * 3);
    uvs.reserve(faces.size() * 3);
    tris.reserve(faces.size() * 3);
    static const Color corner[3] = {Color(1, 0, 0, 1), Color(0, 1, 0, 1), Color(0, 0, 1, 1)};
    // The fixed seed gives the facets the same random values on every build.
    Rng rng(7);
    for (const Face& f : faces) {
        const float r = rng.value();
        for (int k = 0; k < 3; ++k) {
            const Vector3& p = v[f[static_cast<size_t>(k)]];
            tris.push_back(static_cast<uint32_t>(verts.size()));
            verts.push_back(p);
            colors.push_back(corner[k]);
            // The first coordinate is one random value shared by the face's corners, kept below 1;
            // the second maps height -1 to 0 and height 1 to 1.
            uvs.push_back(Vector2(r < 1.0f ? r : 0.0f, p.y * 0.5f + 0.5f));
        }
    }
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Shield Icosphere";
    mesh->SetVertices(verts);
    mesh->SetColors(colors);
    mesh->SetUVs(uvs);
    mesh->SetTriangles(tris);
    // Needs the triangles in place; with no shared vertices each normal comes from a single face,
    // which keeps the facets flat.
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

}  // namespace rl
