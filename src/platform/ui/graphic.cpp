/*
 * Builds a graphic's mesh when it is dirty or its rectangle has changed, and adds it to the
 * overlay draw list. UpdateGeometry has to run before Draw, which reads the stored mesh and adds
 * nothing while it is empty. Draw applies the transform, tint and group alpha to a copy of the
 * vertices, so those can change without a rebuild.
 */
#include "platform/ui/graphic.h"

#include "platform/render/texture.h"
#include "platform/ui/canvas.h"

namespace rl {

void VertexHelper::AddQuad(const Rect& r, const Rect& uv, const Color& color) {
    // Indices start after the vertices already present: with 4 there, the new quad uses 4 to 7.
    const int b = currentVertCount();
    AddVert({r.x, r.y, 0.0f}, color, {uv.x, uv.y});
    AddVert({r.x, r.y + r.height, 0.0f}, color, {uv.x, uv.y + uv.height});
    AddVert({r.x + r.width, r.y + r.height, 0.0f}, color, {uv.x + uv.width, uv.y + uv.height});
    AddVert({r.x + r.width, r.y, 0.0f}, color, {uv.x + uv.width, uv.y});
    AddTriangle(b, b + 1, b + 2);
    AddTriangle(b + 2, b + 3, b);
}

void Graphic::SetColor(const Color& c) {
    if (c == color_) return;
    color_ = c;
    dirty_ = true;
}

RectTransform* Graphic::rectTransform() const { return EnsureRectTransform(gameObject()); }

Canvas* Graphic::canvas() const { return GetComponentInParent<Canvas>(true); }

void Graphic::OnPopulateMesh(VertexHelper& vh) {
    vh.AddQuad(rectTransform()->rect(), {0, 0, 1, 1}, color_);
}

void Graphic::UpdateGeometry() {
    // Runs before the rectangle and dirty_ are read, so a change it makes to either counts in this
    // update.
    PrepareGeometry();
    Rect r = rectTransform()->rect();
    if (r.x != lastRect_.x || r.y != lastRect_.y || r.width != lastRect_.width || r.height != lastRect_.height) {
        lastRect_ = r;
        dirty_ = true;
    }
    if (!dirty_) return;
    // Cleared before the mesh is filled, so a change that sets it again during OnPopulateMesh
    // leads to another rebuild next time.
    dirty_ = false;
    ++rebuilds_;
    mesh_.Clear();
    OnPopulateMesh(mesh_);
}

void Graphic::Draw(OverlayDrawList& list, float groupAlpha, const Rect* clip) {
    const auto& verts = mesh_.vertices();
    const auto& idx = mesh_.indices();
    if (verts.empty() || idx.empty()) return;
    const Color mul = tint_ * Color(1.0f, 1.0f, 1.0f, groupAlpha);
    if (mul.a <= 0.0f) return;
    const Matrix4 m = transform()->localToWorldMatrix();
    // One scratch buffer for every graphic: grows to the biggest mesh once, then stays.
    static std::vector<OverlayVertex> scratch;
    scratch.resize(verts.size());
    for (size_t i = 0; i < verts.size(); ++i) {
        const UIVertex& v = verts[i];
        const Vector4 p = m * Vector4(v.position, 1.0f);
        scratch[i] = {{p.x, p.y}, v.uv0, v.color * mul};
    }
    list.Add(mainTexture(), scratch.data(), static_cast<uint32_t>(scratch.size()), idx.data(),
             static_cast<uint32_t>(idx.size()), blend, clip);
}

}  // namespace rl
