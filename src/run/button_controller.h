#pragma once
// The run's buttons: pause, resume and back to the menu, and the revive offer's close and
// watch buttons. Pausing freezes the game with a time scale of 0 under a fading overlay;
// Escape pauses and resumes on a desktop, and the game pauses itself when the app goes to
// the background.
#include <functional>

#include "platform/core/object.h"

namespace rl {

class Button;
class GameManager;
class Image;
class ResumeCountdown;

class ButtonController final : public Component {
public:
    Ref<Button> pauseButton;
    Ref<Button> resumeButton;
    Ref<Button> BackToMenuButton;
    Ref<Button> CloseRevivePanelButton;
    Ref<Button> AdReviveButton;  // optional
    Ref<Image> pausePanel;
    float pausePanelAlpha = 1.0f;  // read from the overlay before the first frame
    Ref<GameManager> manager;  // the run's controller, handed over by the scene
    Ref<ResumeCountdown> resumeCountdown;  // optional: a 3-2-1 before the game runs again
    // Whether a lesson on screen holds the game frozen; the scene's lessons hand it over.
    // Empty: no lesson ever does.
    std::function<bool()> lessonHoldsGame;

    void Pause();
    void Resume();
    void BackToMenu();

    bool IsPaused() const { return paused; }
    // Pausing makes no sense once the revive offer or the game-over panel is up: the world
    // has stopped already and the overlay would hide the choice.
    bool CanPause() const;

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool pausedByApp) override;

private:
    bool paused = false;
    float timeScaleBeforePause = 1.0f;
    int lastToggleFrame = -1;
};

}  // namespace rl
