/*
 * Drives tweens and sequences with fixed frame steps and compares the values they write, the
 * callbacks they fire and whether their handles are still active. The fixture registers the tween
 * module with the engine, so Step advances whatever a test has started through Tweens; the
 * allocation test calls the module directly instead. Many tests use 0.1 s frames with linear
 * easing, so the expected value follows from the number of frames. Time scale is shared by the
 * whole program and has to be put back after each test.
 */
#include "platform/tween/tween.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fixture.h"
#include "platform/core/alloc_counter.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/tween/tween_module.h"

namespace rl {
namespace {

// Frame length in seconds. Five such frames are half of a 1 s tween, and checks on event times
// allow an error of one frame.
constexpr float kDt = 0.1f;

class TweenTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Engine::AddModule(TweenModule::Instance());
    }
    void TearDown() override {
        // The time scale is global: left at 0, it would freeze the scaled tweens of the next test.
        Time::SetTimeScale(1.0f);
        EngineTest::TearDown();
    }
};

// After five frames with the game clock stopped, the scaled tween is still at 0 while the unscaled
// one has covered 0.5 of its 1 s.
TEST_F(TweenTest, TimeScaleZeroStopsScaledTweensOnly) {
    struct Case {
        bool unscaled;
        float expectAfterHalfSecond;
    };
    for (const Case c : {Case{false, 0.0f}, Case{true, 0.5f}}) {
        Time::SetTimeScale(0.0f);
        float v = 0.0f;
        Tween t = Tweens::Value(0, 1, 1.0f, [&](float x) { v = x; }).SetEase(Ease::Linear).SetUpdate(c.unscaled);
        Step(5, kDt);
        EXPECT_NEAR(v, c.expectAfterHalfSecond, 1e-4f) << c.unscaled;
        EXPECT_TRUE(t.IsActive());
        Time::SetTimeScale(1.0f);
        // The scaled tween still needs its whole second, which is ten frames, and the eleventh is
        // spare. The unscaled one needs only five more.
        Step(11, kDt);  // both run once the game clock goes again
        EXPECT_FLOAT_EQ(v, 1.0f) << c.unscaled;
        EXPECT_FALSE(t.IsActive());
    }
}

// Runs both kinds of kill, through the handle and through the target. A plain kill leaves the
// value alone and fires nothing; a completing kill writes the end value and fires OnComplete once.
TEST_F(TweenTest, KillLeavesOrCompletesTheValue) {
    struct Case {
        bool complete;
        bool byTarget;
        float expectValue;
        int expectCalls;
    };
    const std::vector<Case> cases = {
        {false, false, 0.4f, 0}, {true, false, 10.0f, 1}, {false, true, 0.4f, 0}, {true, true, 10.0f, 1}};
    for (const Case& c : cases) {
        float v = 0.0f;
        int calls = 0;
        // Only the address serves as the target, so a kill by target needs no game object.
        const int key = 0;
        Tween t = Tweens::To<float>([&] { return v; }, [&](float x) { v = x; }, 10.0f, 2.0f)
                      .SetEase(Ease::Linear)
                      .SetTarget(&key)
                      .OnComplete([&] { ++calls; });
        Step(1, kDt);
        // One frame is 0.1 s of 2 s, so the value is 10 * 0.05 = 0.5.
        EXPECT_NEAR(v, 0.5f, 1e-4f);
        Step(0);
        v = 0.4f;  // someone else moved it; a plain kill must not touch it
        if (c.byTarget) {
            // Kill by target returns how many tweens it ended.
            EXPECT_EQ(Tweens::Kill(&key, c.complete), 1);
        } else {
            t.Kill(c.complete);
        }
        t.Kill(true);  // a second kill of a dead tween does nothing
        EXPECT_EQ(Tweens::Kill(&key, true), 0);
        // Three seconds outlast the 2 s tween: one that had survived would reach 10 and raise the
        // call count.
        Step(30, kDt);
        EXPECT_FLOAT_EQ(v, c.expectValue) << c.complete << c.byTarget;
        EXPECT_EQ(calls, c.expectCalls) << c.complete << c.byTarget;
        EXPECT_FALSE(t.IsActive());
    }
}

