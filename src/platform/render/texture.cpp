/*
 * Edits texture pixels in CPU memory and records which rectangle has to be uploaded. Writing
 * pixels marks nothing by itself: callers finish with Apply or ApplyRegion, which widen the dirty
 * rectangle and raise the version. Resize does this on its own. The sprite functions build on
 * this, drawing a rounded rectangle into a new texture and setting its nine-slice borders.
 */
#include "platform/render/texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace rl {

namespace {
// Adding 0.5 rounds to the nearest byte: 0.5 becomes 127.5 + 0.5 = 128.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
}  // namespace

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipmaps)
    : width_(std::max(1, width)), height_(std::max(1, height)), format_(format), mipmaps_(mipmaps),
      pixels_(static_cast<size_t>(width_) * height_ * bytesPerPixel(), 0) {
    // With the other two edges at 0, a new texture starts dirty as a whole.
    dirtyX1 = width_;
    dirtyY1 = height_;
}

Texture2D::~Texture2D() {
    if (gpuRelease && gpuData) gpuRelease(gpuData);
}

void Texture2D::SetPixel(int x, int y, const Color& c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    size_t i = (static_cast<size_t>(y) * width_ + x) * bytesPerPixel();
    if (format_ == TextureFormat::Alpha8) {
        pixels_[i] = ToByte(c.a);
        return;
    }
    pixels_[i] = ToByte(c.r);
    pixels_[i + 1] = ToByte(c.g);
    pixels_[i + 2] = ToByte(c.b);
    pixels_[i + 3] = ToByte(c.a);
}

Color Texture2D::GetPixel(int x, int y) const {
    // Reading outside returns the nearest edge pixel, while SetPixel ignores such a position.
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    size_t i = (static_cast<size_t>(y) * width_ + x) * bytesPerPixel();
    if (format_ == TextureFormat::Alpha8) return {1, 1, 1, pixels_[i] / 255.0f};
    return Color::FromBytes(pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3]);
}

void Texture2D::Fill(const Color& c) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) SetPixel(x, y, c);
}

void Texture2D::SetPixelData(int x, int y, int w, int h, const uint8_t* data) {
    const int bpp = bytesPerPixel();
    for (int row = 0; row < h; ++row) {
        int ty = y + row;
        if (ty < 0 || ty >= height_) continue;
        int x0 = std::max(0, x), x1 = std::min(width_, x + w);
        if (x1 <= x0) continue;
        // Only the part inside the texture is copied. With x = -2 and w = 5, x0 is 0 and x1 is 3,
        // so each source row skips two pixels and gives three. The source stride stays w.
        std::memcpy(&pixels_[(static_cast<size_t>(ty) * width_ + x0) * bpp],
                    data + (static_cast<size_t>(row) * w + (x0 - x)) * bpp, static_cast<size_t>(x1 - x0) * bpp);
    }
}

void Texture2D::Apply() { ApplyRegion(0, 0, width_, height_); }

void Texture2D::ApplyRegion(int x, int y, int w, int h) {
    // An empty rectangle is replaced, not joined, or its old corner would stretch the new region.
    if (dirtyX1 <= dirtyX0 || dirtyY1 <= dirtyY0) {
        dirtyX0 = x;
        dirtyY0 = y;
        dirtyX1 = x + w;
        dirtyY1 = y + h;
    } else {
        // Two regions become the box around both: 0..4 joined with 10..12 gives 0..12, so
        // unchanged pixels between them count as dirty too.
        dirtyX0 = std::min(dirtyX0, x);
        dirtyY0 = std::min(dirtyY0, y);
        dirtyX1 = std::max(dirtyX1, x + w);
        dirtyY1 = std::max(dirtyY1, y + h);
    }
    dirtyX0 = std::clamp(dirtyX0, 0, width_);
    dirtyY0 = std::clamp(dirtyY0, 0, height_);
    dirtyX1 = std::clamp(dirtyX1, 0, width_);
    dirtyY1 = std::clamp(dirtyY1, 0, height_);
    ++version_;
}

void Texture2D::Resize(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    if (width == width_ && height == height_) return;
    const int bpp = bytesPerPixel();
    std::vector<uint8_t> next(static_cast<size_t>(width) * height * bpp, 0);
    // Rows are copied one at a time because the row length changes with the width. A smaller size
    // crops at the top and right; new area stays zero.
    for (int y = 0; y < std::min(height, height_); ++y)
        std::memcpy(&next[static_cast<size_t>(y) * width * bpp], &pixels_[static_cast<size_t>(y) * width_ * bpp],
                    static_cast<size_t>(std::min(width, width_)) * bpp);
    pixels_.swap(next);
    width_ = width;
    height_ = height;
    sizeChanged = true;
    Apply();
}

Texture2D* Texture2D::White() {
    // Built on the first call and never deleted, so the pointer stays valid until the process
    // ends.
    static Texture2D* white = [] {
        auto* t = new Texture2D(1, 1);
        t->name = "white";
        t->Fill(Color::white());
        t->Apply();
        return t;
    }();
    return white;
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> tex, float x, float y, float w, float h, float px,
                                       float py, float ppu) {
    auto s = std::make_shared<Sprite>();
    s->texture = std::move(tex);
    s->x = x;
    s->y = y;
    s->width = w;
    s->height = h;
    s->pivotX = px;
    s->pivotY = py;
    s->pixelsPerUnit = ppu;
    return s;
}

std::shared_ptr<Sprite> Sprite::RoundedRect(int radius, const std::string& name) {
    radius = std::max(radius, 1);
    // The two extra pixels are the middle that stretches: radius 28 gives 58, with borders of 28
    // on both sides.
    const int size = radius * 2 + 2;
    auto tex = std::make_shared<Texture2D>(size, size);
    tex->name = name;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The pixel centre is clamped to the square between the corner circles' centres, so d
            // is the distance to the nearest point of that square.
            const float cx = std::clamp(float(x) + 0.5f, float(radius), float(size - radius));
            const float cy = std::clamp(float(y) + 0.5f, float(radius), float(size - radius));
            const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy);
            // For radius 28 the corner pixel has d of about 38.9 and alpha 0; a pixel at the
            // middle of an edge has d = 27.5 and alpha 1. Values between soften the curve.
            tex->SetPixel(x, y, Color(1, 1, 1, std::clamp(float(radius) - d + 0.5f, 0.0f, 1.0f)));
        }
    tex->Apply();
    auto s = Create(tex, 0, 0, float(size), float(size));
    s->borderL = s->borderR = s->borderB = s->borderT = float(radius);
    return s;
}

}  // namespace rl
