#pragma once
// A fresh engine with the offscreen GL renderer and helpers to read the picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "platform/render/camera.h"
#include "platform/render/graphics.h"
#include "platform/render/render_settings.h"

namespace rl::test {

struct Rgb {
    int r, g, b;
};

class RenderTest : public EngineTest {
protected:
    static constexpr int kW = 160, kH = 120;
    void SetUp() override {
        EngineTest::SetUp();
        RenderSettings::Reset();
        device = std::make_unique<ScopedGraphicsDevice>(kW, kH);
        ASSERT_TRUE(device->ok()) << device->error();
    }
    void TearDown() override {
        EngineTest::TearDown();
        device.reset();
        RenderSettings::Reset();
    }
    // Draws one frame and reads it back.
    void Frame() {
        Step(1);
        ASSERT_TRUE(Graphics::CaptureFrame(pixels, width, height));
    }
    // Screen convention: origin at the bottom left.
    Rgb At(int x, int y) const {
        size_t i = (static_cast<size_t>(height - 1 - y) * width + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    Rgb AtScreen(const Vector3& p) const { return At(static_cast<int>(p.x), static_cast<int>(p.y)); }
    static Camera* MakeCamera(const Vector3& pos, const Quaternion& rot, const Color& bg = Color(0, 0, 0, 1)) {
        GameObject* go = GameObject::Create("Camera");
        go->tag = "MainCamera";
        go->transform()->SetPositionAndRotation(pos, rot);
        auto* cam = go->AddComponent<Camera>();
        cam->backgroundColor = bg;
        return cam;
    }
    // Where pictures of failing or interesting frames go.
    static std::string OutPath(const std::string& name) {
        const char* dir = std::getenv("TEST_UNDECLARED_OUTPUTS_DIR");
        return std::string(dir ? dir : "/tmp") + "/" + name;
    }

    std::unique_ptr<ScopedGraphicsDevice> device;
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
};

}  // namespace rl::test