// Both effects move away from the start and must come back to exactly that value, hence EXPECT_EQ
// at the end and not a tolerance.
TEST_F(TweenTest, PunchAndShakeSettleOnTheStartValue) {
    struct Case {
        const char* what;
        int vibrato;
        float elasticity;
    };
    const std::vector<Case> cases = {{"punch", 10, 1.0f}, {"stiff punch", 6, 0.0f}, {"shake", 30, 0.0f}};
    for (const Case& c : cases) {
        GameObject* go = GameObject::Create("chip");
        Transform* t = go->transform();
        // The axes differ, so a result that mixed them up or settled on a uniform scale would not
        // match.
        const Vector3 start(1.0f, 2.0f, 1.0f);
        t->SetLocalScale(start);
        t->SetLocalPosition(start);
        // The case name also picks the effect. It is compared as a string because comparing two
        // const char* would compare addresses.
        const bool shake = std::string(c.what) == "shake";
        Tween tw = shake ? Tweens::ShakePosition(t, Vector3(6, 0, 0), 0.4f, c.vibrato, 0.0f)
                         : Tweens::PunchScale(t, Vector3(0.5f), 0.4f, c.vibrato, c.elasticity);
        float furthest = 0.0f, lowest = 0.0f;
        // Thirty frames at 1/60 s make 0.5 s, past the 0.4 s duration, so the last samples are
        // taken after the effect has ended.
        for (int i = 0; i < 30; ++i) {
            Step(1, 1.0f / 60.0f);
            // Only x is sampled, since the shake has strength on x alone and the punch is the same
            // on all axes.
            const float off = (shake ? t->localPosition() : t->localScale()).x - start.x;
            furthest = std::max(furthest, off);
            lowest = std::min(lowest, off);
        }
        // Guards against an effect that does nothing: the punch of 0.5 has to reach beyond 0.2 and
        // the shake of 6 beyond 2.
        EXPECT_GT(furthest, shake ? 2.0f : 0.2f) << c.what;
        // Elasticity is not passed to the shake, so its 0 in the table is only filler and the
        // shake may swing both ways.
        if (c.elasticity == 0.0f && !shake) {
            EXPECT_GE(lowest, -1e-5f) << c.what;  // never swings past the start
        }
        EXPECT_FALSE(tw.IsActive()) << c.what;
        // Scale and position are both compared, so the property that was not animated must be
        // untouched too.
        EXPECT_EQ(t->localScale(), start) << c.what;
        EXPECT_EQ(t->localPosition(), start) << c.what;
    }
    // Completing half way also lands on the start, not on start + punch.
    GameObject* go = GameObject::Create("chip");
    go->transform()->SetLocalScale(Vector3(1.0f));
    Tween p = Tweens::PunchScale(go->transform(), Vector3(0.25f), 0.35f, 6, 0.6f);
    // Three frames are 0.05 s of 0.35 s, so the punch is still under way when it is completed.
    Step(3, 1.0f / 60.0f);
    p.Complete();
    EXPECT_EQ(go->transform()->localScale(), Vector3(1.0f));
}

