/*
 * Turns a sprite, or a plain colour, into the quads or triangle fan that show it inside the
 * object's rectangle. The setters store a value and mark the mesh dirty only when it really
 * changed, so repeating a value costs no rebuild. On a rebuild OnPopulateMesh reads the rectangle
 * and the sprite's UV part and hands both to the builder for the current type. The builders are
 * const and only append to the VertexHelper, in the local space of the rectangle, with y growing
 * upwards.
 */
#include "platform/ui/image.h"

#include <algorithm>
#include <cmath>

namespace rl {

void Image::SetSprite(std::shared_ptr<Sprite> s) {
    if (s == sprite_) return;
    sprite_ = std::move(s);
    SetVerticesDirty();
}
void Image::SetType(Type t) {
    if (t == type_) return;
    type_ = t;
    SetVerticesDirty();
}
void Image::SetFillMethod(FillMethod m) {
    if (m == fillMethod_) return;
    fillMethod_ = m;
    SetVerticesDirty();
}
void Image::SetFillOrigin(int origin) {
    if (origin == fillOrigin_) return;
    fillOrigin_ = origin;
    SetVerticesDirty();
}
void Image::SetFillAmount(float amount) {
    // NaN and infinity become 0. A stored NaN would never compare equal to itself, so every later
    // call would mark the mesh dirty, and the radial angles would be NaN too.
    amount = std::isfinite(amount) ? Mathf::Clamp01(amount) : 0.0f;
    if (amount == fillAmount_) return;
    fillAmount_ = amount;
    SetVerticesDirty();
}
void Image::SetFillClockwise(bool cw) {
    if (cw == fillClockwise_) return;
    fillClockwise_ = cw;
    SetVerticesDirty();
}
void Image::SetPreserveAspect(bool on) {
    if (on == preserveAspect_) return;
    preserveAspect_ = on;
    SetVerticesDirty();
}
void Image::SetFillCenter(bool on) {
    if (on == fillCenter_) return;
    fillCenter_ = on;
    SetVerticesDirty();
}

Vector2 Image::spriteSize() const {
    if (!sprite_) return {0.0f, 0.0f};
    // 100 sprite pixels per unit map 1:1 to canvas units, so a 64 pixel sprite at 50 per unit is
    // 128 units wide. A zero or negative density counts as 100.
    const float k = sprite_->pixelsPerUnit > 0.0f ? 100.0f / sprite_->pixelsPerUnit : 1.0f;
    return {sprite_->width * k, sprite_->height * k};
}

void Image::SetNativeSize() {
    if (!sprite_) return;
    RectTransform* rt = rectTransform();
    Vector2 s = spriteSize();
    // The anchors stay as they are; only the size delta is adjusted, so the result is the sprite's
    // size even on a stretched rectangle.
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, s.x);
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, s.y);
}

Rect Image::SpriteUv() const {
    // Without a usable texture the full 0..1 range is returned, which also keeps the divisions
    // below away from zero.
    if (!sprite_ || !sprite_->texture || sprite_->texture->width() <= 0 || sprite_->texture->height() <= 0)
        return {0, 0, 1, 1};
    const float tw = float(sprite_->texture->width()), th = float(sprite_->texture->height());
    return {sprite_->x / tw, sprite_->y / th, sprite_->width / tw, sprite_->height / th};
}

void Image::OnPopulateMesh(VertexHelper& vh) {
    Rect r = rectTransform()->rect();
    // An empty or inverted rectangle adds nothing. The builders rely on this: they divide by the
    // width and height without checking again.
    if (r.width <= 0.0f || r.height <= 0.0f) return;
    const Rect uv = SpriteUv();
    switch (type_) {
        case Type::Simple: Simple(vh, r, uv); break;
        case Type::Sliced: Sliced(vh, r, uv); break;
        case Type::Filled: Filled(vh, r, uv); break;
    }
}

