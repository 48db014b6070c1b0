#pragma once
// The run controller of the game scene: starts the run, advances its time and distance,
// keeps the score and its labels and pop-ups, and completes the run in the profile.
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "profile/run_summary_data.h"

namespace rl {

class Car;
class FeedbackPlayer;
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
    std::vector<std::string> goodJobMessageText = DefaultPraise();
    int score = 0;
    int displayedDistance = -1;
    float nextDistanceRefresh = 0.0f;
    bool gameOver = false;
    bool gameOverPanelShown = false;
    bool runFinished = false;

    static GameManager* Instance();
    bool IsGameOver() const { return gameOver; }

    void AwardGateScore(int points);
    void AwardNearMissScore(int points);
    void UpdateCoinLabel(int totalCoins, int runCoins);
    void FinishRun(bool updateLabels);
    void SetScore(const RunSummaryData& summary);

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
    Routine TextPopUp(Ref<RtlLabel> text, float maxAlpha);
    static inline GameManager* instance_ = nullptr;
};

}  // namespace rl
