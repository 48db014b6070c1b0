#pragma once
// Everything the UI draws: a coloured mesh in the local space of its rectangle.
//
// A graphic rebuilds its mesh only when something it depends on changed (colour, size,
// sprite, text); drawing each frame just maps the cached vertices to screen pixels.
// Subclasses that shape their own geometry override OnPopulateMesh.
#include <cstdint>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/object.h"
#include "platform/render/overlay.h"
#include "platform/ui/rect_transform.h"

namespace rl {

class Canvas;
class Texture2D;

struct UIVertex {
    Vector3 position{0.0f};  // local space of the graphic's rectangle
    Color color = Color::white();
    Vector2 uv0{0.0f};
};

// Collects the vertices and triangles of one graphic's mesh.
class VertexHelper {
public:
    void Clear() {
        vertices_.clear();
        indices_.clear();
    }
    int currentVertCount() const { return static_cast<int>(vertices_.size()); }
    int currentIndexCount() const { return static_cast<int>(indices_.size()); }
    void AddVert(const Vector3& position, const Color& color, const Vector2& uv) {
        vertices_.push_back({position, color, uv});
    }
    void AddVert(const UIVertex& v) { vertices_.push_back(v); }
    void AddTriangle(int a, int b, int c) {
        indices_.push_back(static_cast<uint32_t>(a));
        indices_.push_back(static_cast<uint32_t>(b));
        indices_.push_back(static_cast<uint32_t>(c));
    }
    // Four vertices (left bottom, left top, right top, right bottom), triangles 0-1-2, 2-3-0.
    void AddQuad(const Rect& r, const Rect& uv, const Color& color);
    void PopulateUIVertex(UIVertex& v, int i) const { v = vertices_[static_cast<size_t>(i)]; }
    void SetUIVertex(const UIVertex& v, int i) { vertices_[static_cast<size_t>(i)] = v; }

    const std::vector<UIVertex>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }

private:
    std::vector<UIVertex> vertices_;
    std::vector<uint32_t> indices_;
};

class Graphic : public Component {
public:
    const Color& color() const { return color_; }
    void SetColor(const Color& c);
    // Receives pointer presses (the topmost one under a pointer gets them).
    bool raycastTarget = true;
    OverlayBlend blend = OverlayBlend::Alpha;

    RectTransform* rectTransform() const;
    // The nearest canvas above (or on) this object, or nullptr.
    Canvas* canvas() const;

    // A selectable's transition colour; multiplies the mesh at draw time and leaves
    // the authored colour alone.
    const Color& tintColor() const { return tint_; }
    void SetTintColor(const Color& c) { tint_ = c; }

    // Asks for the mesh to be rebuilt before the next draw.
    void SetVerticesDirty() { dirty_ = true; }
    bool verticesDirty() const { return dirty_; }

    // The texture the mesh samples (nullptr: plain colour).
    virtual const Texture2D* mainTexture() const { return nullptr; }
    // Extra hit test after the rectangle test (a graphic with holes may refuse a point).
    virtual bool IsRaycastLocationValid(const Vector2& /*screenPoint*/) const { return true; }

    // Rebuilds the mesh when dirty or when the rectangle changed size. The UI pass calls it.
    void UpdateGeometry();
    const VertexHelper& mesh() const { return mesh_; }
    // How many times the mesh was rebuilt (stats and tests).
    int rebuildCount() const { return rebuilds_; }

    // Maps the mesh to screen pixels and appends it to the draw list.
    void Draw(OverlayDrawList& list, float groupAlpha, const Rect* clip = nullptr);

protected:
    void OnEnable() override { dirty_ = true; }
    // Fills the mesh; the default is one quad over the rectangle in the graphic's colour.
    virtual void OnPopulateMesh(VertexHelper& vh);
    // Called by UpdateGeometry before it decides whether to rebuild (labels reshape here).
    virtual void PrepareGeometry() {}

private:
    Color color_ = Color::white();
    Color tint_ = Color::white();
    VertexHelper mesh_;
    Rect lastRect_{0, 0, -1, -1};
    bool dirty_ = true;
    int rebuilds_ = 0;
};

}  // namespace rl
