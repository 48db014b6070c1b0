// Touches, keys and the horizontal axis driven through scripted input, frame by frame.
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "platform/input/input.h"
#include "platform/input/scripted_input.h"

namespace rl::test {
namespace {

class InputTest : public EngineTest {
protected:
    // A rate of 10 per second moves an axis by 0.2 in a 0.02 s frame; the axis test below depends
    // on that figure. The base set-up runs first so that it cannot replace these rates.
    void SetUp() override {
        EngineTest::SetUp();
        Input::SetAxisSmoothing(10.0f, 10.0f);
    }
    // Frame numbers as Time::frameCount() reads them: the first Step is frame 1.
    static void ToFrame(int frame) {
        while (Time::frameCount() < frame) Step(1);
    }
};

TEST_F(InputTest, ScriptedTouchGoesThroughItsPhasesAtTheGivenFrames) {
    ScriptedInput script;
    // Both frame numbers are inclusive: the finger is down from 3 to 5, the lift shows in 6, and
    // the touch is gone in 7.
    script.Touch(3, 5, Vector2(400.0f, 100.0f));
    struct Frame {
        int frame;
        int count;
        TouchPhase phase;
        bool pointerDown;
    } frames[] = {
        {2, 0, TouchPhase::Began, false},
        {3, 1, TouchPhase::Began, true},
        {4, 1, TouchPhase::Stationary, false},
        {5, 1, TouchPhase::Stationary, false},
        {6, 1, TouchPhase::Ended, false},
        {7, 0, TouchPhase::Began, false},
    };
    // The rows must be in rising frame order, since ToFrame can only step forward. The phase in
    // rows with a count of 0 is a filler and is not compared.
    for (const Frame& f : frames) {
        ToFrame(f.frame);
        ASSERT_EQ(Input::touchCount(), f.count) << "frame " << f.frame;
        EXPECT_EQ(Input::GetPointerDown(), f.pointerDown) << "frame " << f.frame;
        if (f.count > 0) {
            EXPECT_EQ(Input::GetTouch(0).phase, f.phase) << "frame " << f.frame;
            EXPECT_EQ(Input::GetTouch(0).position, Vector2(400.0f, 100.0f));
            EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
        }
    }
    EXPECT_EQ(Input::GetTouch(5).fingerId, -1);  // out of range reads as nothing
}

TEST_F(InputTest, DragReportsMovesAndDeltas) {
    ScriptedInput script;
    // Frames 1 and 3 are two steps apart, so frame 2 lies halfway, at (50, 25), and its delta from
    // the start is the same. The lift in frame 4 keeps the end position.
    script.Drag(1, 3, Vector2(0.0f, 0.0f), Vector2(100.0f, 50.0f), 2);
    ToFrame(1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    ToFrame(2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(50.0f, 25.0f));
    EXPECT_EQ(Input::GetTouch(0).fingerId, 2);
    ToFrame(4);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(100.0f, 50.0f));
}

TEST_F(InputTest, TouchesKeepTheOrderTheyBeganInWhenOneLifts) {
    ScriptedInput script;
    script.Touch(1, 2, Vector2(10.0f, 10.0f), 0);
    script.Touch(2, 6, Vector2(500.0f, 10.0f), 1);
    // This finger starts last but lies left of finger 1, so the expected order can come only from
    // the starting time, not from the position.
    script.Touch(4, 6, Vector2(250.0f, 10.0f), 2);
    ToFrame(2);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    ToFrame(3);  // finger 0 ends
    // An ended touch still takes up its slot for one frame, so the count stays at 2.
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    ToFrame(4);
    ASSERT_EQ(Input::touchCount(), 2);
    // Finger 1 moves from index 1 to index 0 once finger 0 is gone. An index is therefore no
    // lasting identity; code that follows a finger has to compare fingerId.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 2);
    // The press of finger 2 counts although finger 1 is already being held.
    EXPECT_TRUE(Input::GetPointerDown());
}

TEST_F(InputTest, PressAndReleaseInsideOneFrameStillShows) {
    Input::Reset();
    Input::QueueKey(KeyCode::Return, true);
    Input::QueueKey(KeyCode::Return, false);
    Input::QueuePointer(3, PointerEvent::Down, Vector2(5.0f, 5.0f));
    Input::QueuePointer(3, PointerEvent::Up, Vector2(5.0f, 5.0f));
    // NewFrame is called directly, without an engine step, to control exactly which queued events
    // share a frame. The release is held back for one frame; applying it at once would hide the
    // press from code that polls once a frame.
    Input::NewFrame(0.016f);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Return));
    EXPECT_TRUE(Input::GetKey(KeyCode::Return));
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::Return));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(Input::GetPointerDown());
    // Nothing new was queued, so the release seen here is the one held back from the frame before.
    Input::NewFrame(0.016f);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Return));
    EXPECT_FALSE(Input::GetKey(KeyCode::Return));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Return));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Input::NewFrame(0.016f);
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::Return));
    EXPECT_EQ(Input::touchCount(), 0);
}

