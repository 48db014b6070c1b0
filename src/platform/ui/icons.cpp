/*
 * Builds icons from simple shapes and turns them into textures. The builder methods append a shape
 * with its paint and a bounding box that includes its grow offset. Rasterise then visits the
 * shapes in that order for each pixel, skips those whose box is too far away, and turns the signed
 * distance from Distance into coverage. Distance leaves the grow offset out, so Rasterise
 * subtracts it.
 */
#include "platform/ui/icons.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rl {

namespace {

float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
float Length(Vector2 a) { return std::sqrt(Dot(a, a)); }

// Degrees clockwise from twelve o'clock, y pointing down: 0 up, 90 right.
Vector2 Direction(float degrees) {
    const float r = degrees * 3.14159265f / 180.0f;
    // Gives (0, -1) for 0 degrees and (1, 0) for 90. The Arc case of Distance uses the matching
    // inverse, atan2(x, -y), so the two must change together.
    return {std::sin(r), -std::cos(r)};
}

// Keeps the smallest squared distance to an edge and takes one root at the end; the sign comes
// from counting edge crossings. An empty polygon is infinitely far in effect.
float PolygonDistance(const std::vector<Vector2>& v, Vector2 p) {
    const size_t n = v.size();
    if (n == 0) return std::numeric_limits<float>::max();
    float d = Dot(p - v[0], p - v[0]);
    float sign = 1.0f;
    // j trails i and starts at the last corner, so the closing edge is included.
    for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
        const Vector2 e = v[j] - v[i];
        const Vector2 w = p - v[i];
        const float ee = Dot(e, e);
        // Clamping keeps the nearest point on the edge itself. Two equal corners in a row make a
        // zero-length edge, which is treated as a point instead of dividing by zero.
        const float t = ee > 0.0f ? std::clamp(Dot(w, e) / ee, 0.0f, 1.0f) : 0.0f;
        const Vector2 b = w - e * t;
        d = std::min(d, Dot(b, b));
        // Crossings of a ray towards +x flip inside and outside.
        const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
        // An edge counts when p.y is at or above its smaller y and below its larger y. The
        // half-open range makes a ray through a corner between two edges cross once, not twice.
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
    }
    return sign * std::sqrt(d);
}

}  // namespace

// Projects p onto the gradient axis: 0 at start, 1 at end. From (0, 0) to (0, 100), the point (30,
// 25) gives 2500 / 10000 = 0.25. A flat paint has start equal to end and returns early, which
// avoids dividing by zero.
Color IconPaint::At(Vector2 p) const {
    const Vector2 axis = end - start;
    const float len2 = Dot(axis, axis);
    if (len2 <= 0.0f) return from;
    return Color::Lerp(from, to, Dot(p - start, axis) / len2);
}

// The order of calls is the painting order, and returning the icon lets calls be chained.
VectorIcon& VectorIcon::Add(Shape s) {
    shapes_.push_back(std::move(s));
    return *this;
}

VectorIcon& VectorIcon::Circle(Vector2 centre, float radius, const IconPaint& paint, float grow) {
    Shape s{Kind::Circle, paint, grow};
    s.a = centre;
    s.r = radius;
    s.boundsMin = centre - Vector2(radius + grow);
    s.boundsMax = centre + Vector2(radius + grow);
    return Add(std::move(s));
}

VectorIcon& VectorIcon::Ring(Vector2 centre, float radius, float width, const IconPaint& paint, float grow) {
    Shape s{Kind::Ring, paint, grow};
    s.a = centre;
    s.r = radius;
    s.w = width;
    const float out = radius + width * 0.5f + grow;
    s.boundsMin = centre - Vector2(out);
    s.boundsMax = centre + Vector2(out);
    return Add(std::move(s));
}

