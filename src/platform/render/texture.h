#pragma once
// Textures created at run time. Pixels live on the CPU side (RGBA8, rows bottom to top);
// the renderer uploads them lazily when a GL context exists, so the headless build
// works with the same objects.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/color.h"

namespace rl {

enum class FilterMode { Point, Bilinear };
enum class WrapMode { Repeat, Clamp };
enum class TextureFormat { RGBA8, Alpha8 };

class Texture2D {
public:
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA8, bool mipmaps = false);
    ~Texture2D();
    Texture2D(const Texture2D&) = delete;
    Texture2D& operator=(const Texture2D&) = delete;

    std::string name;
    int width() const { return width_; }
    int height() const { return height_; }
    TextureFormat format() const { return format_; }
    bool mipmaps() const { return mipmaps_; }
    int bytesPerPixel() const { return format_ == TextureFormat::RGBA8 ? 4 : 1; }
    FilterMode filterMode = FilterMode::Bilinear;
    WrapMode wrapMode = WrapMode::Clamp;

    void SetPixel(int x, int y, const Color& c);
    Color GetPixel(int x, int y) const;
    void Fill(const Color& c);
    // Copies a block of raw pixels (this texture's format) into x, y.
    void SetPixelData(int x, int y, int w, int h, const uint8_t* data);
    const std::vector<uint8_t>& data() const { return pixels_; }
    std::vector<uint8_t>& MutableData() { return pixels_; }
    // Marks the pixels (or a region of them) for upload before the next draw.
    void Apply();
    void ApplyRegion(int x, int y, int w, int h);
    // Grows the texture, keeping existing pixels at the bottom left (atlases grow).
    void Resize(int width, int height);

    uint64_t version() const { return version_; }
    // Dirty region since the last upload (the renderer clears it).
    int dirtyX0 = 0, dirtyY0 = 0, dirtyX1 = 0, dirtyY1 = 0;
    bool sizeChanged = true;

    // Opaque per-backend slot (the GL texture); the renderer owns what it points to.
    void* gpuData = nullptr;
    void (*gpuRelease)(void*) = nullptr;

    // A 1x1 white texture shared by everything drawn untextured.
    static Texture2D* White();

private:
    int width_, height_;
    TextureFormat format_;
    bool mipmaps_;
    std::vector<uint8_t> pixels_;
    uint64_t version_ = 1;
};

// A rectangle of a texture, with a pivot and a pixels-per-unit scale.
struct Sprite {
    std::shared_ptr<Texture2D> texture;
    float x = 0, y = 0, width = 0, height = 0;   // pixels in the texture
    float pivotX = 0.5f, pivotY = 0.5f;          // 0..1 of the rectangle
    float pixelsPerUnit = 100.0f;
    // Nine-slice borders in pixels: left, bottom, right, top.
    float borderL = 0, borderB = 0, borderR = 0, borderT = 0;
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> tex, float x, float y, float w, float h,
                                          float pivotX = 0.5f, float pivotY = 0.5f, float pixelsPerUnit = 100.0f);
    // A white rounded rectangle, nine-sliced, so one small texture makes every card and
    // button of that corner radius (in pixels).
    static std::shared_ptr<Sprite> RoundedRect(int radius, const std::string& name = "Rounded");
};

}  // namespace rl
