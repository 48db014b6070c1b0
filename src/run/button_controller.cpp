#include "run/button_controller.h"

#include "audio/button_sound.h"
#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_tweens.h"
#include "run/game_manager.h"
#include "run/resume_countdown.h"
#include "services/game_services.h"

namespace rl {

void ButtonController::Start() {
    if (Button* b = pauseButton.get()) {
        b->onClick.Subscribe([this] { Pause(); }, this);
        ButtonSound::Set(Services().audio(), b, SoundCue::Pause);
    }
    if (Button* b = resumeButton.get()) {
        b->onClick.Subscribe([this] { Resume(); }, this);
        ButtonSound::Set(Services().audio(), b, SoundCue::Resume);
    }
    if (Button* b = BackToMenuButton.get()) {
        b->onClick.Subscribe([this] { BackToMenu(); }, this);
        ButtonSound::Set(Services().audio(), b, SoundCue::Back);
    }
    if (Button* b = CloseRevivePanelButton.get()) {
        b->onClick.Subscribe([this] {
            if (GameManager* gm = manager.get()) gm->CloseRevivePanel();
        }, this);
        ButtonSound::Set(Services().audio(), b, SoundCue::None);
    }
    if (Button* b = AdReviveButton.get()) {
        b->onClick.Subscribe([this] {
            if (GameManager* gm = manager.get()) gm->WatchAdToRevive(AdReviveButton.get());
        }, this);
    }
    if (Image* panel = pausePanel.get()) pausePanelAlpha = panel->color().a;
}

bool ButtonController::CanPause() const {
    const GameManager* gm = manager.get();
    if (!gm) return true;
    if (gm->adReviveShowing || gm->gameOverPanelShown) return false;
    // Checked apart from the flags: after a revive gameOverPanelShown is already false while the
    // backdrop is still fading out.
    const Image* backdrop = gm->ReviveBGPanel.get();
    return !(backdrop && backdrop->gameObject()->activeSelf());
}

void ButtonController::Pause() {
    // A second press (the button and Escape in one frame, a double tap) changes nothing.
    if (paused || !CanPause()) return;
    paused = true;
    lastToggleFrame = Time::frameCount();
    timeScaleBeforePause = Time::timeScale();
    // Paused again during the count: the game goes back to the scale the count was to give.
    if (ResumeCountdown* count = resumeCountdown.get(); count && count->IsCounting()) {
        timeScaleBeforePause = count->targetTimeScale();
        count->Cancel();
    }
    Time::SetTimeScale(0.0f);
    if (Image* panel = pausePanel.get()) {
        panel->gameObject()->SetActive(true);
        Tweens::Kill(panel, false);
        UiTweens::Fade(panel, pausePanelAlpha, 0.2f).SetUpdate(true);
    }
}

void ButtonController::Resume() {
    if (!paused) return;
    paused = false;
    lastToggleFrame = Time::frameCount();
    // A lesson still on screen keeps the game frozen (it restores the scale when it ends);
    // otherwise back to the scale from before the pause, or 1 if a lesson that has ended
    // meanwhile had frozen it then.
    const float scale = timeScaleBeforePause > 0.0f ? timeScaleBeforePause : 1.0f;
    if (lessonHoldsGame && lessonHoldsGame()) Time::SetTimeScale(0.0f);
    else if (ResumeCountdown* count = resumeCountdown.get()) {
        count->heldFrozen = lessonHoldsGame;
        count->Begin(scale);
    }
    else Time::SetTimeScale(scale);
    if (Image* panel = pausePanel.get()) {
        panel->gameObject()->SetActive(false);
        Tweens::Kill(panel, false);
        Ref<Image> ref = panel;
        // Faded out behind the scenes, so the next pause fades in from nothing.
        UiTweens::Fade(panel, 0.0f, 0.2f).SetUpdate(true).OnComplete([ref] {
            if (Image* p = ref.get()) p->gameObject()->SetActive(false);
        });
    }
}

void ButtonController::BackToMenu() {
    paused = false;
    if (ResumeCountdown* count = resumeCountdown.get()) count->Cancel();
    Time::SetTimeScale(1.0f);
    SceneManager::LoadScene("MainMenu");
}

void ButtonController::Update() {
    if (!Input::GetKeyDown(KeyCode::Escape) || lastToggleFrame == Time::frameCount()) return;
    if (paused) Resume();
    else Pause();
}

// Only the way out pauses. On return the game stays paused until the player resumes it.
void ButtonController::OnApplicationPause(bool pausedByApp) {
    if (pausedByApp) Pause();
}

void ButtonController::OnDestroy() {
    for (const Ref<Button>* b : {&pauseButton, &resumeButton, &BackToMenuButton, &CloseRevivePanelButton, &AdReviveButton})
        if (Button* button = b->get()) button->onClick.Unsubscribe(this);
    // Leaving the scene while paused must not leave the next one frozen.
    if (paused) Time::SetTimeScale(1.0f);
    paused = false;
}

}  // namespace rl