TEST_F(TweenTest, SequencePlacesAppendedJoinedAndInsertedTweens) {
    // Each piece writes down when it first moved and when it finished.
    struct Mark {
        // -1 means it has not happened yet.
        float first = -1, done = -1;
    };
    std::vector<Mark> marks(5);
    std::vector<std::string> completions;
    // Makes a tween that notes its first setter call and its completion in marks[i], and adds its
    // name to the shared list of completions. Later setter calls leave the first time as it is.
    auto piece = [&](int i, float dur) {
        return Tweens::Value(0, 1, dur,
                             [&, i](float) {
                                 if (marks[i].first < 0) marks[i].first = Time::time();
                             })
            .OnComplete([&, i] {
                marks[i].done = Time::time();
                completions.push_back("t" + std::to_string(i));
            });
    };
    float callbackAt = -1;
    Sequence s = Tweens::CreateSequence();
    // Append starts a piece at the current end and Join starts it together with the piece appended
    // last. Piece 2 outlasts piece 1, so the end moves to 2.5. Insert takes a time from the start
    // of the sequence, and here it ends long before the rest. The delay of piece 4 counts towards
    // the length: 2.5 + 0.3 + 0.5 = 3.3, and the prepended second makes 4.3.
    s.AppendInterval(0.5f)
        .Append(piece(0, 1.0f))                   // 0.5 .. 1.5
        .Append(piece(1, 0.5f))                   // 1.5 .. 2.0
        .Join(piece(2, 1.0f))                     // 1.5 .. 2.5
        .Insert(0.2f, piece(3, 0.2f))             // 0.2 .. 0.4
        .AppendCallback([&] { callbackAt = Time::time(); })  // 2.5
        .Append(piece(4, 0.5f).SetDelay(0.3f))    // 2.8 .. 3.3
        .PrependInterval(1.0f)                    // everything one second later
        .OnComplete([&] { completions.push_back("sequence"); });
    EXPECT_FLOAT_EQ(s.Duration(), 4.3f);
    // Five seconds, enough for the full 4.3 s.
    Step(50, kDt);

    // Start and end of each piece: the times noted beside the chain, plus the prepended second.
    const std::vector<std::pair<float, float>> expected = {{1.5f, 2.5f}, {2.5f, 3.0f}, {2.5f, 3.5f}, {1.2f, 1.4f},
                                                          {3.8f, 4.3f}};
    for (size_t i = 0; i < expected.size(); ++i) {
        // A piece first moves on the first frame at or after its start (frames are 0.1 s).
        EXPECT_NEAR(marks[i].first, expected[i].first, kDt + 1e-3f) << "piece " << i;
        // The check above would also accept a start one frame early, so this one rules that out,
        // apart from rounding in the clock.
        EXPECT_GE(marks[i].first + 1e-3f, expected[i].first) << "piece " << i;
        EXPECT_NEAR(marks[i].done, expected[i].second, kDt + 1e-3f) << "piece " << i;
    }
    EXPECT_NEAR(callbackAt, 3.5f, kDt + 1e-3f);
    // Ordered by end time: 1.4, 2.5, 3.0, 3.5 and 4.3. The sequence reports only after its last
    // child, although both end together.
    const std::vector<std::string> order = {"t3", "t0", "t1", "t2", "t4", "sequence"};
    EXPECT_EQ(completions, order);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, SequenceChildrenReadTheirStartWhenTheyStart) {
    GameObject* go = GameObject::Create("line");
    Transform* t = go->transform();
    Sequence s = Tweens::CreateSequence();
    s.Append(Tweens::LocalMove(t, Vector3(10, 0, 0), 1.0f).SetEase(Ease::Linear))
        .Append(Tweens::LocalMove(t, Vector3(10, 10, 0), 1.0f).SetEase(Ease::Linear));
    // At 1.5 s the first move is over and the second is half way, so y is 5. Had the second read
    // its start when it was created, at the origin, x would be back at 5 too.
    Step(15, kDt);
    EXPECT_NEAR(t->localPosition().x, 10.0f, 1e-4f);  // the second move starts where the first ended
    EXPECT_NEAR(t->localPosition().y, 5.0f, 1e-3f);
    // Killing by the transform takes the whole sequence, completing it.
    EXPECT_EQ(Tweens::Kill(t, true), 1);
    EXPECT_EQ(t->localPosition(), Vector3(10, 10, 0));
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, EasesStartAtZeroAndEndAtOne) {
    // Casting the index reaches every ease, as long as the enum runs from 0 to kEaseCount - 1
    // without gaps.
    for (int i = 0; i < kEaseCount; ++i) {
        const Ease e = static_cast<Ease>(i);
        const std::string name = EaseName(e);
        // The ends are compared exactly: a curve that stopped a rounding error short of 1 would
        // leave a finished tween slightly off its target.
        EXPECT_EQ(EvaluateEase(e, 0.0f), 0.0f) << name;
        EXPECT_EQ(EvaluateEase(e, 1.0f), 1.0f) << name;
        EXPECT_NEAR(EvaluateEase(e, 1e-4f), 0.0f, 0.02f) << name;  // no jump off the start
        EXPECT_NEAR(EvaluateEase(e, 1.0f - 1e-4f), 1.0f, 0.02f) << name;
        // rfind with position 0 is a prefix test. These curves are symmetric, so they pass through
        // the middle at half time.
        if (name.rfind("InOut", 0) == 0) {
            EXPECT_NEAR(EvaluateEase(e, 0.5f), 0.5f, 1e-4f) << name;
        }
        EXPECT_EQ(EaseFromName(name), e);
    }
    struct Case {
        const char* name;
        Ease ease;
        bool warns;
    };
    // Lookup ignores case. An unknown name gives Linear and logs one warning.
    const std::vector<Case> names = {
        {"outBack", Ease::OutBack, false}, {"INOUTQUAD", Ease::InOutQuad, false}, {"Wobbly", Ease::Linear, true}};
    for (const Case& c : names) {
        // A new capture for each name, so a warning is counted for that name alone.
        LogCapture log;
        EXPECT_EQ(EaseFromName(c.name), c.ease) << c.name;
        EXPECT_EQ(log.Count(LogLevel::Warning), c.warns ? 1 : 0) << c.name;
    }
    // Out-back overshoots, in-back dips below the start.
    EXPECT_GT(EvaluateEase(Ease::OutBack, 0.7f), 1.0f);
    EXPECT_LT(EvaluateEase(Ease::InBack, 0.3f), 0.0f);
}

