// Camera conversions and frustum planes, without a graphics device.
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "platform/core/object.h"
#include "platform/render/camera.h"
#include "platform/render/geometry_utility.h"

namespace rl::test {
namespace {

// Checks how a camera converts between world, screen, viewport and ray space, which camera counts
// as the main one, and the six frustum planes with the box test that uses them. The fixture sets a
// 540 x 960 screen before each test, so expected pixels can be written as plain numbers, and Make
// poses a camera on a new GameObject. Vectors are compared one component at a time, so a failure
// shows the axis that is off.
void ExpectVec(const Vector3& a, const Vector3& b, float tol, const char* what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

class CameraTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // This puts the screen centre at (270, 480) and makes the aspect 0.5625, and the literal
        // pixels in the tests rest on both.
        Screen::SetSize(540, 960);
    }
    Camera* Make(const Vector3& pos, const Vector3& euler, float fov = 60.0f) {
        GameObject* go = GameObject::Create("Camera");
        go->transform()->SetPositionAndRotation(pos, Euler(euler));
        auto* c = go->AddComponent<Camera>();
        c->fieldOfView = fov;
        return c;
    }
};

TEST_F(CameraTest, WorldToScreenFollowsTheAxesAndTheBottomLeftOrigin) {
    Camera* cam = Make(Vector3(0.0f), Vector3(0.0f));
    struct Case {
        Vector3 world;
        Vector3 screen;  // expected, z = distance in front
    } cases[] = {
        {{0, 0, 10}, {270, 480, 10}},
        // Half the view height at 10 units is 10 * tan(30 deg).
        {{0, 10 * 0.57735f, 10}, {270, 960, 10}},
        {{0, -10 * 0.57735f, 10}, {270, 0, 10}},
        {{10 * 0.57735f * 540.0f / 960.0f, 0, 10}, {540, 480, 10}},
        {{-10 * 0.57735f * 540.0f / 960.0f, 0, 10}, {0, 480, 10}},
    };
    // At depth 10 the half height is 5.7735 and the half width is 5.7735 * 540 / 960 = 3.2476, so
    // the off-centre points land exactly on the screen edges.
    for (const Case& c : cases) ExpectVec(cam->WorldToScreenPoint(c.world), c.screen, 0.05f, "screen");
    // Behind the camera the distance is negative, so callers can reject it.
    EXPECT_LT(cam->WorldToScreenPoint(Vector3(0, 0, -5)).z, 0.0f);
}

TEST_F(CameraTest, ScreenAndViewportRoundTrips) {
    struct Pose {
        Vector3 pos, euler;
        float fov;
        bool ortho;
        int w, h;
    } poses[] = {
        {{0, 0, 0}, {0, 0, 0}, 60, false, 540, 960},
        {{3, -2, 7}, {20, 135, -10}, 45, false, 1280, 720},
        {{0, 5, -8}, {89, 0, 0}, 90, false, 320, 240},
        {{-1, 1, 1}, {-30, 270, 15}, 60, true, 800, 600},
    };
    const Vector3 points[] = {{0, 0, 5}, {1.5f, -0.7f, 12}, {-4, 3, 30}, {0.2f, 0.1f, 0.5f}};
    for (const Pose& p : poses) {
        // The aspect follows the screen, so the size has to be in place before anything is
        // converted for this pose.
        Screen::SetSize(p.w, p.h);
        Camera* cam = Make(p.pos, p.euler, p.fov);
        cam->orthographic = p.ortho;
        for (const Vector3& local : points) {
            // Points placed in front of the camera whatever its pose.
            Vector3 world = cam->transform()->TransformPoint(local);
            Vector3 s = cam->WorldToScreenPoint(world);
            // The tolerance grows with depth, from 0.0015 at 0.5 units to 0.031 at 30, because in
            // perspective the same pixel error covers more world units further away.
            ExpectVec(cam->ScreenToWorldPoint(s), world, 1e-3f * (1.0f + local.z), "screen round trip");
            Vector3 v = cam->WorldToViewportPoint(world);
            ExpectVec(cam->ViewportToWorldPoint(v), world, 1e-3f * (1.0f + local.z), "viewport round trip");
            EXPECT_NEAR(v.z, local.z, 1e-3f);
            // The ray through the point's pixel passes through the point.
            Ray ray = cam->ScreenPointToRay(s);
            // Measured from the ray's own origin, not the camera's position: in the orthographic
            // pose the rays are parallel and start at different places.
            Vector3 toPoint = world - ray.origin;
            float along = glm::dot(toPoint, ray.direction);
            EXPECT_GT(along, 0.0f);
            // Taking away the part along the ray leaves the perpendicular offset, which is the
            // distance between point and ray. This relies on a unit-length direction.
            EXPECT_NEAR(glm::length(toPoint - ray.direction * along), 0.0f, 1e-3f * (1.0f + local.z));
        }
        Object::Destroy(cam->gameObject());
        Step(1);
    }
}

TEST_F(CameraTest, CameraRectNarrowsTheScreenItCovers) {
    Camera* cam = Make(Vector3(0.0f), Vector3(0.0f));
    cam->rect = Rect{0.5f, 0.0f, 0.5f, 0.5f};  // bottom-right quarter
    Vector3 s = cam->WorldToScreenPoint(Vector3(0, 0, 10));
    // The rect covers x from 270 to 540 and y from 0 to 480, so a point straight ahead lands in
    // the middle of that area, not of the screen.
    EXPECT_NEAR(s.x, 405.0f, 0.01f);
    EXPECT_NEAR(s.y, 240.0f, 0.01f);
    EXPECT_NEAR(cam->aspect(), 270.0f / 480.0f, 1e-5f);
}

TEST_F(CameraTest, MainPrefersTheTaggedEnabledCamera) {
    Camera* first = Make(Vector3(0.0f), Vector3(0.0f));
    Camera* tagged = Make(Vector3(1.0f), Vector3(0.0f));
    // With no tag in play the camera made first is chosen.
    EXPECT_EQ(Camera::main(), first);
    tagged->gameObject()->tag = "MainCamera";
    EXPECT_EQ(Camera::main(), tagged);
    tagged->SetEnabled(false);
    EXPECT_EQ(Camera::main(), first);
    first->gameObject()->SetActive(false);
    // The tagged camera is still disabled and the other is now on an inactive object, so nothing
    // qualifies and callers must be ready for null.
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(CameraTest, FrustumPlanesPointInwardsInTheirOrder) {
    Camera* cam = Make(Vector3(2, 1, -3), Vector3(10, 30, 0));
    cam->nearClipPlane = 0.5f;
    cam->farClipPlane = 50.0f;
    Plane planes[6];
    GeometryUtility::CalculateFrustumPlanes(cam, planes);
    // A point just outside each side breaks exactly that plane.
    struct Case {
        Vector3 viewport;  // x, y in 0..1, z = distance
        // The cases fix the order as left, right, bottom, top, near, far.
        int outside;       // index of the plane it breaks, -1 inside
    } cases[] = {
        {{0.5f, 0.5f, 10.0f}, -1}, {{-0.05f, 0.5f, 10.0f}, 0}, {{1.05f, 0.5f, 10.0f}, 1},
        {{0.5f, -0.05f, 10.0f}, 2}, {{0.5f, 1.05f, 10.0f}, 3}, {{0.5f, 0.5f, 0.4f}, 4},
        {{0.5f, 0.5f, 51.0f}, 5},
    };
    for (const Case& c : cases) {
        Vector3 p = cam->ViewportToWorldPoint(c.viewport);
        for (int i = 0; i < 6; ++i) {
            bool inside = planes[i].GetDistanceToPoint(p) >= 0.0f;
            // Each outside point must also pass the other five planes, so a swapped pair or a
            // flipped normal fails here.
            EXPECT_EQ(inside, i != c.outside) << "plane " << i << " for case breaking " << c.outside;
        }
    }
    // Distances are in world units: the near plane is 0.5 from the camera.
    EXPECT_NEAR(planes[4].GetDistanceToPoint(cam->transform()->position()), -0.5f, 1e-3f);
}

TEST_F(CameraTest, BoxesInsideCrossingAndOutsideTheFrustum) {
    Camera* cam = Make(Vector3(0.0f), Vector3(0.0f));
    cam->farClipPlane = 100.0f;
    Plane planes[6];
    GeometryUtility::CalculateFrustumPlanes(cam, planes);
    struct Case {
        Bounds box;
        bool visible;
        const char* name;
    } cases[] = {
        {{{0, 0, 10}, {1, 1, 1}}, true, "ahead"},
        {{{0, 0, -10}, {1, 1, 1}}, false, "behind"},
        {{{0, 0, 0}, {1, 1, 1}}, true, "around the camera"},
        {{{40, 0, 10}, {1, 1, 1}}, false, "far to the right"},
        {{{40, 0, 10}, {38, 1, 1}}, true, "reaching in from the right"},
        {{{0, 0, 150}, {1, 1, 1}}, false, "past the far plane"},
        {{{0, 0, 150}, {1, 1, 55}}, true, "crossing the far plane"},
        {{{0, 0, 10}, {0, 0, 0}}, true, "a point ahead"},
    };
    // The second vector of a box is its half size. With 38 the box centred at x = 40 reaches in to
    // x = 2, within the half width of about 3.25 at depth 10; with 55 the one at z = 150 starts at
    // 95, before the far plane at 100.
    for (const Case& c : cases) EXPECT_EQ(GeometryUtility::TestPlanesAABB(planes, c.box), c.visible) << c.name;
}

}  // namespace
}  // namespace rl::test
