// The tutorial director and its overlay on a small hand-built screen: which lesson starts
// and when, how steps are answered, input gating, targets that come and go, interrupted
// lessons, and the spotlight's geometry.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "analytics/analytics_events.h"
#include "engine_fixture.h"
#include "platform/core/alloc_counter.h"
#include "platform/core/app.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/input/scripted_input.h"
#include "platform/storage/asset_reader.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rtl_label.h"
#include "platform/ui/ui_module.h"
#include "profile/player_profile.h"
#include "tutorial/tutorial_director.h"
#include "tutorial/tutorial_overlay.h"
#include "tutorial/tutorial_sequence.h"
#include "tutorial/tutorial_spotlight.h"
#include "tutorial/tutorial_target.h"
#include "services/game_services.h"

namespace rl::test {
namespace {

// Plays whole lessons through simulated frames and checks what the director, overlay, spotlight
// and lesson reader do. Small builders make lessons in code, and a shared fixture lays out a
// screen whose buttons carry target ids. A director is then given a list of lessons, frames are
// stepped, and scripted touches and keys answer the steps. Results are read back from the running
// lesson, the click counters, the overlay and the player profile. Frame counts matter throughout:
// 60 frames are one second, and waits are chosen to fall clearly before or after a delay. The
// reader tests at the end need no engine and work on parsed JSON and its logged warnings.
std::shared_ptr<TutorialSequence> Seq(const std::string& id, std::vector<TutorialStep> steps) {
    auto s = std::make_shared<TutorialSequence>();
    s->id = id;
    s->steps = std::move(steps);
    return s;
}

// By default a step has no focus and ends on a tap anywhere, so a test names just what differs.
// Fields not set here keep the defaults of TutorialStep.
TutorialStep Says(const std::string& text, std::vector<std::string> focus = {},
                  TutorialAdvance advance = TutorialAdvance::TapAnywhere) {
    TutorialStep s;
    s.text = text;
    s.focusTargets = std::move(focus);
    s.advance = advance;
    return s;
}

// Holds the scripted input, the hand-built screen and the current director. The click counters
// show whether a press really reached a button behind the overlay, which the director's own state
// cannot prove.
class TutorialTest : public EngineTest {
protected:
    // The base engine comes up first, then the UI module, and the screen size is set before
    // anything is laid out. 540 by 960 is half of the 1080 by 1920 reference on both axes, so
    // canvas units halve into pixels: a button 300 wide covers 150 pixels.
    void SetUp() override {
        EngineTest::SetUp();
        Engine::AddModule(&UiModule::Instance());
        Screen::SetSize(540, 960);
        Screen::ClearSafeArea();
        BuildScreen();
    }
    // The base teardown runs while the UI module is still registered; the module is removed after
    // it. Swapping the two would tear the scene down without its UI module.
    void TearDown() override {
        EngineTest::TearDown();
        Engine::RemoveModule(&UiModule::Instance());
    }

    // A menu-like screen: a play button near the bottom, a garage button near the top and a
    // panel (hidden) with a buy button.
    void BuildScreen() {
        GameObject* c = CreateUiObject("Screen");
        c->AddComponent<Canvas>();
        auto* scaler = c->AddComponent<CanvasScaler>();
        scaler->referenceResolution = Vector2(1080.0f, 1920.0f);
        play = MakeButton("Play", c->transform(), {0.0f, -700.0f}, "menu_play");
        garage = MakeButton("Garage", c->transform(), {0.0f, 700.0f}, "menu_garage");
        other = MakeButton("Sound", c->transform(), {-350.0f, 0.0f}, "menu_sound");
        panel = CreateUiObject("Panel", c->transform());
        EnsureRectTransform(panel)->StretchToParent();
        TutorialTarget::Add(panel, "garage_panel");
        // The buy button sits at the centre of the stretched panel, which is pixel (270, 480), the
        // very point many tests tap as empty screen. That point is empty only while the panel is
        // hidden.
        buy = MakeButton("Buy", panel->transform(), {0.0f, 0.0f}, "garage_buy");
        panel->SetActive(false);
        play->onClick.Subscribe([this] { ++playClicks; });
        other->onClick.Subscribe([this] { ++otherClicks; });
        // Opening the panel is the visible proof that the garage button's own action ran; there is
        // no counter for it.
        garage->onClick.Subscribe([this] { panel->SetActive(true); });
    }
    static Button* MakeButton(const char* name, Transform* parent, Vector2 pos, const char* id) {
        GameObject* go = CreateUiObject(name, parent);
        RectTransform* rt = EnsureRectTransform(go);
        rt->SetAnchoredPosition(pos);
        // Later checks depend on this size: a settled hole is expected to be 300 + 44 wide.
        rt->SetSizeDelta({300.0f, 140.0f});
        go->AddComponent<Image>();
        TutorialTarget::Add(go, id);
        return go->AddComponent<Button>();
    }
    // The director gets its own object so that a test can destroy it and make another, as a change
    // of scene would. Between that destruction and the next call here, the stored pointer must not
    // be used, and so neither must Running(). The lists are filled before the first Step, so the
    // director's first frame already sees them.
    TutorialDirector* MakeDirector(std::vector<TutorialSequenceRef> seqs) {
        GameObject* go = GameObject::Create("Tutorial Director");
        auto* d = go->AddComponent<TutorialDirector>();
        d->sequences = std::move(seqs);
        d->overlayTemplate = BuildTutorialOverlay;
        director = d;
        return d;
    }
    // Gives the middle of the component's rectangle in screen pixels, the same space that scripted
    // touches use. The object needs a RectTransform.
    static Vector2 Centre(Component* c) {
        const Rect r = c->GetComponent<RectTransform>()->screenRect();
        return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    }
    // A tap: down on the next frame, up on the one after; a few frames to settle.
    void Tap(const Vector2& px) {
        // Input is scripted for the coming frame, since the current one has already run. First and
        // last frame are the same, so the finger is down for one frame; of the three steps, the
        // first sees the press, the second the release and the third what follows.
        const int f = Time::frameCount() + 1;
        input.Touch(f, f, px);
        Step(3);
    }
    // Like Tap, but for a key held for a single frame: one step for the press and one for its
    // release.
    void Key(KeyCode k) {
        const int f = Time::frameCount() + 1;
        input.Key(k, f, f);
        Step(2);
    }
    // Null both when there is no director and when no lesson is running.
    const TutorialSequence* Running() const { return director ? director->runningSequence() : nullptr; }

