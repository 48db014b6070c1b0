/*
 * Shapes text in screen pixels and emits its quads in canvas units. PrepareGeometry refreshes the
 * cached layout and marks the mesh dirty if it changed; OnPopulateMesh then only reads that cache,
 * so it relies on a layout having been made before it.
 */
#include "platform/ui/rtl_label.h"

#include <cmath>

#include "platform/ui/canvas.h"

namespace rl {

void RtlLabel::SetText(const std::string& utf8) {
    if (utf8 == text_) return;
    text_ = utf8;
    SetVerticesDirty();
}

float RtlLabel::PixelScale() const {
    const Canvas* c = canvas();
    const float s = c ? c->scaleFactor() : 1.0f;
    // A missing canvas or a zero, negative or non-finite scale becomes 1, so dividing by
    // layoutScale_ stays valid.
    return s > 0.0f && std::isfinite(s) ? s : 1.0f;
}

const TextLayout& RtlLabel::Layout() {
    const Rect r = rectTransform()->rect();
    const float s = PixelScale();
    TextStyle style;
    // Whole pixel sizes keep the glyph atlas from filling with near-identical sizes.
    style.fontSize = std::max(1.0f, std::round(fontSize * s));
    style.alignH = alignment;
    style.alignV = verticalAlignment;
    style.wrap = wrap;
    style.persianDigits = persianDigits;
    style.lineSpacing = lineSpacing;
    style.direction = direction;
    // Kept with the layout so its pixels are divided by the scale they were made at: 36 units at
    // scale 1.5 are shaped at 54 pixels.
    layoutScale_ = s;
    return cache_.Get(text_, style, r.width * s, r.height * s);
}

void RtlLabel::PrepareGeometry() {
    Layout();
    // Style fields are public and have no setters, so changes to them are noticed here.
    if (cache_.changedLastCall()) SetVerticesDirty();
}

Vector2 RtlLabel::preferredSize() {
    const TextLayout& l = Layout();
    return l.size / layoutScale_;
}

int RtlLabel::lineCount() { return Layout().lineCount; }

const Texture2D* RtlLabel::mainTexture() const { return FontLibrary::Atlas(); }

void RtlLabel::OnPopulateMesh(VertexHelper& vh) {
    const TextLayout& l = cache_.layout();
    const Rect r = rectTransform()->rect();
    const float inv = 1.0f / layoutScale_;
    for (const GlyphQuad& q : l.quads) {
        const Rect p{r.x + q.rect.x * inv, r.y + q.rect.y * inv, q.rect.width * inv, q.rect.height * inv};
        vh.AddQuad(p, q.uv, color());
    }
}

}  // namespace rl
