#pragma once
// The run controller of the game scene: starts the run, advances its time and distance,
// keeps the score and its labels and pop-ups, and completes the run in the profile.
// Every hit of the car ends in TryHandleCrash, which ignores it (the grace time after an
// advertisement revive), lets an ability absorb it, or ends the run: the world halts, the
// car breaks apart and, after a short delay, the revive offer or the game-over panel shows.
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/tween/tween.h"
#include "audio/sound_cue.h"
#include "profile/run_summary_data.h"
#include "texts/game_texts.h"

namespace rl {

class Animator;
class BasicMovement;
class Button;
class Car;
class CarAbilities;
class Collider;
class FeedbackPlayer;
class Image;
class PointPickupFeedback;
class RtlLabel;
class WorldGenerator;

class GameManager final : public Component {
public:
    Ref<RtlLabel> scoreLabel;
    Ref<RtlLabel> distanceLabel;
    Ref<RtlLabel> gameOverScoreLabel;
    Ref<RtlLabel> gameOverBestLabel;
    Ref<RtlLabel> coinLabel;
    Ref<RtlLabel> runSummaryLabel;
    Ref<Car> car;
    Ref<WorldGenerator> worldGenerator;
    Ref<RtlLabel> goodJobText;
    Ref<RtlLabel> closeCallPointText;
    Ref<RtlLabel> closeCallPointTextBig;
    Ref<FeedbackPlayer> pointFeedBack;
    Ref<PointPickupFeedback> pickupFeedback;  // optional: the gate celebration
    std::vector<std::string> goodJobMessageText = DefaultPraise();
    // How much of the drawn tilt the praise shows: a long praise tilted far swings its ends
    // across the middle of the screen, where the next hazards come from.
    float goodJobTiltScale = 1.0f;
    int score = 0;
    int displayedDistance = -1;
    float nextDistanceRefresh = 0.0f;
    bool gameOver = false;
    bool gameOverPanelShown = false;
    bool runFinished = false;

    // Crash, revive and game over.
    Ref<Animator> UIAnimator;        // trigger "Start": the leaving transition before a reload
    Ref<Animator> gameOverAnimator;  // on the game-over panel, whose object is inactive until it shows
    Ref<Image> ReviveMainPanel;      // the revive offer's card
    Ref<Image> ReviveBGPanel;        // the dimmed backdrop behind it
    float gameOverPanelDelay = 1.2f;
    float adReviveGraceTime = 2.0f;
    float adReviveClearRadius = 8.0f;
    std::string adReviveLoadingText = GameTexts::Get(TextId::ReviveWaiting);
    std::string adReviveNotReadyText = GameTexts::Get(TextId::ReviveNotReady);
    std::string adReviveSkippedText = GameTexts::Get(TextId::OfferSkipped);
    Ref<CarAbilities> abilities;
    bool adReviveUsed = false;
    bool adReviveShowing = false;
    float adReviveGraceTimer = 0.0f;
    std::string adReviveButtonText;
    float reviveBGAlpha = -1.0f;
    struct StoppedMover {
        Ref<BasicMovement> movement;
        float moveSpeed = 0.0f;
        float rotateSpeed = 0.0f;
    };
    std::vector<StoppedMover> stoppedMovers;
    static constexpr int kClearHitCapacity = 64;

    // The revive offer runs out: its countdown (game time, so a pause holds it) closes the
    // offer into the game-over panel. A failed advertisement gives the player the full time again.
    float reviveOfferSeconds = 5.0f;
    float reviveTimeLeft = 0.0f;
    Ref<RtlLabel> reviveCountdownLabel;  // whole seconds left
    Ref<Image> reviveCountdownRing;      // a radial fill of the time left
    // The car comes back in a clear lane: nothing in its lane for this far ahead (metres, at
    // the road's speed about the grace time and a second to react) nor just behind it.
    float adReviveLaneLength = 70.0f;
    float adReviveLaneHalfWidth = 1.7f;  // a little over half the lane spacing
    static constexpr int kLaneHitCapacity = 256;

    // The game-over panel's buttons: again, the menu, and doubling the run's coins with a
    // rewarded advertisement, offered once while one is ready and the run earned coins.
    Ref<Button> doubleCoinsButton;
    Ref<RtlLabel> doubleCoinsLabel;
    std::string doubleCoinsButtonText;  // its text, remembered before a result replaces it
    int runCoinsEarned = 0;
    bool coinsDoubled = false;
    bool doubleCoinsShowing = false;
    bool leaving = false;  // a scene change is under way: later presses change nothing

    bool IsGameOver() const { return gameOver; }

    void AwardGateScore(int points);
    void AwardNearMissScore(int points);
    void UpdateCoinLabel(int totalCoins, int runCoins);
    void FinishRun(bool updateLabels);
    void SetScore(const RunSummaryData& summary);

    // removableHazard: the object carrying the hit hazard's Obstacle, or null for the road.
    // True if the hit was survived; false if it ended the run or the run had already ended.
    bool TryHandleCrash(GameObject* removableHazard);
    // Ends the run of a car that is no longer on the road (below or far above it, or pushed
    // off its spot): no ability keeps such a run going. Checked every frame while driving.
    void CheckCarOnRoad();
    // The car's abilities, found on the car once; nullptr without them.
    CarAbilities* Abilities();
    // The abilities stop with the run and come back with a revive.
    void TellAbilitiesTheRun();
    float lostBelowRoad = -0.6f;  // pivot over the road, metres
    float lostAboveRoad = 4.0f;
    float lostOffSpot = 0.5f;     // along or across the road, metres
    bool CanOfferAdRevive() const;
    void GameOver();
    void ShowRevivePanel();
    void HideRevivePanel();
    void ShowGameOverPanel();
    void CloseRevivePanel();
    void WatchAdToRevive(Button* button);
    static void SetReviveButton(Button* button, RtlLabel* label, bool interactable, const std::string& text);
    void ReviveFromAd();
    static void ClearHazardsAround(const Vector3& center, float radius);
    // Neutralises every hazard in the lane of a car with this pose: from a few metres behind
    // it to `length` ahead, `halfWidth` to each side.
    static void ClearLaneAhead(const Vector3& position, const Quaternion& rotation, float halfWidth, float length);
    void PlayAgain();
    void BackToMenu();
    bool CanOfferDoubleCoins() const;
    void DoubleRunCoins();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

    static std::vector<std::string> DefaultPraise();

private:
    void ResetScore();
    void UpdateScore(int points);
    void UpdateDistanceLabel();
    void ShowFinalDistance();
    Routine TextPopUp(Ref<RtlLabel> text, float maxAlpha);
    RtlLabel* PopUpLabel(int index) const;  // 0 praise, 1 points, 2 big points
    Tween FadePopUp(RtlLabel* label, float alpha, float duration, bool hideWhenDone);
    Routine ShowEndPanelAfterDelay();
    Routine BlinkCar(float duration);
    Routine LoadScene(std::string scene);
    Routine RestoreReviveButtonText(Ref<RtlLabel> label);
    Routine RestoreDoubleCoinsButton();
    void RefreshDoubleCoinsButton();
    void UpdateReviveCountdown();
    void Leave(const std::string& scene, SoundCue cue);
    static Collider* laneHits[kLaneHitCapacity];
    int shownCountdownSecond = -1;
    void TrackFrameAllocations();
    static Collider* clearHits[kClearHitCapacity];
    // The card's designed scale, remembered the first time the offer opens (zero: not yet).
    Vector3 reviveCardScale{0.0f};
};

}  // namespace rl