// A finger that goes down again in the frame its last touch ended (a quick second tap)
// starts a new touch in the next frame; it used to be dropped.
TEST_F(InputTest, TheSameFingerDownAgainInTheFrameItEndedStartsANewTouch) {
    Input::Reset();
    Input::QueuePointer(4, PointerEvent::Down, Vector2(10.0f, 10.0f));
    Input::NewFrame(0.016f);
    Input::QueuePointer(4, PointerEvent::Up, Vector2(10.0f, 10.0f));
    Input::QueuePointer(4, PointerEvent::Down, Vector2(30.0f, 40.0f));
    // The lift is shown first and the new press waits, because one touch cannot report Ended and
    // Began in the same frame.
    Input::NewFrame(0.016f);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    // The waiting press begins here at its own position, (30, 40), with no empty frame between the
    // two touches.
    Input::NewFrame(0.016f);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(30.0f, 40.0f));
    EXPECT_TRUE(Input::GetPointerDown());
    // The same again, with the second tap over within that frame too: it still shows.
    Input::QueuePointer(4, PointerEvent::Up, Vector2(30.0f, 40.0f));
    Input::QueuePointer(4, PointerEvent::Down, Vector2(50.0f, 50.0f));
    Input::QueuePointer(4, PointerEvent::Up, Vector2(50.0f, 50.0f));
    // Three events for one finger spread over three frames: Ended for the old touch, Began for the
    // new one, then Ended again. None may be merged or lost, and the fourth frame is empty.
    Input::NewFrame(0.016f);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Input::NewFrame(0.016f);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    Input::NewFrame(0.016f);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Input::NewFrame(0.016f);
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, KeysHeldPressedAndReleasedPerFrame) {
    ScriptedInput script;
    // The key is down in frames 2 and 3, both included. The press shows only in 2, and the release
    // in 4, the first frame in which the key is no longer held.
    script.Key(KeyCode::Space, 2, 3);
    struct Frame {
        int frame;
        bool held, down, up;
    } frames[] = {{1, false, false, false}, {2, true, true, false}, {3, true, false, false},
                  {4, false, false, true}, {5, false, false, false}};
    for (const Frame& f : frames) {
        ToFrame(f.frame);
        EXPECT_EQ(Input::GetKey(KeyCode::Space), f.held) << f.frame;
        EXPECT_EQ(Input::GetKeyDown(KeyCode::Space), f.down) << f.frame;
        EXPECT_EQ(Input::GetKeyUp(KeyCode::Space), f.up) << f.frame;
        EXPECT_FALSE(Input::GetKey(KeyCode::Return));
    }
}

TEST_F(InputTest, HorizontalAxisRisesAndFallsOverATenthOfASecondAndSnapsOnReversal) {
    ScriptedInput script;
    script.Key(KeyCode::RightArrow, 1, 9);
    script.Key(KeyCode::A, 10, 30);
    const float dt = 0.02f;
    Step(1, dt);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
    // One frame of 0.02 s at 10 per second gives 0.2, while the raw value is at 1 straight away.
    // Five frames reach 1, where it stays until the reversal.
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.2f, 1e-5f);
    Step(4, dt);  // frame 5: 0.1 s held
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 1.0f, 1e-5f);
    Step(5, dt);  // frame 10: left pressed, right released: snaps through zero
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), -1.0f);
    // Without the snap the value would glide from 1 to 0.8. Instead it drops to 0 and takes its
    // first step the other way.
    EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.2f, 1e-5f);
    Step(21, dt);  // frame 31: released, falling back
    // The axis had long reached -1, so the first frame after the release gives -0.8, and four more
    // bring it back.
    EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.8f, 1e-5f);
    Step(4, dt);
    // The fall must stop at exactly 0 rather than swing past it, so this comparison has no
    // tolerance. An unknown axis name also reads as 0.
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
    EXPECT_EQ(Input::GetAxis("NoSuchAxis"), 0.0f);
}

