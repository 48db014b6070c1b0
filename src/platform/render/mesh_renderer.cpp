/*
 * Finds the mesh through the filter on the same object and turns its local bounds into a world
 * box.
 */
#include "platform/render/mesh_renderer.h"

#include "platform/core/transform.h"

namespace rl {

Bounds TransformBounds(const Bounds& local, const Matrix4& m) {
    // Centre through the matrix, extents through its absolute linear part.
    Vector3 c = Vector3(m * Vector4(local.center, 1.0f));
    glm::mat3 a(m);
    // Without absolute values, a quarter turn about z would take extents (2, 1, 0) to (-1, 2, 0)
    // instead of (1, 2, 0).
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) a[i][j] = std::fabs(a[i][j]);
    return {c, a * local.extents};
}

MeshFilter* MeshRenderer::filter() const {
    if (!filter_ && gameObject()) filter_ = GetComponent<MeshFilter>();
    return filter_.get();
}

Mesh* MeshRenderer::mesh() const {
    MeshFilter* f = filter();
    return f ? f->sharedMesh.get() : nullptr;
}

Bounds MeshRenderer::bounds() const {
    Mesh* m = mesh();
    if (!m || !transform()) return {transform() ? transform()->position() : Vector3(0.0f), Vector3(0.0f)};
    return TransformBounds(m->bounds(), localToWorldMatrix());
}

}  // namespace rl