    ScriptedInput input;
    TutorialDirector* director = nullptr;
    Button *play = nullptr, *garage = nullptr, *other = nullptr, *buy = nullptr;
    GameObject* panel = nullptr;
    int playClicks = 0, otherClicks = 0;
};

// Follows two lessons through a complete life: wait, steps, completion in the profile, and the
// wait of the next one. Lesson b has its own delay, so the gap between the lessons is checked as
// well as their order.
TEST_F(TutorialTest, ReadySequencesPlayInListOrderOnceEachAndNeverAgain) {
    auto a = Seq("a", {Says("first"), Says("second")});
    auto b = Seq("b", {Says("third")});
    MakeDirector({a, b});
    Step(10);  // 0.17 s: the start delay of 0.35 s has not passed
    EXPECT_EQ(Running(), nullptr);
    // 30 frames in all, 0.5 s, which is past the 0.35 s delay.
    Step(20);
    ASSERT_EQ(Running(), a.get());
    EXPECT_EQ(director->GetOverlay()->messageLabel->text(), "first");
    // Half a second takes the step past its cool-down, during which a tap would be ignored.
    Step(30);
    Tap({270, 480});
    EXPECT_EQ(director->currentStepIndex(), 1);
    EXPECT_EQ(director->GetOverlay()->messageLabel->text(), "second");
    Step(30);
    Tap({270, 480});
    EXPECT_EQ(Running(), nullptr);
    EXPECT_TRUE(Services().profile().HasCompletedTutorial("a"));
    // The later one waits out its own delay again.
    Step(12);
    EXPECT_EQ(Running(), nullptr);
    Step(20);
    ASSERT_EQ(Running(), b.get());
    Step(30);
    Tap({270, 480});
    EXPECT_TRUE(Services().profile().HasCompletedTutorial("b"));
    Step(60);
    EXPECT_FALSE(director->GetOverlay()->gameObject()->activeSelf());

    // The same lessons in a new scene play no more.
    Object::Destroy(director->gameObject());
    Step();
    MakeDirector({a, b});
    Step(120);
    EXPECT_EQ(Running(), nullptr);
}

// The cool-down counts from the opening of a step, not from the last tap: the ignored taps here do
// not lengthen it. The first step gets its 0.5 s, and the second is then tapped at growing ages
// until one tap is accepted.
TEST_F(TutorialTest, TapsInsideTheCooldownAreIgnored) {
    MakeDirector({Seq("a", {Says("one"), Says("two")})});
    Step(40);
    ASSERT_NE(Running(), nullptr);
    Step(30);
    Tap({270, 480});  // the tap lands about 0.03 s after the next step opened: too soon for it
    ASSERT_EQ(director->currentStepIndex(), 1);
    Tap({270, 480});
    EXPECT_EQ(director->currentStepIndex(), 1);
    Step(9);   // ~0.2 s after the step opened
    Tap({270, 480});
    EXPECT_EQ(director->currentStepIndex(), 1) << "0.2 s is inside the cool-down";
    Step(12);  // ~0.45 s
    Tap({270, 480});
    EXPECT_EQ(Running(), nullptr);
}

// The start delay must be one unbroken stretch of visibility. The timing is chosen so that adding
// up two separate stretches would start the lesson too early.
TEST_F(TutorialTest, AWaitStartsOverWhenItsPanelHidesAndTheTargetShowsLate) {
    auto s = Seq("garage", {Says("buy it", {"garage_buy"})});
    s->requireVisibleTargets = {"garage_panel"};
    MakeDirector({s});
    // A full second, well past 0.35 s, yet nothing is pending: the delay does not begin while a
    // required target is out of sight.
    Step(60);
    EXPECT_EQ(director->pendingSequence(), nullptr) << "the panel's target has never been active";
    panel->SetActive(true);
    Step(12);  // visible at one or two polls ...
    EXPECT_EQ(director->pendingSequence(), s.get());
    panel->SetActive(false);
    Step(12);  // ... hidden at the next: no start, and the wait is over
    EXPECT_EQ(director->pendingSequence(), nullptr);
    panel->SetActive(true);
    // 0.25 s after the panel came back. Had the earlier 0.2 s been kept, the sum of 0.45 s would
    // have passed the delay and the lesson would be running.
    Step(15);
    EXPECT_EQ(Running(), nullptr) << "the delay counts again from the start";
    Step(30);
    ASSERT_EQ(Running(), s.get());
    TutorialOverlay* o = director->GetOverlay();
    EXPECT_TRUE(o->holeVisible());
}

// The lesson that can start stands last in the list, so its running shows that the three entries
// before it were passed over rather than blocking the list.
TEST_F(TutorialTest, PrerequisitesAndEmptySequences) {
    auto never = Seq("never", {Says("x")});
    never->requireVisibleTargets = {"nothing_has_this_id"};
    auto gated = Seq("gated", {Says("y")});
    // Prerequisites are weak references, so the local variable must keep this lesson alive for the
    // length of the test. If it expired, the entry would look like the empty one below and no
    // longer hold the lesson back. It is not in the director's list and so is never completed.
    gated->prerequisites = {never};
    auto empty = Seq("empty", {});
    auto unknownPre = Seq("unknown_pre", {Says("z")});
    // A weak reference that was never set locks to null. The lesson reader leaves the same kind of
    // entry for a prerequisite id it does not know.
    unknownPre->prerequisites = {std::weak_ptr<const TutorialSequence>()};
    MakeDirector({gated, empty, nullptr, unknownPre});
    Step(40);
    // A prerequisite never completed holds its lesson back; a sequence without steps never
    // starts; an empty prerequisite entry and an empty slot in the list are skipped.
    ASSERT_EQ(Running(), unknownPre.get());
    Step(30);
    Tap({270, 480});
    // 2 s give the gated lesson time to start if completing another lesson had wrongly released
    // it.
    Step(120);
    EXPECT_EQ(Running(), nullptr);
    EXPECT_FALSE(Services().profile().HasCompletedTutorial("gated"));
    EXPECT_FALSE(Services().profile().HasCompletedTutorial("empty"));
}

// Tries the ways around a forced press in turn: touches elsewhere, navigation keys and a press
// that slides off. After each, the counters and the running lesson must be unchanged before the
// real press is made.
TEST_F(TutorialTest, WhileAButtonMustBePressedNothingElseCanBeReached) {
    auto s = Seq("play", {Says("press play", {"menu_play"}, TutorialAdvance::PressFocusedButton)});
    MakeDirector({s});
    Step(40);
    ASSERT_EQ(Running(), s.get());
    ASSERT_TRUE(director->WaitsForButton());
    EXPECT_TRUE(director->GetOverlay()->forcedAction());
    // The expected text includes a zero-width non-joiner, written as an escape because it cannot
    // be seen. It must match exactly, so the hint and this line have to change together.
    EXPECT_EQ(director->GetOverlay()->hintLabel->text(), "روی بخش مشخص\u200cشده بزن");
    Step(30);
    // A tap on another button, or on empty screen, does nothing.
    Tap(Centre(other));
    // The Sound button covers x from 20 to 170 pixels and the buy button's panel is hidden, so the
    // middle of the screen holds no button.
    Tap({270, 480});
    EXPECT_EQ(otherClicks, 0);
    EXPECT_EQ(Running(), s.get());
    // Keys move only between the focused buttons; Return never reaches what lies behind.
    EventSystem* es = EventSystem::current();
    ASSERT_NE(es, nullptr);
    EXPECT_FALSE(es->sendNavigationEvents);
    // With a single focused button each direction has nowhere else to go, so the selection must
    // stay on it.
    for (KeyCode k : {KeyCode::LeftArrow, KeyCode::UpArrow, KeyCode::RightArrow, KeyCode::DownArrow, KeyCode::Tab}) {
        Key(k);
        EXPECT_EQ(es->currentSelectedGameObject(), play->gameObject());
    }
    // A press that slides off the button before it lifts clicks nothing.
    const int f = Time::frameCount() + 1;
    // The finger starts on the play button and ends in the middle of the screen; six steps cover
    // the drag, its release and a little more.
    input.Drag(f, f + 3, Centre(play), {270, 480});
    Step(6);
    EXPECT_EQ(playClicks, 0);
    EXPECT_EQ(Running(), s.get());
    // The press itself gets through: the button's own action runs, and the step ends.
    Tap(Centre(play));
    EXPECT_EQ(playClicks, 1);
    EXPECT_EQ(Running(), nullptr);
    EXPECT_TRUE(Services().profile().HasCompletedTutorial("play"));
    // Half a second lets the overlay finish going away, since navigation is given back once it is
    // gone and not at the press.
    Step(30);
    EXPECT_TRUE(es->sendNavigationEvents) << "navigation comes back once the overlay is gone";
    Tap(Centre(other));
    EXPECT_EQ(otherClicks, 1);
}

// One key has two meanings, chosen by how the current step advances: it answers a tap step and
// presses the button of a forced step.
TEST_F(TutorialTest, ReturnPressesTheFocusedButtonOrAnswersATap) {
    auto s = Seq("keys", {Says("tap"), Says("press", {"menu_garage"}, TutorialAdvance::PressFocusedButton)});
    MakeDirector({s});
    Step(40);
    ASSERT_EQ(Running(), s.get());
    Step(30);
    Key(KeyCode::Return);
    ASSERT_EQ(director->currentStepIndex(), 1);
    // Some 0.1 s after the step opened, earlier than the 0.2 s at which a tap is still ignored in
    // the cool-down test. A press of the focused button is accepted that soon.
    Step(5);
    Key(KeyCode::Return);
    EXPECT_TRUE(panel->activeSelf()) << "Return pressed the garage button";
    EXPECT_EQ(Running(), nullptr);
}

// Whether a step waits for its button follows what is on screen, not just how it was written. The
// three parts cover a button missing from the start, one that vanishes and one that arrives late.
TEST_F(TutorialTest, AStepWhoseButtonIsHiddenOrGoesAwayEndsOnATap) {
    // The buy button's parent panel is hidden and the step does not reveal: the step warns
    // and ends on a tap.
    {
        LogCapture log;
        auto s = Seq("hidden", {Says("buy", {"garage_buy"}, TutorialAdvance::PressFocusedButton)});
        MakeDirector({s});
        Step(40);
        ASSERT_EQ(Running(), s.get());
        // The step still says PressFocusedButton, but without a reachable button that would trap
        // the player, so it falls back to a tap and shows the tap hint.
        EXPECT_FALSE(director->WaitsForButton());
        EXPECT_TRUE(log.Contains(LogLevel::Warning,
                                 "Tutorial step \"buy\" waits for a button press, but none of its focus targets has a "
                                 "visible Button. Tapping will continue instead."));
        EXPECT_EQ(director->GetOverlay()->hintLabel->text(), "برای ادامه، صفحه رو لمس کن");
        Step(30);
        Tap({270, 480});
        EXPECT_EQ(Running(), nullptr);
    }
    // A focused button that disappears mid-step: the hole closes and a tap answers.
    auto s = Seq("gone", {Says("press play", {"menu_play"}, TutorialAdvance::PressFocusedButton)});
    Object::Destroy(director->gameObject());
    Step();
    MakeDirector({s});
    Step(40);
    ASSERT_TRUE(director->WaitsForButton());
    play->gameObject()->SetActive(false);
    // A third of a second gives the director time to notice the hidden button; it is not asked to
    // react in the same frame.
    Step(20);
    EXPECT_FALSE(director->WaitsForButton());
    EXPECT_FALSE(director->GetOverlay()->holeVisible());
    Tap({270, 480});
    EXPECT_EQ(Running(), nullptr);
    // And one that shows late is spotlighted and pressed.
    auto late = Seq("late", {Says("press", {"garage_buy"}, TutorialAdvance::PressFocusedButton)});
    Object::Destroy(director->gameObject());
    Step();
    MakeDirector({late});
    Step(40);
    ASSERT_EQ(Running(), late.get());
    EXPECT_FALSE(director->WaitsForButton());
    panel->SetActive(true);
    Step(20);
    EXPECT_TRUE(director->WaitsForButton());
    EXPECT_TRUE(director->GetOverlay()->holeVisible());
    // The middle of the screen will not do here: the buy button lies there, covering x from 195 to
    // 345 pixels, and the tap would press it.
    Tap({100, 100});
    EXPECT_EQ(Running(), late.get()) << "a tap no longer answers once the button is there";
    Tap(Centre(buy));
    EXPECT_EQ(Running(), nullptr);
}

// A lesson borrows two things, the visibility of a target and the time scale, and must give both
// back however it ends. The test ends it once by destroying the director and once by finishing it.
TEST_F(TutorialTest, RevealedTargetsHideAgainAndAnInterruptedLessonStartsOver) {
    auto s = Seq("reveal", {Says("look", {"garage_buy"}), Says("more")});
    s->steps[0].revealHiddenTargets = true;
    s->pauseGame = true;
    // The buy button hides under a visible panel.
    panel->SetActive(true);
    buy->gameObject()->SetActive(false);
    // A scale other than 1 tells restoring the earlier value from simply resetting it. It also
    // shows that the start delay ignores the scale: 40 frames at half speed are 0.33 s of scaled
    // time, less than 0.35 s, and yet the lesson starts.
    Time::SetTimeScale(0.5f);
    MakeDirector({s});
    Step(40);
    ASSERT_EQ(Running(), s.get());
    EXPECT_TRUE(buy->gameObject()->activeSelf());
    EXPECT_EQ(Time::timeScale(), 0.0f);
    // The scene goes in the middle of the lesson.
    Object::Destroy(director->gameObject());
    // The checks follow one more frame, in which the destruction and its clean-up take effect.
    Step();
    EXPECT_FALSE(buy->gameObject()->activeSelf());
    EXPECT_EQ(Time::timeScale(), 0.5f);
    EXPECT_FALSE(Services().profile().HasCompletedTutorial("reveal"));
    // Next time it starts from its first step, and at its end the time scale is 0.5 again.
    MakeDirector({s});
    Step(40);
    ASSERT_EQ(Running(), s.get());
    EXPECT_EQ(director->currentStepIndex(), 0);
    // The game's time stands still during this lesson, so the cool-down has to run on unscaled
    // time for the tap to be accepted.
    Step(30);
    Tap({270, 480});
    EXPECT_FALSE(buy->gameObject()->activeSelf()) << "hidden again when its step ends";
    Step(30);
    Tap({270, 480});
    EXPECT_EQ(Running(), nullptr);
    EXPECT_EQ(Time::timeScale(), 0.5f);
    EXPECT_TRUE(Services().profile().HasCompletedTutorial("reveal"));
}

// Two director lists are at work: passThroughTargets lets presses on the pause button through the
// overlay, and suspendWhileVisibleTargets takes the overlay away while the pause panel shows. The
// lesson stays the running one throughout and resumes at the same step.
TEST_F(TutorialTest, TheGamesOwnPauseStaysReachableAndALessonStepsAsideForIt) {
    GameObject* pausePanel = CreateUiObject("Pause Panel", play->transform()->parent());
    // In pixels the panel covers x from 220 to 320, clear of the Sound button at 20 to 170, so
    // that button can be tapped while the panel is open.
    EnsureRectTransform(pausePanel)->SetSizeDelta({200.0f, 200.0f});
    TutorialTarget::Add(pausePanel, "paused");
    pausePanel->SetActive(false);
    Button* pause = MakeButton("Pause", play->transform()->parent(), {400.0f, 860.0f}, "pause_button");
    pause->onClick.Subscribe([pausePanel] { pausePanel->SetActive(true); });
    auto s = Seq("lesson", {Says("steer")});
    TutorialDirector* d = MakeDirector({s});
    d->suspendWhileVisibleTargets = {"paused"};
    d->passThroughTargets = {"pause_button"};
    Step(40);
    ASSERT_EQ(Running(), s.get());
    Step(30);
    Tap(Centre(pause));
    EXPECT_TRUE(pausePanel->activeSelf()) << "the pause button is pressed through the overlay";
    EXPECT_EQ(Running(), s.get()) << "and does not answer the step";
    // Suspension starts when the director next checks its targets, so a few frames are allowed
    // here and again on resuming.
    Step(20);
    EXPECT_TRUE(d->IsSuspended());
    EXPECT_FALSE(d->GetOverlay()->IsShowing());
    Tap(Centre(other));
    EXPECT_EQ(otherClicks, 1) << "the paused screen takes presses again";
    EXPECT_EQ(Running(), s.get());
    pausePanel->SetActive(false);
    Step(20);
    EXPECT_FALSE(d->IsSuspended());
    EXPECT_TRUE(d->GetOverlay()->IsShowing());
    EXPECT_EQ(d->currentStepIndex(), 0);
    // After resuming, wait 0.5 s again before the tap, so that no cool-down can swallow it.
    Step(30);
    Tap({270, 480});
    EXPECT_EQ(Running(), nullptr);
}

// Three steps take the focus from the top to the bottom and then to nothing, so that each panel
// position and each way the hole changes follows from the step before.
TEST_F(TutorialTest, ThePanelKeepsClearOfTheHoleAndTheHoleGlides) {
    auto s = Seq("tour", {Says("top", {"menu_garage"}), Says("bottom", {"menu_play"}), Says("none", {"no_such"})});
    MakeDirector({s});
    Step(40);
    TutorialOverlay* o = director->GetOverlay();
    ASSERT_NE(o, nullptr);
    RectTransform* d = o->dialog.get();
    // Focus near the top: the panel sits at the bottom, 40 units above the edge.
    EXPECT_EQ(d->anchorMin().y, 0.0f);
    EXPECT_EQ(d->anchoredPosition().y, 40.0f);
    // The width is the parent's less 80 units, here 1000, which is under the 1440 limit.
    EXPECT_FLOAT_EQ(d->sizeDelta().x, 1080.0f - 80.0f);
    const Rect first = o->currentHole();
    Step(60);
    // A second later the hole has its resting size: the button's 300 units plus 44, shared by the
    // two sides. Later comparisons start from this value.
    const Rect settled = o->currentHole();
    EXPECT_LT(settled.width, first.width) << "a first hole closes in on its target";
    EXPECT_NEAR(settled.width, 300.0f + 44.0f, 1.0f);
    Tap({270, 480});
    // Focus near the bottom: the panel goes to the top, 140 units below its edge; the hole
    // glides from where it was without growing first.
    EXPECT_EQ(d->anchorMin().y, 1.0f);
    EXPECT_EQ(d->anchoredPosition().y, -140.0f);
    EXPECT_NEAR(o->currentHole().width, settled.width, 1.0f);
    EXPECT_LT(o->currentHole().y, settled.y);
    // The buttons are 1400 units apart (700 to -700), so a hole that had jumped would already be
    // the whole way down.
    EXPECT_GT(o->currentHole().y, settled.y - 1400.0f) << "on its way, not there yet";
    Step(40);
    Tap({270, 480});
    // No target: no hole, the whole screen dims and the panel goes to the bottom.
    EXPECT_FALSE(o->holeVisible());
    EXPECT_FALSE(o->spotlight->hasHole());
    EXPECT_EQ(d->anchorMin().y, 0.0f);
}

// Calls PlaceDialog directly, without a director. Less 80 units, 2000 would be 1920 and is cut to
// 1440, while 1000 gives 920 and stays under the limit.
TEST_F(TutorialTest, PanelWidthFollowsItsParentUpToTheLimit) {
    TutorialOverlay* o = BuildTutorialOverlay();
    Step();
    RectTransform* parent = o->dialog->parentRect();
    ASSERT_NE(parent, nullptr);
    for (auto [width, expected] : {std::pair{2000.0f, 1440.0f}, std::pair{1000.0f, 920.0f}}) {
        // With both anchors on one point the size delta is the size itself, so the parent is
        // exactly as wide as the case says, whatever the screen.
        parent->SetAnchors(Vector2(0.5f), Vector2(0.5f));
        parent->SetSizeDelta({width, 1000.0f});
        o->PlaceDialog(TutorialPanelPlacement::Center, false, {});
        EXPECT_FLOAT_EQ(o->dialog->sizeDelta().x, expected) << width;
        EXPECT_EQ(o->dialog->anchorMin(), Vector2(0.5f));
        EXPECT_EQ(o->dialog->anchoredPosition(), Vector2(0.0f));
    }
}

// A stretched container is as large as its parent, so spotlighting its own rectangle would light
// everything. With focusChildren its active children are collected instead, in child order.
TEST_F(TutorialTest, AStretchedContainerSpotlightsItsVisibleChildren) {
    GameObject* row = CreateUiObject("Row", play->transform()->parent());
    EnsureRectTransform(row)->StretchToParent();
    TutorialTarget* target = TutorialTarget::Add(row, "row", true);
    GameObject* a = CreateUiObject("A", row->transform());
    GameObject* hidden = CreateUiObject("Hidden", row->transform());
    GameObject* b = CreateUiObject("B", row->transform());
    hidden->SetActive(false);
    std::vector<RectTransform*> rects;
    target->CollectFocusRects(rects);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0]->gameObject(), a);
    EXPECT_EQ(rects[1]->gameObject(), b);
    // Without focusChildren, the rectangle itself.
    target->focusChildren = false;
    // The list is cleared by the caller before it is filled again.
    rects.clear();
    target->CollectFocusRects(rects);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0]->gameObject(), row);
    // Newest first, and hidden ones only when asked for.
    std::vector<TutorialTarget*> found;
    // The buy button is active itself but its panel is not, and that is enough to count as hidden.
    TutorialTarget::Collect("garage_buy", found, false);
    EXPECT_TRUE(found.empty());
    TutorialTarget::Collect("garage_buy", found, true);
    EXPECT_EQ(found.size(), 1u);
    EXPECT_FALSE(TutorialTarget::AnyVisible("garage_buy"));
    EXPECT_TRUE(TutorialTarget::AnyVisible("menu_play"));
}