VectorIcon& VectorIcon::Arc(Vector2 centre, float radius, float width, float fromDegrees, float toDegrees,
                            const IconPaint& paint, float grow) {
    Shape s{Kind::Arc, paint, grow};
    s.a = centre;
    s.r = radius;
    s.w = width;
    s.a0 = fromDegrees;
    // Makes the end angle no smaller than the start, as Distance needs a sweep that isn't
    // negative. From 300 to 60 the end becomes 60 + 360 = 420, a sweep of 120 degrees through
    // twelve o'clock.
    s.a1 = toDegrees < fromDegrees ? toDegrees + 360.0f * std::ceil((fromDegrees - toDegrees) / 360.0f) : toDegrees;
    // Bounds the full circle, whatever the sweep: larger than needed for a short arc, but it
    // always holds the round caps.
    const float out = radius + width * 0.5f + grow;
    s.boundsMin = centre - Vector2(out);
    s.boundsMax = centre + Vector2(out);
    return Add(std::move(s));
}

VectorIcon& VectorIcon::Line(Vector2 a, Vector2 b, float width, const IconPaint& paint, float grow) {
    Shape s{Kind::Line, paint, grow};
    s.a = a;
    s.b = b;
    s.w = width;
    const float out = width * 0.5f + grow;
    s.boundsMin = glm::min(a, b) - Vector2(out);
    s.boundsMax = glm::max(a, b) + Vector2(out);
    return Add(std::move(s));
}

VectorIcon& VectorIcon::Box(Vector2 centre, Vector2 halfSize, float cornerRadius, const IconPaint& paint, float grow) {
    Shape s{Kind::Box, paint, grow};
    s.a = centre;
    s.b = glm::abs(halfSize);
    // A corner can't be rounder than the shorter half side: half size (20, 10) with radius 15 is
    // cut to 10, which makes fully round ends.
    s.r = std::clamp(cornerRadius, 0.0f, std::min(s.b.x, s.b.y));
    s.boundsMin = centre - s.b - Vector2(grow);
    s.boundsMax = centre + s.b + Vector2(grow);
    return Add(std::move(s));
}

VectorIcon& VectorIcon::Polygon(std::vector<Vector2> corners, const IconPaint& paint, float grow) {
    Shape s{Kind::Polygon, paint, grow};
    if (corners.empty()) return *this;  // nothing to fill
    // Starts from a real corner; starting from the default zeros would stretch the box to the
    // origin.
    s.boundsMin = s.boundsMax = corners[0];
    for (const Vector2& c : corners) {
        s.boundsMin = glm::min(s.boundsMin, c);
        s.boundsMax = glm::max(s.boundsMax, c);
    }
    s.boundsMin -= Vector2(grow);
    s.boundsMax += Vector2(grow);
    // Moved only after the loop above has read the corners.
    s.corners = std::move(corners);
    return Add(std::move(s));
}

