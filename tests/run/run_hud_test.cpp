// The run's pause controls, its progress bar and the gate celebration, in the Game scene.
#include <gtest/gtest.h>

#include <cmath>

#include "car/camera_follow.h"
#include "engine_fixture.h"
#include "platform/core/app.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include "platform/render/particle_system.h"
#include "platform/tween/tween.h"
#include "platform/tween/tween_module.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rtl_label.h"
#include "platform/ui/ui_module.h"
#include "profile/player_profile.h"
#include "run/button_controller.h"
#include "run/distance_progress_bar.h"
#include "run/game_manager.h"
#include "run/point_pickup_feedback.h"
#include "run/resume_countdown.h"
#include "tutorial/tutorial_director.h"
#include "tutorial/tutorial_scene_setup.h"
#include "world/basic_movement.h"
#include "world/world_generator.h"
#include "fresh_services.h"
#include "services/game_services.h"

namespace rl::test {
namespace {

class RunHudTest : public EngineTest {
protected:
    void TearDown() override {
        Engine::RemoveModule(TweenModule::Instance());
        Engine::RemoveModule(&UiModule::Instance());
        Input::Reset();
        Time::SetTimeScale(1.0f);
        EngineTest::TearDown();
    }
    void Load(float bestDistance = 0.0f) {
        Engine::ResetForTests();
        Input::Reset();
        test::FreshInstall();
        Services().profile().Data().bestDistance = bestDistance;
        Screen::SetSize(540, 960);
        Random::InitState(1);
        Engine::RemoveModule(TweenModule::Instance());
        Engine::AddModule(TweenModule::Instance());
        Engine::RemoveModule(&UiModule::Instance());
        Engine::AddModule(&UiModule::Instance());  // taps reach the buttons
        ASSERT_TRUE(SceneManager::LoadScene("Game"));
        Step(2);
        gen = GameObject::FindFirstObjectByType<WorldGenerator>();
        ASSERT_NE(gen, nullptr);
        gen->obstacleSpawnCount = gen->maxObstacleSpawnCount = 0;
        gen->aiCarSpawnCount = gen->maxAICarSpawnCount = 0;
        gm = GameObject::FindFirstObjectByType<GameManager>();
        ASSERT_NE(gm, nullptr);
        buttons = GameObject::FindFirstObjectByType<ButtonController>();
        ASSERT_NE(buttons, nullptr);
        bar = GameObject::FindFirstObjectByType<DistanceProgressBar>();
        ASSERT_NE(bar, nullptr);
        pickup = GameObject::FindFirstObjectByType<PointPickupFeedback>();
        ASSERT_NE(pickup, nullptr);
    }
    // The 3-2-1 after a resume, on real time, and a frame for the game to take its scale back.
    void CountIn() {
        ASSERT_TRUE(buttons->resumeCountdown);
        for (int i = 0; i < 600 && buttons->resumeCountdown->IsCounting(); ++i) Step(1);
        ASSERT_FALSE(buttons->resumeCountdown->IsCounting());
    }
    WorldGenerator* gen = nullptr;
    GameManager* gm = nullptr;
    ButtonController* buttons = nullptr;
    DistanceProgressBar* bar = nullptr;
    PointPickupFeedback* pickup = nullptr;
};

Image* Overlay(const ButtonController* b) { return b->pausePanel.get(); }

TEST_F(RunHudTest, PauseFreezesTheRunAndResumeContinuesWhereItStopped) {
    Load();
    Step(30);
    BasicMovement* mover = GameObject::FindFirstObjectByType<BasicMovement>();
    ASSERT_NE(mover, nullptr);
    Transform* piece = gen->GetWorldPiece();
    // A tap on the button and Escape in the same frame: one pause.
    RectTransform* pauseRect = buttons->pauseButton->gameObject()->GetComponent<RectTransform>();
    Vector3 corners[4];
    pauseRect->GetWorldCorners(corners);
    const Vector2 centre((corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f);
    ASSERT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(pauseRect, centre));
    ScriptedInput script;
    const int down = Time::frameCount() + 1;
    script.Touch(down, down, centre);
    script.Key(KeyCode::Escape, down + 1, down + 1);  // the frame the tap lands
    Step(2);
    ASSERT_TRUE(buttons->IsPaused()) << "Escape in the frame of the press does not resume at once";
    buttons->Pause();  // and pressing again changes nothing
    const float distance = Services().profile().CurrentRun().distance;
    const Vector3 piecePos = piece->position();
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_TRUE(Overlay(buttons)->gameObject()->activeSelf());
    Step(60);
    EXPECT_FLOAT_EQ(Services().profile().CurrentRun().distance, distance);
    EXPECT_EQ(piece->position(), piecePos);
    EXPECT_NEAR(Overlay(buttons)->color().a, buttons->pausePanelAlpha, 1e-4f) << "faded in on real time";
    // Escape in a later frame resumes.
    script.Key(KeyCode::Escape, Time::frameCount() + 1, Time::frameCount() + 1);
    Step(2);
    EXPECT_FALSE(buttons->IsPaused());
    EXPECT_FALSE(Overlay(buttons)->gameObject()->activeSelf());
    // The 3-2-1 first: the road stays where it stopped while the digits count on real time.
    ASSERT_TRUE(buttons->resumeCountdown);
    EXPECT_TRUE(buttons->resumeCountdown->IsCounting());
    EXPECT_EQ(buttons->resumeCountdown->Digit(), 3);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    Step(60);
    EXPECT_EQ(buttons->resumeCountdown->Digit(), 2);
    EXPECT_FLOAT_EQ(Services().profile().CurrentRun().distance, distance);
    EXPECT_EQ(piece->position(), piecePos);
    CountIn();
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(buttons->resumeCountdown->label->gameObject()->activeInHierarchy());
    Step(1);
    EXPECT_GT(Services().profile().CurrentRun().distance, distance);
    EXPECT_NE(piece->position(), piecePos);
    // The overlay faded out behind the scenes: the next pause fades in from nothing.
    Step(30);
    EXPECT_NEAR(Overlay(buttons)->color().a, 0.0f, 1e-4f);
    buttons->Pause();
    EXPECT_NEAR(Overlay(buttons)->color().a, 0.0f, 1e-4f);
    // A tap on the resume button works with the time stopped.
    Step(20);
    // The card is centred; the button sits just under its middle (a 1080 x 1920 layout at half size).
    const Vector2 resumeAt(270.0f, 475.0f);
    const int tap = Time::frameCount() + 1;
    script.Touch(tap, tap, resumeAt);
    Step(3);
    EXPECT_FALSE(buttons->IsPaused());
    CountIn();
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

// Paused again during the count: the pause holds the game, and its resume counts afresh
// towards the scale the game had before the first pause.
TEST_F(RunHudTest, APauseDuringTheResumeCountHoldsTheGame) {
    Load();
    Step(10);
    Time::SetTimeScale(0.5f);  // a slowed game (an ability's slow motion)
    buttons->Pause();
    Step(5);
    buttons->Resume();
    Step(30);
    ASSERT_TRUE(buttons->resumeCountdown->IsCounting());
    buttons->Pause();
    EXPECT_TRUE(buttons->IsPaused());
    EXPECT_FALSE(buttons->resumeCountdown->IsCounting());
    Step(200);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    buttons->Resume();
    EXPECT_EQ(buttons->resumeCountdown->Digit(), 3);
    CountIn();
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
    // Leaving for the menu mid-count leaves nothing frozen.
    buttons->Pause();
    buttons->Resume();
    Step(10);
    buttons->BackToMenu();
    Step(2);
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(RunHudTest, PauseDuringTheCrashDelayHoldsThePanelBack) {
    Load();
    Step(10);
    ASSERT_FALSE(gm->TryHandleCrash(nullptr));
    Step(30);  // half a second of the 1.2 s delay
    buttons->Pause();
    ASSERT_TRUE(buttons->IsPaused());
    Step(200);
    EXPECT_FALSE(gm->gameOverPanelShown) << "the delay runs on game time";
    buttons->Resume();
    CountIn();
    Step(60);
    EXPECT_TRUE(gm->gameOverPanelShown);
    // With the game-over panel (or the revive offer) up, there is nothing to pause.
    buttons->Pause();
    EXPECT_FALSE(buttons->IsPaused());
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(RunHudTest, NoPauseOverTheReviveOfferOrWhileItsAdvertisementPlays) {
    Load();
    Step(10);
    ASSERT_FALSE(gm->TryHandleCrash(nullptr));
    // The offer as the run controller shows it after the delay.
    gm->ShowRevivePanel();
    gm->gameOverPanelShown = true;
    // (Escape there belongs to the panels: back to the menu from the game-over panel.)
    buttons->pauseButton->onClick.Invoke();
    EXPECT_FALSE(buttons->IsPaused()) << "the pause button under the offer";
    Engine::SetApplicationPaused(true);
    Step(1);
    Engine::SetApplicationPaused(false);
    EXPECT_FALSE(buttons->IsPaused()) << "to the background and back over the offer";
    gm->adReviveShowing = true;
    buttons->Pause();
    EXPECT_FALSE(buttons->IsPaused()) << "while the advertisement plays";
    EXPECT_EQ(Time::timeScale(), 1.0f);
    gm->adReviveShowing = false;
}

TEST_F(RunHudTest, TheAppGoingToTheBackgroundPausesAndBackToMenuUnfreezes) {
    Load();
    Step(10);
    Engine::SetApplicationPaused(true);
    Step(1);
    EXPECT_TRUE(buttons->IsPaused());
    Engine::SetApplicationPaused(false);
    Step(1);
    EXPECT_TRUE(buttons->IsPaused()) << "coming back, the player resumes";
    buttons->BackToMenuButton->onClick.Invoke();
    EXPECT_EQ(Time::timeScale(), 1.0f);
    Step(2);
    EXPECT_EQ(GameObject::FindFirstObjectByType<ButtonController>(), nullptr) << "the game scene has gone";
}

// A lesson freezes the game as the pause does; whichever lets go last, the game runs again
// once neither is on screen. Two orders that once left it frozen for good: a lesson that
// opens behind the pause (it took the pause's 0 for the scale to go back to), and a lesson
// answered in the frame the game pauses (the pause took the lesson's 0).
TEST_F(RunHudTest, ALessonAndThePauseNeverLeaveTheGameFrozen) {
    const Vector2 lessonTap(270.0f, 480.0f);  // the middle of the screen, clear of the speech panel
    ScriptedInput script;
    auto tap = [&](int extraFrames = 0) {
        const int f = Time::frameCount() + 1;
        script.Touch(f, f, lessonTap);
        Step(3 + extraFrames);
    };
    auto drives = [&] {
        const float before = Services().profile().CurrentRun().distance;
        Step(10);
        return Services().profile().CurrentRun().distance > before;
    };
    {
        SCOPED_TRACE("the lesson opens behind the pause");
        Load();
        TutorialDirector* lessons = TutorialSceneSetup::SetUpScene("Game");
        ASSERT_NE(lessons, nullptr);
        buttons->Pause();
        Step(120);  // its start delay passes behind the pause
        ASSERT_TRUE(lessons->IsRunning());
        EXPECT_TRUE(lessons->IsSuspended());
        buttons->Resume();
        Step(30);
        EXPECT_EQ(Time::timeScale(), 0.0f) << "the lesson on screen holds the game";
        tap(30);
        tap(30);
        ASSERT_FALSE(lessons->IsRunning());
        EXPECT_EQ(Time::timeScale(), 1.0f);
        EXPECT_TRUE(drives());
    }
    {
        SCOPED_TRACE("the lesson is answered in the frame the game pauses");
        Load();
        TutorialDirector* lessons = TutorialSceneSetup::SetUpScene("Game");
        ASSERT_NE(lessons, nullptr);
        Step(90);
        ASSERT_TRUE(lessons->IsRunning());
        ASSERT_EQ(Time::timeScale(), 0.0f);
        tap(30);
        ASSERT_EQ(lessons->currentStepIndex(), 1);
        const int f = Time::frameCount() + 1;
        script.Touch(f, f, lessonTap);
        script.Key(KeyCode::Escape, f + 1, f + 1);  // the frame the tap lands
        Step(3);
        ASSERT_FALSE(lessons->IsRunning());
        ASSERT_TRUE(buttons->IsPaused());
        EXPECT_EQ(Time::timeScale(), 0.0f) << "the pause holds the game";
        EXPECT_FALSE(drives());
        buttons->Resume();
        CountIn();
        EXPECT_EQ(Time::timeScale(), 1.0f);
        EXPECT_TRUE(drives());
    }
}

TEST_F(RunHudTest, ProgressBarWithoutABestDistance) {
    Load(0.0f);
    EXPECT_FALSE(bar->bestMarker->gameObject()->activeSelf());
    const float width = bar->track->rect().width;
    ASSERT_GT(width, 100.0f);
    struct Case { float distance; float share; };
    for (Case c : {Case{0.0f, 0.0f}, {250.0f, 0.5f}, {475.0f, 0.95f}, {1000.0f, 0.95f}}) {
        bar->Refresh(c.distance);
        EXPECT_NEAR(bar->carIcon->anchoredPosition().x, std::round(width * c.share), 0.51f) << c.distance;
    }
}

TEST_F(RunHudTest, ProgressBarPassingTheBestPulsesOnce) {
    Load(800.0f);
    RectTransform* marker = bar->bestMarker.get();
    EXPECT_TRUE(marker->gameObject()->activeSelf());
    const float width = bar->track->rect().width;
    bar->Refresh(400.0f);
    EXPECT_NEAR(bar->carIcon->anchoredPosition().x, std::round(width * 0.4f), 0.51f) << "a 1,000 m bar";
    EXPECT_NEAR(marker->anchoredPosition().x, std::round(width * 0.8f), 0.51f);
    EXPECT_FALSE(Tweens::IsTweening(marker->transform()));
    // Less than a pixel further: nothing is written.
    const int pixel = bar->lastCarPixel;
    bar->carIcon->SetAnchoredPosition({-7.0f, bar->carIcon->anchoredPosition().y});
    bar->Refresh(400.0f + 100.0f / width);
    EXPECT_EQ(bar->lastCarPixel, pixel);
    EXPECT_EQ(bar->carIcon->anchoredPosition().x, -7.0f);
    bar->Refresh(800.5f);
    EXPECT_TRUE(bar->passedBest);
    EXPECT_TRUE(Tweens::IsTweening(marker->transform()));
    EXPECT_TRUE(Tweens::IsTweening(bar->carIcon->transform()));
    Step(40);  // the pulse is over
    EXPECT_FALSE(Tweens::IsTweening(marker->transform()));
    bar->Refresh(900.0f);
    EXPECT_FALSE(Tweens::IsTweening(marker->transform())) << "once per run";
    // Past the end of the bar the icon stays at 95 % and the marker slides back.
    bar->Refresh(1900.0f);
    EXPECT_NEAR(bar->carIcon->anchoredPosition().x, std::round(width * 0.95f), 0.51f);
    EXPECT_NEAR(marker->anchoredPosition().x, std::round(width * 800.0f / 2000.0f), 0.51f);
}

TEST_F(RunHudTest, AGateThrowsSparksAFlashAndSpeedLinesThatTrailTheRoad) {
    Load();
    CameraFollow* cam = pickup->cameraFollow.get();
    ASSERT_NE(cam, nullptr);
    gm->AwardGateScore(10);
    EXPECT_EQ(pickup->sparks->particleCount(), 32);
    EXPECT_EQ(pickup->flash->particleCount(), 1);
    EXPECT_FLOAT_EQ(cam->FovKick(), 9.0f);
    EXPECT_NEAR(cam->ShakeStrength(), 0.5f, 1e-4f);
    // Every particle carries the drift of the road: 45 % of its speed for the sparks, 30 % for the flash.
    const float speed = gen->globalSpeed;
    float meanZ = 0.0f;
    for (const Particle& p : pickup->sparks->particles()) meanZ += p.velocity.z;
    meanZ /= 32.0f;
    EXPECT_NEAR(meanZ, -0.45f * speed, 1.0f);
    EXPECT_NEAR(pickup->flash->particles()[0].velocity.z, -0.3f * speed, 1e-3f);
    int flying = 0;
    for (const auto& l : pickup->lines) flying += l->gameObject()->activeSelf();
    EXPECT_EQ(flying, 18);
    // A second gate soon after: the lines start over and a second burst joins the first.
    Step(10);
    const Vector2 mid = pickup->lines[0]->rectTransform()->anchoredPosition();
    gm->AwardGateScore(10);
    EXPECT_EQ(pickup->sparks->particleCount(), 64);
    const Vector2 restart = pickup->lines[0]->rectTransform()->anchoredPosition();
    EXPECT_LT(glm::length(restart), glm::length(mid));
    EXPECT_FLOAT_EQ(pickup->lines[0]->color().a, 0.0f);
    Step(60);
    flying = 0;
    for (const auto& l : pickup->lines) flying += l->gameObject()->activeSelf();
    EXPECT_EQ(flying, 0) << "each line goes when its flight ends";
}

TEST_F(RunHudTest, GateEffectsTurnedOff) {
    Load();
    // No lines and no shake: the burst and the punch still play.
    pickup->lines.clear();
    pickup->shakeStrength = 0.0f;
    CameraFollow* cam = pickup->cameraFollow.get();
    const float shake = cam->ShakeStrength();
    pickup->PlayGate();
    EXPECT_EQ(pickup->sparks->particleCount(), 32);
    EXPECT_FLOAT_EQ(cam->FovKick(), 9.0f);
    EXPECT_EQ(cam->ShakeStrength(), shake);

    // Without a particle material: one warning, and the systems are built all the same.
    LogCapture log;
    GameObject* go = GameObject::Create("Feedback");
    auto* f = go->AddComponent<PointPickupFeedback>();
    f->speedLineCount = 0;
    Step(2);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "PointPickupFeedback: particle material is missing."));
    EXPECT_TRUE(f->sparks);
    EXPECT_TRUE(f->flash);
    EXPECT_TRUE(f->lines.empty());
}

TEST_F(RunHudTest, SpeedLineTexture) {
    // Soft across, brightest towards the head at 85 %, a quick fade at the tip.
    struct Case { int row, column; int alpha; };
    for (Case c : {Case{0, 108, 10}, {3, 108, 242}, {4, 108, 242}, {3, 0, 0}, {3, 127, 6}, {3, 64, 105}}) {
        const int a = PointPickupFeedback::LineTextureAlpha(c.row, c.column);
        EXPECT_NEAR(a, c.alpha, 2) << c.row << ", " << c.column;
    }
}

}  // namespace
}  // namespace rl::test