// No link is set in the first case, so the tween has to end with the object whose transform it
// scales. In the second case the link is on the sequence that holds the tween.
TEST_F(TweenTest, LinkedTweensDieWithTheirObject) {
    struct Case {
        const char* what;
        bool inSequence;
    };
    for (const Case c : {Case{"alone", false}, Case{"in a sequence", true}}) {
        GameObject* go = GameObject::Create("popup");
        int updates = 0, completions = 0;
        Tween t = Tweens::Scale(go->transform(), 2.0f, 1.0f).OnUpdate([&] { ++updates; }).OnComplete([&] {
            ++completions;
        });
        Sequence s;
        if (c.inSequence) {
            s = Tweens::CreateSequence();
            s.Append(t).SetLink(go);
        }
        Step(2, kDt);
        EXPECT_EQ(updates, 2) << c.what;
        Object::Destroy(go);
        Step(1, kDt);  // destroyed at the end of that frame
        // Counted after the frame that destroys the object, since the tween may still have run
        // once during it.
        const int before = updates;
        // Two seconds would take a surviving tween past its 1 s length, so it would show up in the
        // completions as well as the updates.
        Step(20, kDt);  // the transform is gone: touching it would be a use after free
        EXPECT_EQ(updates, before) << c.what;
        EXPECT_EQ(completions, 0) << c.what;
        EXPECT_FALSE(t.IsActive()) << c.what;
        // Covers the sequence too, and means the next case starts with no tweens left over.
        EXPECT_EQ(Tweens::ActiveCount(), 0) << c.what;
    }
}

TEST_F(TweenTest, DelayedTweenReadsItsStartWhenTheDelayEnds) {
    float v = 0.0f;
    Tweens::To<float>([&] { return v; }, [&](float x) { v = x; }, 10.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f);
    Step(3, kDt);
    EXPECT_FLOAT_EQ(v, 0.0f);
    // Changed during the delay, 0.3 s in, to show when the getter is read.
    v = 4.0f;
    Step(2, kDt);  // delay over, 0 s in
    Step(5, kDt);  // half way from 4 to 10
    // From 4 it is 4 + 6 * 0.5 = 7; a start read at creation would give 5.
    EXPECT_NEAR(v, 7.0f, 0.05f);
}