void Image::Simple(VertexHelper& vh, const Rect& rect, const Rect& uv) const {
    Rect r = rect;
    const Vector2 s = spriteSize();
    if (preserveAspect_ && s.x > 0.0f && s.y > 0.0f) {
        // Fit the sprite's aspect inside the rectangle, centred.
        const float aspect = s.x / s.y;
        // The rectangle is wider than the sprite, so height limits the fit. A 200 x 100 sprite in
        // a 300 x 100 rectangle has aspect 2, gets width 200 and moves 50 to the right.
        if (r.width / r.height > aspect) {
            const float w = r.height * aspect;
            r.x += (r.width - w) * 0.5f;
            r.width = w;
        } else {
            const float h = r.width / aspect;
            r.y += (r.height - h) * 0.5f;
            r.height = h;
        }
    }
    vh.AddQuad(r, uv, color());
}

void Image::Sliced(VertexHelper& vh, const Rect& r, const Rect& uv) const {
    // There are no borders to slice without a sprite and its texture, so one quad is drawn
    // instead.
    if (!sprite_ || !sprite_->texture) {
        Simple(vh, r, uv);
        return;
    }
    const float tw = float(sprite_->texture->width()), th = float(sprite_->texture->height());
    const float ppu = sprite_->pixelsPerUnit > 0.0f ? sprite_->pixelsPerUnit : 100.0f;
    // Converts border pixels to canvas units: a 20 pixel border at 200 pixels per unit with
    // multiplier 1 is 10 units wide.
    const float k = 100.0f / ppu * (pixelsPerUnitMultiplier > 0.0f ? pixelsPerUnitMultiplier : 1.0f);
    float bl = sprite_->borderL * k, br = sprite_->borderR * k, bb = sprite_->borderB * k, bt = sprite_->borderT * k;
    // Borders wider than the rectangle shrink together so the corners never overlap.
    if (bl + br > r.width && bl + br > 0.0f) {
        // Both sides shrink by one factor and keep their proportion: borders of 30 and 50 in a
        // width of 40 become 15 and 25, which leaves no room for the middle column.
        const float s = r.width / (bl + br);
        bl *= s;
        br *= s;
    }
    if (bb + bt > r.height && bb + bt > 0.0f) {
        const float s = r.height / (bb + bt);
        bb *= s;
        bt *= s;
    }
    const float xs[4] = {r.x, r.x + bl, r.x + r.width - br, r.x + r.width};
    const float ys[4] = {r.y, r.y + bb, r.y + r.height - bt, r.y + r.height};
    // The UV cuts use the unscaled pixel borders. A squeezed corner therefore still shows its
    // whole border art, only smaller.
    const float us[4] = {uv.x, uv.x + sprite_->borderL / tw, uv.x + uv.width - sprite_->borderR / tw, uv.x + uv.width};
    const float vs[4] = {uv.y, uv.y + sprite_->borderB / th, uv.y + uv.height - sprite_->borderT / th,
                         uv.y + uv.height};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            if (x == 1 && y == 1 && !fillCenter_) continue;
            const float w = xs[x + 1] - xs[x], h = ys[y + 1] - ys[y];
            // Zero borders and a used-up middle produce empty cells, which are left out.
            if (w <= 0.0f || h <= 0.0f) continue;
            vh.AddQuad({xs[x], ys[y], w, h}, {us[x], vs[y], us[x + 1] - us[x], vs[y + 1] - vs[y]}, color());
        }
}

