#include "car/speed_lines.h"

#include <gtest/gtest.h>

#include "car/camera_follow.h"
#include "engine_fixture.h"
#include "platform/core/alloc_counter.h"
#include "platform/core/app.h"
#include "platform/core/random.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

namespace rl::test {
namespace {

class SpeedLinesTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Screen::SetSize(540, 960);
        ConstructionScope scope;
        GameObject* cam = GameObject::Create("Main Camera");
        camera = cam->AddComponent<Camera>();
        follow = cam->AddComponent<CameraFollow>();
        GameObject* canvasGo = CreateUiObject("HUD");
        canvasGo->AddComponent<Canvas>();
        canvasGo->AddComponent<CanvasScaler>()->referenceResolution = Vector2(1080.0f, 1920.0f);
        lines = GameObject::Create("Lines")->AddComponent<SpeedLines>();
        lines->cameraFollow = follow;
        lines->viewCamera = camera;
        lines->hudCanvas = EnsureRectTransform(canvasGo);
    }
    Camera* camera = nullptr;
    CameraFollow* follow = nullptr;
    SpeedLines* lines = nullptr;
};

// Streaks only while nitro runs, never more than the pool, one whoosh for each press, and
// nothing drawn from the game's generator.
TEST_F(SpeedLinesTest, StreaksRunWithNitroAndEachPressWhooshesOnce) {
    Random::InitState(5);
    const float expected = Rng(5).value();
    Step(30);
    EXPECT_EQ(lines->ActiveCount(), 0) << "cruising";
    EXPECT_EQ(lines->WhooshCount(), 0);

    // Streaks in flight at the end of each phase.
    struct Phase { float nitro; int frames; int minActive; int maxActive; int whooshes; };
    const Phase phases[] = {
        {0.3f, 1, 0, 2, 1},     // pressed: the whoosh at once
        {1.0f, 60, 12, 28, 1},  // held: a steady stream, the same press
        {0.0f, 40, 0, 0, 1},    // let go: the streaks fly out and stop
        {0.4f, 1, 0, 2, 2},     // pressed again
    };
    for (const Phase& p : phases) {
        int most = 0;
        for (int i = 0; i < p.frames; ++i) {
            follow->SetNitroAmount(p.nitro);
            Step(1);
            most = std::max(most, lines->ActiveCount());
        }
        SCOPED_TRACE(p.nitro);
        EXPECT_GE(lines->ActiveCount(), p.minActive);
        EXPECT_LE(lines->ActiveCount(), p.maxActive);
        EXPECT_LE(most, lines->poolSize);
        EXPECT_EQ(lines->WhooshCount(), p.whooshes);
    }
    EXPECT_EQ(Random::value(), expected) << "the streaks drew on the game's generator";

    // Once every streak has flown, a steady stream takes nothing from the heap.
    follow->SetNitroAmount(1.0f);
    Step(60);
    const uint64_t before = AllocCounter::Count();
    Step(120);
    EXPECT_EQ(AllocCounter::Count() - before, 0u);
    EXPECT_GT(lines->ActiveCount(), 0);
}

// The streaks fly out from where the tube's far end shows: above the middle for a camera
// that looks down at the car, the middle itself for one that looks straight along the tube.
TEST_F(SpeedLinesTest, TheCentreIsWhereTheTubesFarEndShows) {
    Step(1);
    Canvas::ForceUpdateCanvases();
    EXPECT_NEAR(lines->CentreOnCanvas().x, 0.0f, 0.5f);
    EXPECT_NEAR(lines->CentreOnCanvas().y, 0.0f, 0.5f);
    camera->transform()->SetRotation(Euler(15.0f, 0.0f, 0.0f));  // pitched down
    const Vector2 c = lines->CentreOnCanvas();
    EXPECT_NEAR(c.x, 0.0f, 0.5f);
    // tan(15°) / tan(30°) of the half height (960 canvas units).
    EXPECT_NEAR(c.y, 960.0f * std::tan(15.0f * Mathf::Deg2Rad) / std::tan(30.0f * Mathf::Deg2Rad), 2.0f);
}

}  // namespace
}  // namespace rl::test
