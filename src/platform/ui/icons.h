#pragma once
// Vector icons: a drawing is a list of filled shapes in a 100 x 100 box (y down, as icons
// are drawn on paper), painted in order, and rasterised into a texture of whatever pixel
// size the screen needs. Edges are anti-aliased from each shape's signed distance, so an
// icon is as crisp at 40 pixels as at 400.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/mathf.h"
#include "platform/render/texture.h"

namespace rl {

// How a shape is coloured: flat, or a linear gradient from one point to another (box units).
struct IconPaint {
    Color from = Color::white(), to = Color::white();
    Vector2 start{0.0f, 0.0f}, end{0.0f, 0.0f};
    bool erase = false;  // the shape cuts a hole through everything under it

    static IconPaint Flat(const Color& c) { return {c, c, {0, 0}, {0, 0}, false}; }
    static IconPaint Linear(const Color& a, Vector2 pa, const Color& b, Vector2 pb) { return {a, b, pa, pb, false}; }
    static IconPaint Erase() { return {Color::clear(), Color::clear(), {0, 0}, {0, 0}, true}; }
    Color At(Vector2 p) const;
};

class VectorIcon {
public:
    static constexpr float kBox = 100.0f;

    // Every shape takes an outward offset: positive grows it (an outline drawn under it),
    // negative shrinks it (an inner face).
    VectorIcon& Circle(Vector2 centre, float radius, const IconPaint& paint, float grow = 0.0f);
    // A circle's band between radius - width / 2 and radius + width / 2.
    VectorIcon& Ring(Vector2 centre, float radius, float width, const IconPaint& paint, float grow = 0.0f);
    // A round-capped band along a circle from one angle to another (degrees, clockwise from
    // twelve o'clock on the drawing).
    VectorIcon& Arc(Vector2 centre, float radius, float width, float fromDegrees, float toDegrees,
                    const IconPaint& paint, float grow = 0.0f);
    // A round-capped line.
    VectorIcon& Line(Vector2 a, Vector2 b, float width, const IconPaint& paint, float grow = 0.0f);
    VectorIcon& Box(Vector2 centre, Vector2 halfSize, float cornerRadius, const IconPaint& paint, float grow = 0.0f);
    // Any simple polygon, convex or not, corners in order.
    VectorIcon& Polygon(std::vector<Vector2> corners, const IconPaint& paint, float grow = 0.0f);

    bool empty() const { return shapes_.empty(); }
    size_t shapeCount() const { return shapes_.size(); }

    // Signed distance (box units, negative inside) from p to shape i, before its offset.
    float Distance(size_t i, Vector2 p) const;

    // A square RGBA texture of the drawing, `pixels` on a side (at least 1), with mipmaps so
    // it still reads when shown smaller than it was made.
    std::shared_ptr<Texture2D> Rasterise(int pixels, const std::string& name) const;

private:
    enum class Kind { Circle, Ring, Arc, Line, Box, Polygon };
    struct Shape {
        Kind kind;
        IconPaint paint;
        float grow = 0.0f;
        Vector2 a{0, 0}, b{0, 0};
        float r = 0.0f, w = 0.0f, a0 = 0.0f, a1 = 0.0f;
        std::vector<Vector2> corners;
        Vector2 boundsMin{0, 0}, boundsMax{0, 0};  // where the shape can cover anything
    };
    VectorIcon& Add(Shape s);
    std::vector<Shape> shapes_;
};

}  // namespace rl
