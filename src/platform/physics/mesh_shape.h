#pragma once
// Internal to the physics module: the collision form of a triangle mesh. Our copy of its
// triangles (with the object's scale baked in), Bullet's tree over them and the angles at the
// edges between them, which keep bodies from catching on the seams inside a smooth surface.
//
// Colliders on the same mesh at the same scale share one (the posts of every gate, say), and the
// world keeps it while the mesh lives, so a pooled item placed again finds its tree built. When
// only the vertex positions change (a road piece regenerated) the tree is refitted, and each
// triangle's edge angles are worked out again the first time a contact needs them, exactly as
// Bullet's search over the whole mesh would have found them, instead of all at once.
#include <btBulletCollisionCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/mathf.h"
#include "platform/render/mesh.h"

namespace rl::detail {

// Bullet's tree shape, refitted without the six searches over the whole mesh it makes for its
// bounds: the refit has them already.
class TreeShape final : public btBvhTriangleMeshShape {
public:
    using btBvhTriangleMeshShape::btBvhTriangleMeshShape;
    // The same tree and bounds as refitTree(lo, hi).
    void Refit(const btVector3& lo, const btVector3& hi);
};

class MeshShape {
public:
    // Nullptr (and a message saying why) for a mesh without whole, valid triangles.
    static std::shared_ptr<MeshShape> Build(const std::shared_ptr<Mesh>& mesh, const Vector3& scale);
    ~MeshShape();
    MeshShape(const MeshShape&) = delete;
    MeshShape& operator=(const MeshShape&) = delete;

    // The same mesh object, still alive, at the same scale and with the same triangles.
    bool Fits(const Mesh* mesh, const Vector3& scale) const;
    bool Expired() const { return source_.expired(); }
    // The mesh's triangles changed since it was built (or the mesh is gone): no longer usable.
    bool Stale() const;
    // Brings the tree up to the mesh's current vertex positions.
    void Update();

    btBvhTriangleMeshShape* shape() const { return shape_.get(); }
    int triangleCount() const { return static_cast<int>(indices_.size() / 3); }

    // Before a contact reads a triangle's edge angles: works them out if its vertices moved since.
    void PrepareEdges(int triangle);
    // The shape's edge angles (Bullet's map); the entries of triangles not prepared since the last
    // refit may be out of date.
    const btTriangleInfoMap& edges() const;

    // Indices of the triangles whose boxes in the tree meet the box [lo, hi] (the mesh's own,
    // unscaled space). Returns how many there are; only the first `capacity` are written.
    int TrianglesNear(const Vector3& lo, const Vector3& hi, int* out, int capacity) const;

private:
    MeshShape() = default;

    std::weak_ptr<const Mesh> source_;
    const Mesh* mesh_ = nullptr;
    Vector3 scale_{1.0f};
    uint64_t topology_ = 0, vertexVersion_ = 0;
    std::vector<float> vertices_;  // x, y, z, scaled
    std::vector<int> indices_;
    std::unique_ptr<btTriangleIndexVertexArray> array_;
    std::unique_ptr<TreeShape> shape_;
    std::unique_ptr<btTriangleInfoMap> edges_;
    // Which triangles' edge angles belong to the current vertex positions: all of them until the
    // first refit, then those whose stamp is the current refit's.
    bool allEdgesCurrent_ = true;
    uint32_t refits_ = 0;
    std::vector<uint32_t> edgesAt_;
};

}  // namespace rl::detail
