/*
 * Gathers screen triangles into one vertex array, one index array and a list of batches, each
 * covering a consecutive run of indices. Add extends the last batch or opens a new one; it does
 * not look further back, since joining an earlier batch would change the drawing order.
 */
#include "platform/render/overlay.h"

#include <cstdlib>

#include "platform/render/texture.h"

namespace rl {
extern const bool kGlRendererLinked;
}

namespace rl {

OverlayDrawList& OverlayDrawList::Current() {
    // Drawing the overlay needs the GL renderer linked in (it registers itself).
    if (!kGlRendererLinked) std::abort();
    static OverlayDrawList list;
    return list;
}

void OverlayDrawList::Add(const Texture2D* texture, const OverlayVertex* vertices, uint32_t vertexCount,
                          const uint32_t* indices, uint32_t indexCount, OverlayBlend blend, const Rect* clip) {
    // Replaced before the batch comparison, so untextured draws can share a batch.
    if (!texture) texture = Texture2D::White();
    // Incoming indices count from the caller's first vertex: with 10 vertices already stored,
    // index 2 becomes 12.
    const uint32_t base = static_cast<uint32_t>(vertices_.size());
    const uint32_t first = static_cast<uint32_t>(indices_.size());
    // A triangle whose corners are all fully transparent adds nothing under either blend
    // (both weigh the colour by its alpha), but a screen-sized one still costs a whole
    // screen of blending on a software rasteriser: leave those out.
    for (uint32_t i = 0; i + 2 < indexCount; i += 3) {
        const uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        // Must come before the colour test, which reads the vertices at these indices.
        if (a >= vertexCount || b >= vertexCount || c >= vertexCount) continue;
        if (vertices[a].color.a <= 0.0f && vertices[b].color.a <= 0.0f && vertices[c].color.a <= 0.0f) continue;
        indices_.push_back(base + a);
        indices_.push_back(base + b);
        indices_.push_back(base + c);
    }
    // From here on this counts only the indices kept: two triangles with one left out give 3, not
    // 6.
    indexCount = static_cast<uint32_t>(indices_.size()) - first;
    if (indexCount == 0) return;
    // All the vertices go in, even those no kept triangle uses, because the indices were offset
    // for the complete array.
    vertices_.insert(vertices_.end(), vertices, vertices + vertexCount);
    bool alphaTex = texture->format() == TextureFormat::Alpha8;
    if (!batches_.empty()) {
        OverlayBatch& last = batches_.back();
        // Clips are compared by value, as the batch holds its own copy of the rectangle and not
        // the caller's pointer.
        bool sameClip = last.clipped == (clip != nullptr) &&
                        (!clip || (last.clip.x == clip->x && last.clip.y == clip->y && last.clip.width == clip->width &&
                                   last.clip.height == clip->height));
        if (last.texture == texture && last.blend == blend && sameClip) {
            // Enough to extend the batch, because the new indices directly follow its own.
            last.indexCount += indexCount;
            return;
        }
    }
    batches_.push_back({texture, blend, alphaTex, clip != nullptr, clip ? *clip : Rect{}, first, indexCount});
}

void OverlayDrawList::AddQuad(const Texture2D* texture, const Rect& p, const Rect& uv, const Color& color,
                              OverlayBlend blend, const Rect* clip) {
    OverlayVertex v[4] = {
        {{p.x, p.y}, {uv.x, uv.y}, color},
        {{p.x + p.width, p.y}, {uv.x + uv.width, uv.y}, color},
        {{p.x + p.width, p.y + p.height}, {uv.x + uv.width, uv.y + uv.height}, color},
        {{p.x, p.y + p.height}, {uv.x, uv.y + uv.height}, color},
    };
    // Two triangles share the diagonal from corner 0 to corner 2.
    const uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
    Add(texture, v, 4, idx, 6, blend, clip);
}

void OverlayDrawList::Clear() {
    vertices_.clear();
    indices_.clear();
    batches_.clear();
}

}  // namespace rl
