#pragma once
// The 2-D layer drawn over the 3-D view: screen-space triangles in pixels (origin
// bottom left), drawn in the order they were added, after the 3-D scene. The user
// interface fills it during LateUpdate/Render; the renderer draws it and clears it at the
// end of each frame. Storage is reused, so a steady frame does not allocate.
#include <cstdint>
#include <vector>

#include "platform/core/app.h"
#include "platform/core/color.h"
#include "platform/core/mathf.h"

namespace rl {

class Texture2D;

struct OverlayVertex {
    Vector2 position;  // pixels, origin bottom left
    Vector2 uv;        // 0..1, origin bottom left of the texture
    Color color;       // multiplies the texture
};

enum class OverlayBlend : uint8_t { Alpha, Additive };

struct OverlayBatch {
    const Texture2D* texture;  // never null: untextured draws use Texture2D::White()
    OverlayBlend blend;
    bool alphaTexture;         // an Alpha8 texture: its value is coverage, colour comes from the vertex
    bool clipped;
    Rect clip;                 // pixels, origin bottom left
    uint32_t firstIndex;
    uint32_t indexCount;
};

class OverlayDrawList {
public:
    static OverlayDrawList& Current();

    // Adds triangles; consecutive calls with the same texture, blend and clip share a batch.
    void Add(const Texture2D* texture, const OverlayVertex* vertices, uint32_t vertexCount, const uint32_t* indices,
             uint32_t indexCount, OverlayBlend blend = OverlayBlend::Alpha, const Rect* clip = nullptr);
    // Convenience: one axis-aligned quad.
    void AddQuad(const Texture2D* texture, const Rect& pixels, const Rect& uv, const Color& color,
                 OverlayBlend blend = OverlayBlend::Alpha, const Rect* clip = nullptr);
    void Clear();

    const std::vector<OverlayVertex>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }
    const std::vector<OverlayBatch>& batches() const { return batches_; }

private:
    std::vector<OverlayVertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<OverlayBatch> batches_;
};

}  // namespace rl