// Geometry is built by calling UpdateGeometry directly, and the vertex counts tell which parts
// were made. A quad has 4 vertices and 6 indices.
TEST_F(TutorialTest, SpotlightAndFrameMeshes) {
    GameObject* c = CreateUiObject("Canvas");
    c->AddComponent<Canvas>();
    GameObject* go = CreateUiObject("Spot", c->transform());
    RectTransform* rt = EnsureRectTransform(go);
    rt->SetSizeDelta({400.0f, 300.0f});  // local rect (-200, -150) .. (200, 150)
    auto* spot = go->AddComponent<TutorialSpotlight>();
    spot->UpdateGeometry();
    EXPECT_EQ(spot->mesh().vertices().size(), 4u) << "without a hole, one quad";
    // A hole in the middle: four bands and the feather ring.
    spot->SetHole({-50, -50, 100, 100});
    spot->UpdateGeometry();
    // 16 vertices for the four bands and 8 for the ring, 24 in all. The ring's 24 indices make 8
    // triangles, two for each side.
    EXPECT_EQ(spot->mesh().vertices().size(), 4u * 4 + 8);
    EXPECT_EQ(spot->mesh().indices().size(), 4u * 6 + 24);
    // The same hole again asks for no rebuild.
    const int rebuilds = spot->rebuildCount();
    spot->SetHole({-50, -50, 100, 100});
    spot->UpdateGeometry();
    EXPECT_EQ(spot->rebuildCount(), rebuilds);
    // Against the left and bottom edges: the feather stays inside, two bands drop out.
    spot->SetHole({-230, -170, 100, 100});
    spot->UpdateGeometry();
    EXPECT_EQ(spot->mesh().vertices().size(), 2u * 4 + 8);
    for (const UIVertex& v : spot->mesh().vertices()) {
        EXPECT_GE(v.position.x, -200.0f);
        EXPECT_GE(v.position.y, -150.0f);
    }
    // The frame: thickness 6 on a hole 8 high gives bands 4 thick.
    GameObject* fgo = CreateUiObject("Frame", c->transform());
    // Two bands of 6 would overlap in a height of 8, so each gets at most half of it: min(6, 8 /
    // 2) = 4.
    EnsureRectTransform(fgo)->SetSizeDelta({100.0f, 8.0f});
    auto* frame = fgo->AddComponent<TutorialFocusFrame>();
    frame->UpdateGeometry();
    const auto& fv = frame->mesh().vertices();
    ASSERT_GE(fv.size(), 8u);
    EXPECT_FLOAT_EQ(fv[1].position.y - fv[0].position.y, 4.0f);  // top band
    // The frame is drawn over the focused button, so it must not catch the press meant for that
    // button.
    EXPECT_FALSE(frame->raycastTarget);
}

