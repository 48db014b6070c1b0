/*
 * Drives small coroutines that push a number before and after each wait, so the marks vector shows
 * how far they have got. Most tests start them on a component and advance engine frames with Step;
 * one steps the routine itself, without frames. The last test counts fixed updates under different
 * time scales. Time scale and frame count are static state that the tests change or read, so the
 * order of steps inside a test matters.
 */
#include <vector>

#include "engine_fixture.h"

namespace rl::test {
namespace {

class Waiter : public Component {
public:
    // Routines started on this component must advance even though it declines frame callbacks.
    bool WantsFrameCallbacks() const override { return false; }
    std::vector<int> marks;
    // The parameter is taken by value and so is kept in the coroutine's own frame across the wait;
    // the component is reached through this and must outlive the routine.
    Routine Scaled(float s) {
        marks.push_back(1);
        co_await WaitForSeconds{s};
        marks.push_back(2);
    }
    Routine Unscaled(float s) {
        marks.push_back(10);
        co_await WaitForSecondsRealtime{s};
        marks.push_back(20);
    }
    Routine Child() {
        marks.push_back(100);
        co_await NextFrame{};
        marks.push_back(101);
    }
    // Run frame by frame this gives 50, 100, then 101, 51, then 52: awaiting the child adds no
    // frame of its own at either end.
    Routine Parent() {
        marks.push_back(50);
        co_await Child();
        marks.push_back(51);
        co_await WaitForSeconds{0.0f};
        marks.push_back(52);
    }
};

using RoutineTest = EngineTest;

TEST_F(RoutineTest, ScaledWaitsHoldAtTimeScaleZeroUnscaledDoNot) {
    auto* a = GameObject::Create("a")->AddComponent<Waiter>();
    auto* b = GameObject::Create("b")->AddComponent<Waiter>();
    a->StartCoroutine(a->Scaled(0.5f));
    b->StartCoroutine(b->Unscaled(0.5f));
    EXPECT_EQ(a->marks, std::vector<int>{1}) << "a routine runs at once up to its first wait";
    // The scale is set before any frame has run, so scaled time is still exactly 0 when it is
    // checked below.
    Time::SetTimeScale(0.0f);
    Step(60, 0.1f);  // six real seconds
    EXPECT_EQ(a->marks, std::vector<int>{1});
    EXPECT_EQ(b->marks, (std::vector<int>{10, 20}));
    EXPECT_FLOAT_EQ(Time::time(), 0.0f);
    Time::SetTimeScale(1.0f);
    // Four frames give 0.4 s, short of the 0.5 s wait, and two more give 0.6 s. Landing on neither
    // side of 0.5 too closely keeps rounding out of the result.
    Step(4, 0.1f);
    EXPECT_EQ(a->marks, std::vector<int>{1});
    Step(2, 0.1f);
    EXPECT_EQ(a->marks, (std::vector<int>{1, 2}));
}

TEST_F(RoutineTest, NestedRoutinesAndStopping) {
    auto* w = GameObject::Create("w")->AddComponent<Waiter>();
    w->StartCoroutine(w->Parent());
    EXPECT_EQ(w->marks, (std::vector<int>{50, 100}));
    Step(1);
    EXPECT_EQ(w->marks, (std::vector<int>{50, 100, 101, 51})) << "a parent continues in the frame its child ends";
    Step(1);
    EXPECT_EQ(w->marks.back(), 52) << "a zero wait still lasts into the next frame";

    w->marks.clear();
    RoutineHandle h = w->StartCoroutine(w->Scaled(1.0f));
    w->StartCoroutine(w->Unscaled(1.0f));
    w->StopCoroutine(h);
    // The 20 proves that these frames outlast a one-second wait, so the absent 2 is due to the
    // stop and not to too little time.
    Step(120);
    EXPECT_EQ(w->marks, (std::vector<int>{1, 10, 20}));
    w->marks.clear();
    w->StartCoroutine(w->Scaled(1.0f));
    w->StopAllCoroutines();
    Step(120);
    EXPECT_EQ(w->marks, std::vector<int>{1});
}

TEST_F(RoutineTest, SteppingByHandAndRunningToCompletion) {
    auto* w = GameObject::Create("w")->AddComponent<Waiter>();
    // Calling Parent only creates the routine; its body starts with the first Step. No engine
    // frame runs in this test, so stepping by hand goes past waits without regard to the clock.
    Routine r = w->Parent();
    EXPECT_TRUE(r.Step());  // runs into the child's first wait
    EXPECT_EQ(w->marks, (std::vector<int>{50, 100}));
    EXPECT_TRUE(r.Step());  // past the child's wait, on to the parent's
    EXPECT_EQ(w->marks, (std::vector<int>{50, 100, 101, 51}));
    Routine s = w->Scaled(100.0f);
    // The 100-second wait is passed at once, since no time goes by here.
    s.RunToCompletion();
    EXPECT_TRUE(s.Done());
    EXPECT_EQ(w->marks.back(), 2);
}

TEST_F(RoutineTest, FixedStepsFollowScaledTimeWithACap) {
    struct Counter : Component {
        int fixed = 0;
        void FixedUpdate() override {
            ++fixed;
            EXPECT_FLOAT_EQ(Time::deltaTime(), 0.02f);
        }
    };
    auto* c = GameObject::Create("c")->AddComponent<Counter>();
    // Ten frames of 0.01 s make 0.1 s, or five steps of 0.02. At half scale eight frames add 0.04
    // s, two more steps, and at scale zero none are added.
    Step(10, 0.01f);
    EXPECT_EQ(c->fixed, 5);
    Time::SetTimeScale(0.5f);
    Step(8, 0.01f);
    EXPECT_EQ(c->fixed, 7);
    Time::SetTimeScale(0.0f);
    Step(10, 0.05f);
    EXPECT_EQ(c->fixed, 7);
    Time::SetTimeScale(1.0f);
    Step(1, 5.0f);  // a stall: the frame is cut to a third of a second and steps are capped
    // A third of a second holds 16 whole steps of 0.02, and time left over from earlier frames may
    // complete one more.
    EXPECT_LE(c->fixed, 7 + 17);
    // Frames count even while the scale is zero: 10 + 8 + 10 + 1.
    EXPECT_EQ(Time::frameCount(), 29);
}

}  // namespace
}  // namespace rl::test
