/*
 * Pins down the numeric conventions of the maths layer with hand-worked values: rounding, angle
 * wrapping, rotations, random ranges, noise, colour conversion and zero-length input. The two
 * event tests are about changing the handler list while it is being walked. There is no shared
 * fixture; the tests build their own objects, so their order does not matter. Most floating-point
 * results are compared with a tolerance.
 */
#include <gtest/gtest.h>

#include "platform/core/color.h"
#include "platform/core/event.h"
#include "platform/core/mathf.h"
#include "platform/core/random.h"

namespace rl {
namespace {

TEST(Mathf, RoundingTakesHalvesToEven) {
    struct Case { float in; int out; };
    // Halves go to the even neighbour: 0.5 and 2.5 drop to 0 and 2, while 1.5 and 3.5 rise to 2
    // and 4. Adding a half and truncating would turn 2.5 into 3.
    for (Case c : {Case{0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {3.5f, 4}, {-0.5f, 0}, {-1.5f, -2}, {2.4f, 2}, {2.6f, 3}})
        EXPECT_EQ(Mathf::RoundToInt(c.in), c.out) << c.in;
}

TEST(Mathf, AnglesAndSteps) {
    // The result is the shortest signed turn: 10 - 350 = -340, plus a full turn gives 20. Exactly
    // half a turn stays positive.
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350.0f, 10.0f), 20.0f);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10.0f, 350.0f), -20.0f);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(0.0f, 180.0f), 180.0f);
    // A plain fmod would keep the sign and return -1; the result has to lie in the range from 0 up
    // to 360.
    EXPECT_FLOAT_EQ(Mathf::Repeat(-1.0f, 360.0f), 359.0f);
    EXPECT_FLOAT_EQ(Mathf::Repeat(725.0f, 360.0f), 5.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
    // One unit is left and the step allows three, so the value stops on the target instead of
    // passing it.
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(9.0f, 10.0f, 3.0f), 10.0f);
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
    float v = 0.0f, x = 0.0f;
    // v carries the velocity from one call to the next, so it lives outside the loop. 200 steps of
    // 0.02 s make 4 s, over 13 times the smoothing time of 0.3, which is enough to settle.
    for (int i = 0; i < 200; ++i) x = Mathf::SmoothDamp(x, 10.0f, v, 0.3f, 0.02f);
    EXPECT_NEAR(x, 10.0f, 1e-3f);
}

TEST(Mathf, EulerConventionAndRotations) {
    // Positive yaw turns forward towards right.
    Vector3 f = Euler(0, 90, 0) * Vector3(0, 0, 1);
    EXPECT_NEAR(f.x, 1.0f, 1e-5f);
    EXPECT_NEAR(f.z, 0.0f, 1e-5f);
    // Taking the angles back out must give the same triple, with yaw as 200 rather than the
    // equivalent -160.
    Vector3 e = EulerAngles(Euler(30, 200, 10));
    EXPECT_NEAR(e.x, 30.0f, 1e-3f);
    EXPECT_NEAR(e.y, 200.0f, 1e-3f);
    EXPECT_NEAR(e.z, 10.0f, 1e-3f);
    Quaternion a = IdentityRotation(), b = Euler(0, 90, 0);
    EXPECT_NEAR(QuaternionAngle(a, RotateTowards(a, b, 30.0f)), 30.0f, 1e-3f);
    // A limit larger than the 90 degrees between a and b must end on b, not turn past it.
    EXPECT_NEAR(QuaternionAngle(RotateTowards(a, b, 500.0f), b), 0.0f, 1e-3f);
    EXPECT_NEAR(QuaternionAngle(Slerp(a, b, 0.5f), a), 45.0f, 1e-3f);
    Quaternion look = LookRotation(Vector3(1, 0, 0));
    EXPECT_NEAR(glm::length(look * Vector3(0, 0, 1) - Vector3(1, 0, 0)), 0.0f, 1e-5f);
}

TEST(Random, RangesAndSeeds) {
    // Equal seeds must give equal streams, so b repeats each draw made on a.
    Rng a(7), b(7);
    bool sawMin = false;
    for (int i = 0; i < 2000; ++i) {
        int r = a.Range(0, 3);
        EXPECT_EQ(r, b.Range(0, 3));
        EXPECT_GE(r, 0);
        EXPECT_LT(r, 3);
        sawMin |= r == 0;
        float f = a.Range(-1.0f, 1.0f);
        // The result is dropped, but the draw is needed: skipping it would leave b behind a and
        // break the integer comparison in the next round.
        b.Range(-1.0f, 1.0f);
        EXPECT_GE(f, -1.0f);
        EXPECT_LE(f, 1.0f);
        EXPECT_LE(glm::length(a.insideUnitSphere()), 1.0f + 1e-6f);
        b.insideUnitSphere();
        EXPECT_NEAR(glm::length(a.onUnitSphere()), 1.0f, 1e-5f);
        b.onUnitSphere();
    }
    EXPECT_TRUE(sawMin);
    // An empty integer range returns its lower bound, although the upper bound is otherwise
    // excluded.
    EXPECT_EQ(a.Range(5, 5), 5);
    float lo = 1, hi = 0;
    for (int i = 0; i < 400; ++i) {
        float n = Mathf::PerlinNoise(i * 0.37f, i * 0.11f);
        lo = std::min(lo, n);
        hi = std::max(hi, n);
    }
    // Noise may overshoot 0 to 1 slightly, hence the margins. The spread check rules out a
    // function that returns nearly the same value everywhere.
    EXPECT_GT(lo, -0.1f);
    EXPECT_LT(hi, 1.1f);
    EXPECT_GT(hi - lo, 0.3f);
}