// Horizontal and vertical fills crop one quad; the radial fill builds a fan of triangles around
// the centre.
void Image::Filled(VertexHelper& vh, const Rect& r, const Rect& uv) const {
    const float a = fillAmount_;
    if (a <= 0.0f) return;
    if (fillMethod_ == FillMethod::Horizontal) {
        Rect q = r, quv = uv;
        // Rectangle and UVs are cut by the same fraction, so the sprite is uncovered rather than
        // squeezed. With width 200, amount 0.25 and origin Right, the quad is 50 wide and starts
        // at 150, over the last quarter of the UVs.
        q.width = r.width * a;
        quv.width = uv.width * a;
        if (fillOrigin_ == Right) {
            q.x = r.x + r.width - q.width;
            quv.x = uv.x + uv.width - quv.width;
        }
        vh.AddQuad(q, quv, color());
        return;
    }
    if (fillMethod_ == FillMethod::Vertical) {
        Rect q = r, quv = uv;
        q.height = r.height * a;
        quv.height = uv.height * a;
        if (fillOrigin_ == Top) {
            q.y = r.y + r.height - q.height;
            quv.y = uv.y + uv.height - quv.height;
        }
        vh.AddQuad(q, quv, color());
        return;
    }
    // Radial: a fan from the centre over the rectangle's outline, from the origin's
    // direction round by fillAmount of a full turn.
    const Vector2 c(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
    const float hw = r.width * 0.5f, hh = r.height * 0.5f;
    // Start angles in degrees, indexed by Origin360: bottom, right, top, left. The clamp below
    // keeps an out-of-range origin inside the table.
    static const float kStart[4] = {-90.0f, 0.0f, 90.0f, 180.0f};
    const float start = kStart[std::clamp(fillOrigin_, 0, 3)] * Mathf::Deg2Rad;
    // Angles grow counter-clockwise because y points up, so a clockwise fill runs negative.
    const float dir = fillClockwise_ ? -1.0f : 1.0f;
    const float sweep = a * 2.0f * Mathf::PI;
    auto toUv = [&](const Vector2& p) {
        return Vector2(uv.x + (p.x - r.x) / r.width * uv.width, uv.y + (p.y - r.y) / r.height * uv.height);
    };
    // Follows a ray from the centre to the outline: the nearer of the vertical and horizontal
    // sides wins. With half sizes 100 and 50 at 45 degrees, tx is about 141 and ty about 71, so
    // the point is (50, 50) from the centre, on the top side. A ray parallel to a side gets
    // infinity for it and never picks it.
    auto edgePoint = [&](float ang) {
        const float cx = std::cos(ang), sy = std::sin(ang);
        const float tx = std::fabs(cx) > 1e-6f ? hw / std::fabs(cx) : Mathf::Infinity;
        const float ty = std::fabs(sy) > 1e-6f ? hh / std::fabs(sy) : Mathf::Infinity;
        const float t = std::min(tx, ty);
        return Vector2(c.x + cx * t, c.y + sy * t);
    };
    // Fan indices count from here, so the fan stays correct even if the helper already holds
    // vertices.
    const int center = vh.currentVertCount();
    vh.AddVert({c.x, c.y, 0.0f}, color(), toUv(c));
    auto addPoint = [&](const Vector2& p) { vh.AddVert({p.x, p.y, 0.0f}, color(), toUv(p)); };
    addPoint(edgePoint(start));
    // Corners in the sweep, in the order the sweep meets them.
    const float cornerAng[4] = {std::atan2(hh, hw), std::atan2(hh, -hw), std::atan2(-hh, -hw), std::atan2(-hh, hw)};
    float offs[4];
    for (int i = 0; i < 4; ++i) {
        // Distance from the start to each corner, measured in the fill direction and wrapped to
        // 0..2 pi. For a square filled clockwise from the bottom, the bottom left corner is at 45
        // degrees, top left at 135, top right at 225 and bottom right at 315.
        float d = (cornerAng[i] - start) * dir;
        d = std::fmod(d, 2.0f * Mathf::PI);
        if (d < 0.0f) d += 2.0f * Mathf::PI;
        offs[i] = d;
    }
    int order[4] = {0, 1, 2, 3};
    std::sort(order, order + 4, [&](int x, int y) { return offs[x] < offs[y]; });
    for (int k = 0; k < 4; ++k) {
        const int i = order[k];
        // Only corners strictly inside the sweep get a vertex; one that falls on the end would
        // duplicate the end point and give an empty triangle. Without the corners the fan would
        // cut straight across them.
        if (offs[i] > 1e-6f && offs[i] < sweep - 1e-6f) {
            const float ang = start + dir * offs[i];
            addPoint(edgePoint(ang));
        }
    }
    addPoint(edgePoint(start + dir * sweep));
    const int last = vh.currentVertCount() - 1;
    // Joins neighbouring outline points to the centre. Half a turn on a square has a start, two
    // corners and an end, so three triangles.
    for (int i = center + 1; i < last; ++i) vh.AddTriangle(center, i, i + 1);
}

}  // namespace rl