TEST_F(InputTest, ControllerStickReadsStraightAndKeysWinOverIt) {
    Input::Reset();
    Input::SetControllerAxes(-0.5f, 0.25f);
    Input::NewFrame(0.02f);
    // A smoothed axis would have reached only -0.2 after this frame; the stick value is passed on
    // unchanged.
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), -0.5f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), 0.25f);
    Input::QueueKey(KeyCode::D, true);
    Input::NewFrame(0.02f);
    // The key replaces the stick's -0.5 instead of being added to it, which would give 0.5.
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
    // Input is static, so the stick is centred again before another test runs.
    Input::SetControllerAxes(0.0f, 0.0f);
}

TEST_F(InputTest, LeftMouseButtonActsAsTouchZero) {
    Input::Reset();
    Input::QueueMousePosition(Vector2(30.0f, 40.0f));
    Input::QueueMouseButton(0, true);
    Input::NewFrame(0.02f);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetPointerDown());
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    // The button is still held, so moving the mouse drags the same touch rather than starting a
    // new one.
    Input::QueueMousePosition(Vector2(60.0f, 40.0f));
    Input::NewFrame(0.02f);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::mousePosition(), Vector2(60.0f, 40.0f));
    Input::QueueMouseButton(0, false);
    Input::NewFrame(0.02f);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    // The right button is no touch.
    Input::QueueMouseButton(1, true);
    Input::NewFrame(0.02f);
    // Touch 0 ended in the previous frame and has left the list by now, so any touch counted here
    // would come from the right button.
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_TRUE(Input::GetMouseButton(1));
    EXPECT_FALSE(Input::GetPointerDown());
}

TEST_F(InputTest, ScriptTextIsParsedAndBadLinesAreNamed) {
    ScriptedInput script;
    std::string error;
    // Comments may fill a line or follow a command. In frame 3 the touch from 2 to 4 is held and
    // the key is pressed, while the drag has not yet begun.
    ASSERT_TRUE(script.Parse("# steer right, then restart\n"
                             "touch 2 4 500 300\n"
                             "drag 5 6 0 0 10 10 1   # a swipe\n"
                             "key 3 3 Return\n",
                             error))
        << error;
    ToFrame(3);
    EXPECT_EQ(Input::touchCount(), 1);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Return));
    // The messages are matched as substrings, so several rows name just the part that matters. The
    // second row starts with two blank lines to show that they count towards the reported line
    // number.
    struct Bad {
        const char* text;
        const char* message;
    } bad[] = {
        {"touch 1 2 3", "line 1: expected: touch N M X Y [ID]"},
        {"\n\ntouch 5 2 0 0", "line 3: the end frame 2 comes before the start frame 5"},
        {"touch 1 2 x 0", "pixel positions must be numbers"},
        {"touch 1 2 0 0 -1", "finger id"},
        {"key 1 2 Enter", "unknown key \"Enter\""},
        {"key 1 2", "expected: key N M NAME"},
        {"tap 1 2 3 4", "unknown command \"tap\""},
        {"drag 1 2 0 0 1", "expected: drag"},
    };
    for (const Bad& b : bad) {
        // A new object and a new error string for each row keep a message from an earlier row from
        // satisfying the check.
        ScriptedInput s(false);
        std::string e;
        EXPECT_FALSE(s.Parse(b.text, e)) << b.text;
        EXPECT_NE(e.find(b.message), std::string::npos) << b.text << " -> " << e;
    }
    ScriptedInput s(false);
    // A file that cannot be read is reported through the return value and the error text, as a
    // parse failure is.
    EXPECT_FALSE(s.LoadFile("/nonexistent/script.txt", error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);
}

TEST_F(InputTest, KeyNamesRoundTrip) {
    // The two functions must be exact inverses for these keys, since scripts refer to keys by
    // name.
    for (KeyCode k : {KeyCode::Return, KeyCode::Space, KeyCode::LeftShift, KeyCode::Escape, KeyCode::LeftArrow,
                      KeyCode::RightArrow, KeyCode::A, KeyCode::D, KeyCode::Z, KeyCode::Alpha0, KeyCode::F11, KeyCode::F12})
        EXPECT_EQ(Input::KeyFromName(Input::KeyName(k)), k);
    EXPECT_EQ(Input::KeyFromName("None"), KeyCode::None);
    // None and Count are no real keys; asking for them must read as not held.
    EXPECT_FALSE(Input::GetKey(KeyCode::None));
    EXPECT_FALSE(Input::GetKey(KeyCode::Count));
}

}  // namespace
}  // namespace rl::test