// The count is taken after the lesson has started and its hole has come to rest, because opening a
// step may allocate. The 120 frames that follow must add nothing, so any allocation made each
// frame by the overlay's animation fails here.
TEST_F(TutorialTest, AShownStepTakesNothingFromTheHeap) {
    auto s = Seq("steady", {Says("look at the garage", {"menu_garage"})});
    MakeDirector({s});
    Step(40);
    ASSERT_EQ(Running(), s.get());
    Step(120);  // the hole has settled; the panel, hint and frame keep pulsing
    const uint64_t before = AllocCounter::Count();
    Step(120);
    EXPECT_EQ(AllocCounter::Count() - before, 0u);
}

// Measures the real lesson asset against the real panel, so a text that is too long fails here
// with its lesson id and wording.
TEST_F(TutorialTest, EveryLessonTextFitsItsPanelOnAPortraitPhone) {
    TutorialOverlay* o = BuildTutorialOverlay();
    Step();
    // The parent needs its size before PlaceDialog can take the width from it, and the second
    // update carries the new width down to the label. Reading the box without either would measure
    // an old layout.
    Canvas::ForceUpdateCanvases();
    o->PlaceDialog(TutorialPanelPlacement::Bottom, false, {});
    Canvas::ForceUpdateCanvases();
    RtlLabel* label = o->messageLabel.get();
    const Rect box = label->rectTransform()->rect();
    // Guards against a panel that was not laid out; a box of no size would make each later message
    // misleading.
    ASSERT_GT(box.width, 500.0f);
    const TutorialLibrary lib = TutorialLibrary::Read(AssetReader::Load(TutorialLibrary::ResourcePath));
    for (const auto& seq : lib.All())
        for (const TutorialStep& step : seq->steps) {
            label->SetText(step.text);
            const Vector2 size = label->preferredSize();
            // Half a unit of slack absorbs rounding in the text measurement.
            EXPECT_LE(size.x, box.width + 0.5f) << seq->id << ": " << step.text;
            EXPECT_LE(size.y, box.height + 0.5f) << seq->id << ": " << step.text;
        }
    // The hints are checked for width alone.
    for (const std::string& hint : {o->tapHint, o->pressHint}) {
        o->hintLabel->SetText(hint);
        EXPECT_LE(o->hintLabel->preferredSize().x, o->hintLabel->rectTransform()->rect().width) << hint;
    }
}