float VectorIcon::Distance(size_t i, Vector2 p) const {
    const Shape& s = shapes_[i];
    switch (s.kind) {
        case Kind::Circle:
            return Length(p - s.a) - s.r;
        case Kind::Ring:
            // Distance from the band's centre line less half its width. With radius 40 and width
            // 10, a point 43 from the centre gives 3 - 5 = -2, inside.
            return std::fabs(Length(p - s.a) - s.r) - s.w * 0.5f;
        case Kind::Arc: {
            const Vector2 q = p - s.a;
            float angle = std::atan2(q.x, -q.y) * 180.0f / 3.14159265f;
            // Measures the angle from the arc's start, in 0 to 360. fmod keeps the sign of its
            // input, hence the correction: for a start of 300 and an angle of 30, -270 becomes 90,
            // within a sweep of 120.
            float along = std::fmod(angle - s.a0, 360.0f);
            if (along < 0.0f) along += 360.0f;
            if (along <= s.a1 - s.a0) return std::fabs(Length(q) - s.r) - s.w * 0.5f;
            // Beyond the sweep the nearest part is one of the two end points, and the distance to
            // them forms the round caps.
            const float d0 = Length(q - Direction(s.a0) * s.r), d1 = Length(q - Direction(s.a1) * s.r);
            return std::min(d0, d1) - s.w * 0.5f;
        }
        case Kind::Line: {
            const Vector2 e = s.b - s.a, w = p - s.a;
            const float ee = Dot(e, e);
            // Clamping to the ends gives the round caps; a line whose ends coincide becomes a dot.
            const float t = ee > 0.0f ? std::clamp(Dot(w, e) / ee, 0.0f, 1.0f) : 0.0f;
            return Length(w - e * t) - s.w * 0.5f;
        }
        case Kind::Box: {
            // Measures from an inner box shrunk by the corner radius. The first term below is the
            // distance outside it, the second the negative depth inside it, and taking off the
            // radius rounds the corners.
            const Vector2 q = glm::abs(p - s.a) - s.b + Vector2(s.r);
            return Length(glm::max(q, Vector2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - s.r;
        }
        case Kind::Polygon:
            return PolygonDistance(s.corners, p);
    }
    return std::numeric_limits<float>::max();
}

std::shared_ptr<Texture2D> VectorIcon::Rasterise(int pixels, const std::string& name) const {
    const int n = std::max(1, pixels);
    auto tex = std::make_shared<Texture2D>(n, n, TextureFormat::RGBA8, true);
    tex->name = name;
    const float unitsPerPixel = kBox / float(n);
    // Shapes reach a little past their bounds: the soft edge, and the colour bled outwards.
    const float margin = 3.0f * unitsPerPixel;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            // Texture rows run bottom to top; the drawing's y runs down.
            const Vector2 p((float(x) + 0.5f) * unitsPerPixel, (float(n - 1 - y) + 0.5f) * unitsPerPixel);
            float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
            // Where nothing covers the pixel it takes the nearest shape's colour, so filtering
            // and mipmaps blend an edge with its own colour, not with black.
            float nearest = std::numeric_limits<float>::max();
            Color bleed = Color::clear();
            for (size_t i = 0; i < shapes_.size(); ++i) {
                const Shape& s = shapes_[i];
                if (p.x < s.boundsMin.x - margin || p.y < s.boundsMin.y - margin || p.x > s.boundsMax.x + margin ||
                    p.y > s.boundsMax.y + margin)
                    continue;
                const float d = Distance(i, p) - s.grow;
                // Blends across one pixel centred on the edge: half a pixel inside gives 1, on the
                // edge 0.5, half a pixel outside 0.
                const float cover = std::clamp(0.5f - d / unitsPerPixel, 0.0f, 1.0f);
                if (s.paint.erase) {
                    // Thins only what has been painted so far; a shape added after the eraser can
                    // fill the hole again.
                    a *= 1.0f - cover;
                    continue;
                }
                const Color c = s.paint.At(p);
                if (d < nearest) {
                    nearest = d;
                    bleed = c;
                }
                const float sa = c.a * cover;
                // Also guards the divisions below, since oa is at least sa.
                if (sa <= 0.0f) continue;
                // Paints the shape over what is there, with colours not multiplied by alpha, hence
                // the division by oa. Half cover over half cover gives 0.5 + 0.25 = 0.75.
                const float oa = sa + a * (1.0f - sa);
                const float keep = a * (1.0f - sa);
                r = (c.r * sa + r * keep) / oa;
                g = (c.g * sa + g * keep) / oa;
                b = (c.b * sa + b * keep) / oa;
                a = oa;
            }
            // Also reached where an eraser removed everything. Alpha stays 0, and a pixel with no
            // painted shape within the margin keeps the clear colour.
            if (a <= 0.0f) {
                r = bleed.r;
                g = bleed.g;
                b = bleed.b;
                a = 0.0f;
            }
            tex->SetPixel(x, y, Color(r, g, b, a));
        }
    }
    tex->Apply();
    return tex;
}

}  // namespace rl