TEST(Color, HsvRoundTrip) {
    // The grey has no saturation and so no meaningful hue, and the yellow has two equal largest
    // channels; both must still come back unchanged.
    for (Color c : {Color(1, 0, 0), Color(0.2f, 0.6f, 0.4f), Color(0.9f, 0.9f, 0.1f), Color(0.5f, 0.5f, 0.5f)}) {
        float h, s, v;
        Color::RGBToHSV(c, h, s, v);
        Color back = Color::HSVToRGB(h, s, v);
        EXPECT_NEAR(back.r, c.r, 1e-5f);
        EXPECT_NEAR(back.g, c.g, 1e-5f);
        EXPECT_NEAR(back.b, c.b, 1e-5f);
    }
}

TEST(Event, SubscribersCanLeaveWhileItIsRaised) {
    Event<int> ev;
    std::vector<int> seen;
    Subscription first;
    // The handler captures first by reference because the subscription does not exist until
    // Subscribe returns; by the time Invoke runs it, first has been assigned.
    first = ev.Subscribe([&](int v) {
        seen.push_back(v);
        ev.Unsubscribe(first);
    });
    int owner = 0;
    ev.Subscribe([&](int v) { seen.push_back(v * 10); }, &owner);
    // The first handler records 1 and removes itself, yet the second must still run and record 10.
    // The next call adds only 20, and after the owner's handlers are removed the third adds
    // nothing.
    ev.Invoke(1);
    ev.Invoke(2);
    ev.Unsubscribe(&owner);
    ev.Invoke(3);
    EXPECT_EQ(seen, (std::vector<int>{1, 10, 20}));
    EXPECT_EQ(ev.Count(), 0);
}

}  // namespace
}  // namespace rl

namespace rl {
namespace {

// Looking straight along the up vector has no unique answer; the rotation must
// still be the plain pitch from forward, not an arbitrary roll.
TEST(Mathf, LookRotationAlongUpIsAPlainPitch) {
    // Pitch 270 is -90, which looks straight up, and 90 looks straight down. The length-3 forward
    // checks normalising, and the zero up vector must still give a usable rotation.
    struct Case {
        Vector3 forward, up, euler;
    };
    for (Case c : {Case{{0, 1, 0}, {0, 1, 0}, {270, 0, 0}}, Case{{0, -1, 0}, {0, 1, 0}, {90, 0, 0}},
                   Case{{0, 3, 0}, {0, 1, 0}, {270, 0, 0}}, Case{{0, 0, 1}, {0, 0, 0}, {0, 0, 0}}}) {
        SCOPED_TRACE(::testing::Message() << "forward " << c.forward.x << "," << c.forward.y << "," << c.forward.z);
        Quaternion q = LookRotation(c.forward, c.up);
        // The direction check alone would accept any roll about forward, so the whole rotation is
        // compared as well.
        EXPECT_NEAR(glm::length(q * Vector3(0, 0, 1) - glm::normalize(c.forward)), 0.0f, 1e-5f);
        EXPECT_NEAR(QuaternionAngle(q, Euler(c.euler)), 0.0f, 1e-2f);
    }
}

// Subscribing from inside a handler grows the handler list; the handler that is
// running must not be moved out from under itself.
TEST(Event, HandlerThatSubscribesOthersKeepsItsCaptures) {
    Event<int> ev;
    int extra = 0;
    std::vector<int> seen;
    ev.Subscribe([&ev, &seen](int v) {
        // 64 additions are meant to force the list's storage to grow during the call. If that
        // moved or freed the running closure, its captured reference to seen would be read from
        // dead memory.
        for (int i = 0; i < 64; ++i) ev.Subscribe([](int) {});
        seen.push_back(v);  // reads a capture after the list has grown
    });
    // This handler sits behind the one that grows the list, so it shows that the walk carries on
    // afterwards and reaches it exactly once.
    ev.Subscribe([&extra](int) { ++extra; });
    ev.Invoke(7);
    EXPECT_EQ(seen, std::vector<int>{7});
    EXPECT_EQ(extra, 1);
    EXPECT_EQ(ev.Count(), 2 + 64);
}

}  // namespace
}  // namespace rl

namespace rl {
namespace {

// A ray or plane built from a zero vector (a car standing still, a degenerate
// triangle) stays finite instead of spreading NaN into every later query.
TEST(Mathf, ZeroDirectionsStayFinite) {
    Ray still(Vector3(1, 2, 3), Vector3(0.0f));
    // Normalising would divide by a zero length, so the direction stays zero and each point along
    // the ray is its origin.
    EXPECT_EQ(still.direction, Vector3(0.0f));
    EXPECT_EQ(still.GetPoint(5.0f), Vector3(1, 2, 3));
    Plane flat(Vector3(0.0f), Vector3(1, 1, 1));
    EXPECT_TRUE(std::isfinite(flat.distance));
    EXPECT_TRUE(std::isfinite(flat.GetDistanceToPoint(Vector3(4, 5, 6))));
    float enter = -1.0f;
    // With a zero normal no direction can approach the plane, so the query reports a miss.
    EXPECT_FALSE(flat.Raycast(Ray(Vector3(0.0f), Vector3(0, 1, 0)), enter));
    EXPECT_EQ(Ray(Vector3(0.0f), Vector3(0, 2, 0)).direction, Vector3(0, 1, 0));
}

}  // namespace
}  // namespace rl