// One document mixes good entries with five bad ones: a scene naming an unknown lesson, an unknown
// prerequisite, a negative delay, an unknown advance and a repeated id. Each must be reported
// while the rest still loads.
TEST(TutorialLibraryTest, ReadsSequencesAndReportsBadEntries) {
    LogCapture log;
    const TutorialLibrary lib = TutorialLibrary::Read(AssetReader("Tutorial Sequences", nlohmann::json::parse(R"({
        "scenes": {"Game": ["a", "b", "ghost"]},
        "sequences": [
            {"id": "a", "startDelay": 2, "pauseGame": true,
             "steps": [{"text": "سلام", "focusTargets": ["x"], "advance": "PressFocusedButton", "placement": "Top"}]},
            {"id": "b", "prerequisites": ["a", "nobody"], "startDelay": -3,
             "steps": [{"text": "دو", "advance": "Sideways"}]},
            {"id": "a", "steps": [{"text": "again"}]}
        ]})")));
    // Of the three entries the second "a" is dropped. The delay of 2 below belongs to the first,
    // which shows that the first one wins.
    ASSERT_EQ(lib.All().size(), 2u);
    const auto a = lib.Find("a");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->startDelay, 2.0f);
    EXPECT_TRUE(a->pauseGame);
    ASSERT_EQ(a->steps.size(), 1u);
    EXPECT_EQ(a->steps[0].advance, TutorialAdvance::PressFocusedButton);
    EXPECT_EQ(a->steps[0].placement, TutorialPanelPlacement::Top);
    const auto b = lib.Find("b");
    ASSERT_TRUE(b);
    // -3 is replaced by 0, so the lesson starts without a wait.
    EXPECT_EQ(b->startDelay, 0.0f);
    // The unknown name keeps its place as an empty reference instead of being removed; the
    // director skips such an entry.
    ASSERT_EQ(b->prerequisites.size(), 2u);
    EXPECT_EQ(b->prerequisites[0].lock(), a);
    EXPECT_FALSE(b->prerequisites[1].lock());
    EXPECT_EQ(b->steps[0].advance, TutorialAdvance::TapAnywhere);
    // The scene lists three names, but "ghost" has no lesson and is left out. A scene that is not
    // listed gives an empty list, not a failure.
    EXPECT_EQ(lib.ForScene("Game").size(), 2u);
    EXPECT_TRUE(lib.ForScene("MainMenu").empty());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "sequences[1].startDelay"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "nobody"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Sideways"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "used twice"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "ghost"));
}