TEST_F(TweenTest, CompletionCanChainANewTweenOnTheSameTarget) {
    GameObject* go = GameObject::Create("hazard");
    Transform* t = go->transform();
    bool secondDone = false;
    // The first tween ends on the third frame, and its callback starts the next one while the
    // module is still handling that completion.
    Tweens::Scale(t, 1.15f, 0.3f).OnComplete([&] {
        Tweens::Kill(t);  // what a caller does before starting the next step
        Tweens::Scale(t, 0.0f, 0.7f).SetEase(Ease::InBack).OnComplete([&] { secondDone = true; });
    });
    Step(3, kDt);
    EXPECT_NEAR(t->localScale().x, 1.15f, 1e-4f);
    // The tween started inside the callback must be alive, so neither the Kill before it nor the
    // clean-up of the finished one may take it along.
    EXPECT_TRUE(Tweens::IsTweening(t));
    // One second covers the 0.7 s of the second tween.
    Step(10, kDt);
    EXPECT_TRUE(secondDone);
    EXPECT_EQ(t->localScale(), Vector3(0.0f));
}

TEST_F(TweenTest, OldHandlesStayInertWhenTheirSlotIsReused) {
    float a = 0.0f, b = 0.0f;
    Tween old = Tweens::Value(0, 1, 0.1f, [&](float x) { a = x; });
    Step(2, kDt);  // finished and back in the pool
    Tween fresh = Tweens::Value(0, 1, 1.0f, [&](float x) { b = x; }).SetEase(Ease::Linear);
    // These calls go through a handle whose tween is gone. If they reached the new tween, the kill
    // would end it, or the 5 s delay would hold b at 0 where 0.5 is expected.
    old.Kill();
    old.SetDelay(5.0f).SetEase(Ease::InBack);
    Step(5, kDt);
    EXPECT_TRUE(fresh.IsActive());
    EXPECT_NEAR(b, 0.5f, 1e-4f);

    // A scene change takes unlinked tweens with it.
    Engine::ResetForTests();
    Engine::AddModule(TweenModule::Instance());
    EXPECT_FALSE(fresh.IsActive());
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

// The tweens last from 50 to 100 s while only about 10 s are run, so none ends and the count
// covers plain updating.
TEST_F(TweenTest, SteadyFramesAllocateNothing) {
    std::vector<GameObject*> objects;
    // Sized up front, so the setters only write to existing elements and do not allocate
    // themselves.
    std::vector<float> values(20, 0.0f);
    for (int i = 0; i < 20; ++i) {
        GameObject* go = GameObject::Create("hud item");
        objects.push_back(go);
        Tweens::Scale(go->transform(), 2.0f, 100.0f).SetLoops(-1, LoopType::Yoyo);
        // These run on unscaled time and the scale tweens on scaled time, so both clocks are
        // covered.
        Tweens::Value(0, 1, 50.0f, [&values, i](float x) { values[i] = x; }).SetUpdate(true);
    }
    Sequence s = Tweens::CreateSequence();
    s.Append(Tweens::PunchScale(objects[0]->transform(), Vector3(0.3f), 60.0f)).AppendInterval(10.0f);
    // One frame outside the measurement, where tweens do their first-time work such as reading
    // their start. Calling the module directly keeps allocations in the rest of an engine frame
    // out of the count.
    TweenModule::Advance(kDt, kDt);
    const uint64_t before = AllocCounter::Count();
    for (int i = 0; i < 100; ++i) TweenModule::Advance(kDt, kDt);
    EXPECT_EQ(AllocCounter::Count(), before);
    // Shows that the tweens did run, since an idle module would pass the allocation check as well.
    EXPECT_GT(values[0], 0.0f);
}

}  // namespace
}  // namespace rl
