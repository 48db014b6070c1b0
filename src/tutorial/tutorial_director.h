#pragma once
// Plays the lessons of a scene: watches its sequences, starts the first whose conditions
// have held for its start delay, shows its steps one by one through the overlay and
// records it in the profile so that it never plays again. Unscaled time throughout.
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "tutorial/tutorial_sequence.h"

namespace rl {

class Button;
class GameObject;
class RectTransform;
class TutorialOverlay;
class TutorialTarget;

class TutorialDirector final : public Component {
public:
    TutorialDirector();
    TutorialDirector(const TutorialDirector& o);

    std::vector<TutorialSequenceRef> sequences;
    // Makes the overlay on first use.
    TutorialOverlay* (*overlayTemplate)() = nullptr;
    float tapCooldown = 0.35f;
    float pollInterval = 0.15f;
    // While any of these ids has a visible target (the game's own pause panel) the step on
    // screen steps aside: the overlay hides and lets every press through, and comes back
    // when they are gone.
    std::vector<std::string> suspendWhileVisibleTargets;
    // Buttons with these ids stay pressable through every step.
    std::vector<std::string> passThroughTargets;

    bool IsRunning() const { return running; }
    // True while any director in the loaded scenes plays a sequence (screens that react
    // to a bare tap or Return leave those to the lesson).
    static bool AnyRunning();
    // The first director in the loaded scenes that plays a sequence, or null.
    static TutorialDirector* FirstRunning();
    // True while a playing sequence holds the game frozen (its pauseGame).
    static bool AnyFreezingGame();
    static bool CanStart(const TutorialSequence* sequence);

    const TutorialSequence* pendingSequence() const { return pending.get(); }
    const TutorialSequence* runningSequence() const { return current.get(); }
    int currentStepIndex() const { return stepIndex; }
    TutorialOverlay* GetOverlay() const;
    bool WaitsForButton() const { return !pressButtons.empty(); }
    // One of the buttons whose press answers the step on screen, or null when a tap does.
    Button* PressTarget() const;
    bool IsSuspended() const { return suspended; }

protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    Routine Play(TutorialSequenceRef sequence);
    void OpenStep(const TutorialStep& step);
    void GatherTargets(const TutorialStep& step, bool reveal);
    bool TargetsChanged(const TutorialStep& step);
    void CleanUpStep();
    void OnTapped();
    void OnPressed();
    bool SuspendWanted() const;
    void RestoreTimeScale();
    void Resubscribe(const TutorialStep& step);

    std::vector<TutorialTarget*> targetBuffer;
    std::vector<RectTransform*> focusBuffer;
    std::vector<Ref<GameObject>> revealed;
    std::vector<Button*> pressButtons;
    std::vector<Ref<Button>> pressRefs;
    std::vector<TutorialTarget*> shownTargets;
    Ref<TutorialOverlay> overlay;
    TutorialSequenceRef pending;
    TutorialSequenceRef current;
    float pendingElapsed = 0.0f;
    float nextPoll = 0.0f;
    float nextTargetCheck = 0.0f;
    bool running = false;
    bool stepDone = false;
    float stepShownAt = 0.0f;
    bool pausedGame = false;
    float previousTimeScale = 1.0f;
    int stepIndex = -1;
    bool tapSubscribed = false;
    bool suspended = false;
};

}  // namespace rl