// Every list of the lessons asset, far too long or of the wrong type: one warning each,
// and the first entries (or none) are kept.
TEST(TutorialLibraryTest, HostileListsCostOneWarningAndKeepTheFirstEntries) {
    using nlohmann::json;
    // Builds a list of n equal entries, by default far beyond the limits tested.
    auto many = [](const json& v, size_t n = 100000) { return json(std::vector<json>(n, v)); };
    const json step = {{"text", "سلام"}};
    // In this JSON library a braced list whose entries are not all name and value pairs becomes an
    // array, so {step} is a list holding one step.
    const json lesson = {{"id", "a"}, {"steps", {step}}};
    // Copies the good lesson, replaces or adds one field and wraps it as a document, so each case
    // has a single thing wrong.
    auto with = [&](const char* field, const json& v) {
        json l = lesson;
        l[field] = v;
        return json{{"sequences", {l}}};
    };
    // Each lesson has its own id, s0 to s999; repeated ids would add warnings of their own to the
    // one expected.
    json manyLessons = json::array();
    for (int i = 0; i < 1000; ++i) manyLessons.push_back({{"id", "s" + std::to_string(i)}, {"steps", {step}}});
    // Placed after lesson "a" in its document, so the 100000 prerequisites name a known lesson and
    // the length is the sole complaint. It takes its own id so as not to be a duplicate.
    json behind = lesson;
    behind["id"] = "b";
    behind["prerequisites"] = many("a");
    using Count = std::function<size_t(const TutorialLibrary&)>;
    const Count lessons = [](const TutorialLibrary& l) { return l.All().size(); };
    // Checks for an empty library first, because indexing it would be undefined; no lesson counts
    // as no steps.
    const Count steps = [](const TutorialLibrary& l) { return l.All().empty() ? 0 : l.All()[0]->Steps().size(); };
    // A row gives the document, how to count what was kept, the expected count, and the warning
    // text that follows the file name.
    struct Case {
        const char* what;
        json doc;
        Count count;
        size_t kept;
        const char* warning;
    };
    // The limits are 256 for lessons and for a scene's list, and 64 for the lists inside a lesson.
    // Values of the wrong type keep nothing, and their warning quotes the value and names the type
    // found.
    const Case cases[] = {
        {"lessons", {{"sequences", manyLessons}}, lessons, 256, "sequences has 1000 entries, more than 256"},
        {"steps", with("steps", many(step)), steps, 64, "sequences[0].steps has 100000 entries, more than 64"},
        {"focus targets", with("steps", {{{"text", "x"}, {"focusTargets", many("Play")}}}),
         [](const TutorialLibrary& l) { return l.All()[0]->Steps()[0].focusTargets.size(); }, 64,
         "sequences[0].steps[0].focusTargets has 100000 entries"},
        {"visible targets", with("requireVisibleTargets", many("Play")),
         [](const TutorialLibrary& l) { return l.All()[0]->RequireVisibleTargets().size(); }, 64,
         "sequences[0].requireVisibleTargets has 100000 entries"},
        {"blocking targets", with("blockWhileVisibleTargets", many("Pause")),
         [](const TutorialLibrary& l) { return l.All()[0]->BlockWhileVisibleTargets().size(); }, 64,
         "sequences[0].blockWhileVisibleTargets has 100000 entries"},
        {"prerequisites", {{"sequences", {lesson, behind}}},
         [](const TutorialLibrary& l) { return l.Find("b")->Prerequisites().size(); }, 64,
         "sequences[1].prerequisites has 100000 entries"},
        {"a scene's lessons", {{"sequences", {lesson}}, {"scenes", {{"Game", many("a")}}}},
         [](const TutorialLibrary& l) { return l.ForScene("Game").size(); }, 256, "scenes.Game has 100000 entries"},
        {"lessons not a list", {{"sequences", "a"}}, lessons, 0, "sequences = \"a\" is a text, not a list"},
        {"steps an object", with("steps", step), steps, 0, "sequences[0].steps = {\"text\":"},
        {"targets a text", with("requireVisibleTargets", "Play"),
         [](const TutorialLibrary& l) { return l.All()[0]->RequireVisibleTargets().size(); }, 0,
         "sequences[0].requireVisibleTargets = \"Play\" is a text, not a list of texts"},
        {"scenes a list", {{"sequences", {lesson}}, {"scenes", {"a"}}},
         [](const TutorialLibrary& l) { return l.ForScene("Game").size(); }, 0,
         "scenes = [\"a\"] is an array, not an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh capture for each case, so the count of warnings starts from zero.
        LogCapture log;
        const TutorialLibrary lib = TutorialLibrary::Read(AssetReader("Tutorial Sequences", c.doc));
        EXPECT_EQ(c.count(lib), c.kept);
        // Exactly one: a list of 100000 cut to 64 must not log its 99936 surplus entries one by
        // one. Being an assertion, it also protects the read of entries()[0] below, and a failure
        // ends the test without the remaining cases.
        ASSERT_EQ(log.Count(LogLevel::Warning), 1);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, std::string("Tutorial Sequences.json: ") + c.warning))
            << log.entries()[0].message;
    }
}

// Loads the shipped asset and accepts no warning, so a mistyped id, a bad value or a list over its
// limit in it fails here.
TEST(TutorialLibraryTest, TheGameAssetReadsCleanly) {
    LogCapture log;
    const TutorialLibrary lib = TutorialLibrary::Read(AssetReader::Load(TutorialLibrary::ResourcePath));
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    // Lower bounds rather than exact counts, so lessons can be added without touching this test.
    EXPECT_GE(lib.ForScene("Game").size(), 4u);
    EXPECT_GE(lib.ForScene("MainMenu").size(), 3u);
    // The director never starts a lesson without steps, so one in the asset would be silently
    // lost.
    for (const auto& s : lib.All()) EXPECT_FALSE(s->steps.empty()) << s->id;
}

}  // namespace
}  // namespace rl::test
