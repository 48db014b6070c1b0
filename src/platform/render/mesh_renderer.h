#pragma once
// Draws the mesh of the MeshFilter on the same object with its materials (each
// material draws the whole mesh).
#include "platform/render/mesh_filter.h"
#include "platform/render/renderer.h"

namespace rl {

class MeshRenderer final : public Renderer {
public:
    Bounds bounds() const override;
    // The mesh of the filter beside this renderer, or null.
    Mesh* mesh() const;
    MeshFilter* filter() const;

    // A simpler mesh drawn instead of the filter's once the object is farther along the
    // view than lodDistance (0: never). Far items are a few pixels each, yet a software
    // rasteriser pays for every triangle.
    std::shared_ptr<Mesh> lodMesh;
    float lodDistance = 0.0f;

private:
    mutable Ref<MeshFilter> filter_;
};

// The box around the eight corners of `local` taken through `m`.
Bounds TransformBounds(const Bounds& local, const Matrix4& m);

}  // namespace rl
