// A picture of the demo panel: the UI's overlay triangles rasterised on the CPU (same
// blending as the renderer: alpha over, Alpha8 textures as coverage) into a PNG.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "platform/render/graphics.h"
#include "platform/render/overlay.h"
#include "platform/render/texture.h"
#include "platform/text/text_layout.h"
#include "platform/tween/tween_module.h"
#include "ui_fixture.h"

namespace rl::test {
namespace {

// The tests load the UiDemo scene, step 60 frames so its opening animation is over, and turn the
// result into pixels in two ways. One collects the UI's draw list, rasterises it on the CPU and
// measures the text in the picture; the other captures a frame from an offscreen GL device and
// probes one header pixel. Both also write a PNG. Rectangles on screen count y upwards while
// pictures store the top row first, so each pixel lookup flips y.
struct Picture {
    int w, h;
    // Three floats per pixel, so pixel (x, row) starts at (row * w + x) * 3. Values are clamped
    // only when the PNG is written.
    std::vector<float> rgb;  // rows top to bottom
};

// Takes the nearest texel without filtering. The clamp keeps the edge valid: at width 64 a u of
// 1.0 gives 64, which becomes 63.
Color Sample(const OverlayBatch& b, Vector2 uv) {
    const Texture2D* t = b.texture;
    const int x = std::clamp(int(uv.x * float(t->width())), 0, t->width() - 1);
    const int y = std::clamp(int(uv.y * float(t->height())), 0, t->height() - 1);
    // Single-channel textures hold one byte per texel. Returning white with that byte as alpha
    // lets the vertex colour alone decide the tint.
    if (b.alphaTexture) return Color(1, 1, 1, t->data()[size_t(y * t->width() + x)] / 255.0f);
    return t->GetPixel(x, y);
}

// Batches and their triangles are drawn in list order, each blended over what is already there.
// There is no depth test, so that order decides what ends up on top.
Picture Rasterise(const OverlayDrawList& list, int w, int h, Color background) {
    Picture pic{w, h, std::vector<float>(size_t(w * h * 3))};
    for (int i = 0; i < w * h; ++i) {
        pic.rgb[size_t(i * 3)] = background.r;
        pic.rgb[size_t(i * 3 + 1)] = background.g;
        pic.rgb[size_t(i * 3 + 2)] = background.b;
    }
    const auto& v = list.vertices();
    const auto& idx = list.indices();
    for (const OverlayBatch& b : list.batches())
        for (uint32_t k = b.firstIndex; k + 2 < b.firstIndex + b.indexCount; k += 3) {
            const OverlayVertex& a = v[idx[k]];
            const OverlayVertex& c1 = v[idx[k + 1]];
            const OverlayVertex& c2 = v[idx[k + 2]];
            // Twice the signed area of the triangle. Its sign depends on the winding, and dividing
            // the weights by it cancels the sign, so both windings are drawn.
            const float area = (c1.position.x - a.position.x) * (c2.position.y - a.position.y) -
                               (c2.position.x - a.position.x) * (c1.position.y - a.position.y);
            // Triangles with almost no area would make the divisions below blow up, and they cover
            // nothing visible.
            if (std::fabs(area) < 1e-6f) continue;
            // The bounding box is cut to the picture, which keeps the pixel index in range. A
            // triangle wholly outside gives an empty loop.
            const int x0 = std::max(0, int(std::floor(std::min({a.position.x, c1.position.x, c2.position.x}))));
            const int x1 = std::min(w - 1, int(std::ceil(std::max({a.position.x, c1.position.x, c2.position.x}))));
            const int y0 = std::max(0, int(std::floor(std::min({a.position.y, c1.position.y, c2.position.y}))));
            const int y1 = std::min(h - 1, int(std::ceil(std::max({a.position.y, c1.position.y, c2.position.y}))));
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    // Coverage is tested at the pixel's centre.
                    const Vector2 p(float(x) + 0.5f, float(y) + 0.5f);
                    // Each weight is the area of the small triangle opposite its vertex divided by
                    // the whole, so the three sum to 1 and one goes negative as soon as the point
                    // is outside.
                    const float w0 = ((c1.position.x - p.x) * (c2.position.y - p.y) - (c2.position.x - p.x) * (c1.position.y - p.y)) / area;
                    const float w1 = ((c2.position.x - p.x) * (a.position.y - p.y) - (a.position.x - p.x) * (c2.position.y - p.y)) / area;
                    const float w2 = 1.0f - w0 - w1;
                    if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                    const Vector2 uv = a.uv * w0 + c1.uv * w1 + c2.uv * w2;
                    // Two nested lerps give the weighted sum of three colours. With weights 0.2,
                    // 0.3 and 0.5 the inner one uses 0.3 / 0.5 = 0.6, the outer one halves that,
                    // and the result is 0.2, 0.3 and 0.5 again. The max() avoids 0 / 0 exactly at
                    // the third vertex.
                    const Color col = Color::LerpUnclamped(Color::LerpUnclamped(a.color, c1.color, w1 / std::max(w0 + w1, 1e-6f)), c2.color, w2) * Sample(b, uv);
                    // Row 0 is the top of the picture, so with h = 960 the screen's y = 0 goes to
                    // row 959.
                    float* px = &pic.rgb[size_t(((h - 1 - y) * w + x) * 3)];
                    px[0] = px[0] * (1 - col.a) + col.r * col.a;
                    px[1] = px[1] * (1 - col.a) + col.g * col.a;
                    px[2] = px[2] * (1 - col.a) + col.b * col.a;
                }
        }
    return pic;
}

// Converts to 8-bit RGBA with rounding, so 0.5 becomes 128. Alpha is fixed at 255 because the
// background was opaque from the start.
void WritePng(const Picture& pic, const std::string& path) {
    std::vector<uint8_t> rgba(size_t(pic.w * pic.h * 4));
    for (size_t i = 0; i < size_t(pic.w * pic.h); ++i) {
        for (size_t c = 0; c < 3; ++c)
            rgba[i * 4 + c] = uint8_t(std::lround(std::clamp(pic.rgb[i * 3 + c], 0.0f, 1.0f) * 255.0f));
        rgba[i * 4 + 3] = 255;
    }
    Graphics::WritePng(path, rgba, pic.w, pic.h);
}

// Creating a directory that exists already is no error, so both tests can call this and share the
// folder.
std::string OutputDir() {
    const std::string dir = (std::filesystem::temp_directory_path() / "roadloom-ui").string();
    std::filesystem::create_directories(dir);
    return dir;
}

using UiScreenshotTest = UiTest;

TEST_F(UiScreenshotTest, DemoPanelWithPersianLabels) {
    if (!FontLibrary::Available()) GTEST_SKIP() << "no Persian font installed (fonts-noto-core)";
    Screen::SetSize(540, 960);
    Engine::AddModule(TweenModule::Instance());
    ASSERT_TRUE(SceneManager::LoadScene("UiDemo"));
    Step(60);  // the panel's fade and slide have finished
    // UiTest removes only the UI module, so the test takes out the tween module it added, once the
    // last frame has run.
    Engine::RemoveModule(TweenModule::Instance());
    OverlayDrawList list;
    UiModule::Instance().Draw(list);
    const Picture pic = Rasterise(list, 540, 960, Color(0.10f, 0.12f, 0.20f, 1));
    WritePng(pic, OutputDir() + "/ui_demo_panel.png");

    // The score's ink: dark text on the yellow header, right of the header's centre for
    // right-aligned Persian.
    GameObject* header = GameObject::Find("Header");
    ASSERT_NE(header, nullptr);
    const Rect hr = header->GetComponent<RectTransform>()->screenRect();
    int dark = 0;
    float sumX = 0;
    for (int y = int(hr.y); y < int(hr.y + hr.height); ++y)
        for (int x = int(hr.x); x < int(hr.x + hr.width); ++x) {
            // 959 and 540 repeat the size passed to Rasterise and must change together with it.
            const float* px = &pic.rgb[size_t(((959 - y) * 540 + x) * 3)];
            // The header's yellow is high in both red and green, so a pixel low in both is counted
            // as ink.
            if (px[0] < 0.4f && px[1] < 0.4f) {
                ++dark;
                sumX += float(x);
            }
        }
    // An assertion rather than an expectation, because the mean below divides by this count.
    ASSERT_GT(dark, 200) << "the score label drew";
    EXPECT_GT(sumX / float(dark), hr.x + hr.width * 0.5f) << "right aligned";
}

// The same panel through the GL renderer, offscreen: the overlay really reaches the frame.
TEST_F(UiScreenshotTest, DemoPanelThroughTheRenderer) {
    if (!FontLibrary::Available()) GTEST_SKIP() << "no Persian font installed (fonts-noto-core)";
    // Created before the scene loads and kept until the test returns, so the device is there for
    // the frames and the capture.
    ScopedGraphicsDevice device(540, 960);
    if (!device.ok()) GTEST_SKIP() << "no offscreen GL: " << device.error();
    Engine::AddModule(TweenModule::Instance());
    ASSERT_TRUE(SceneManager::LoadScene("UiDemo"));
    Step(60);
    Engine::RemoveModule(TweenModule::Instance());
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(Graphics::CaptureFrame(rgba, w, h));
    ASSERT_EQ(w, 540);
    ASSERT_EQ(h, 960);
    Graphics::WritePng(OutputDir() + "/ui_demo_panel_gl.png", rgba, w, h);
    // The yellow header shows (rows top first in the capture).
    GameObject* header = GameObject::Find("Header");
    ASSERT_NE(header, nullptr);
    const Rect hr = header->GetComponent<RectTransform>()->screenRect();
    // Ten pixels in from the left at half height, away from the right-aligned score, so the probe
    // meets plain header colour.
    const int x = int(hr.x + 10), y = h - 1 - int(hr.y + hr.height * 0.5f);
    const uint8_t* px = &rgba[size_t((y * w + x) * 4)];
    EXPECT_GT(px[0], 200);
    EXPECT_GT(px[1], 160);
    EXPECT_LT(px[2], 120);
}

}  // namespace
}  // namespace rl::test
