#include "run/game_manager.h"

#include "analytics/analytics_events.h"
#include "audio/audio_manager.h"
#include "car/car.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/sdk/feedback_player.h"
#include "platform/tween/tween.h"
#include "platform/ui/rtl_label.h"
#include "profile/car_selection_service.h"
#include "profile/coin_wallet.h"
#include "profile/player_profile.h"
#include "run/player_stats_formatter.h"
#include "world/world_generator.h"

namespace rl {

std::vector<std::string> GameManager::DefaultPraise() {
    return {"بببنازم",      "ایول داری",    "ناز شستت",  "راننده فقط خودت", "فوق العاده", "شاهکار",
            "یدونه ای",      "دسسسسس خوشش", "بابا مشتی", "دست مریزاد",     "تمیییییز",   "فرمون دست خودته",
            "دریفت قوی",     "اووفففف",      "زبونم قاصره", "مهارت خالص",     "لجندری",     "سلطان تویی",
            "کارت درسته",    "سرعت!!!",      "سلطان جاده!"};
}

GameManager* GameManager::Instance() {
    if (!instance_) instance_ = GameObject::FindFirstObjectByType<GameManager>();
    return instance_;
}

void GameManager::Awake() { instance_ = this; }

void GameManager::Start() {
    if (!worldGenerator) worldGenerator = GameObject::FindFirstObjectByType<WorldGenerator>();
    CarSelectionService::EnsureUsableSelection();
    CoinWallet::BeginRun();
    AnalyticsEvents::RaceStarted(PlayerProfile::Data().selectedCarId);
    CoinWallet::BalanceChanged().Subscribe([this](int total, int run) { UpdateCoinLabel(total, run); }, this);
    UpdateCoinLabel(CoinWallet::TotalCoins(), CoinWallet::RunCoins());
    ResetScore();
}

void GameManager::Update() {
    if (!gameOver) {
        float speed = worldGenerator ? worldGenerator->globalSpeed : 0.0f;
        PlayerProfile::AdvanceRun(Time::deltaTime(), speed);
        UpdateDistanceLabel();
    }
}

void GameManager::OnDestroy() {
    if (instance_ == this) instance_ = nullptr;
    CoinWallet::BalanceChanged().Unsubscribe(this);
    if (gameOver) FinishRun(false);
    else if (!runFinished && PlayerProfile::IsRunActive()) AnalyticsEvents::RaceQuit(PlayerProfile::CurrentRun().distance);
    CoinWallet::Save();
}

void GameManager::OnApplicationPause(bool paused) {
    if (paused) CoinWallet::Save();
}

void GameManager::AwardGateScore(int points) {
    PlayerProfile::RecordGate();
    UpdateScore(points);
    // The gate pickup effect plays here once gates exist.
}

void GameManager::AwardNearMissScore(int points) {
    PlayerProfile::RecordNearMiss(points);
    UpdateScore(points);
}

void GameManager::UpdateCoinLabel(int totalCoins, int runCoins) {
    if (RtlLabel* l = coinLabel.get())
        l->SetText(std::to_string(totalCoins) + "  (+" + std::to_string(runCoins) + ")");
}

void GameManager::ResetScore() {
    score = 0;
    if (RtlLabel* l = scoreLabel.get()) l->SetText("0");
}

void GameManager::UpdateDistanceLabel() {
    if (Time::time() < nextDistanceRefresh) return;
    nextDistanceRefresh = Time::time() + 0.1f;
    int d = static_cast<int>(std::floor(PlayerProfile::CurrentRun().distance));
    if (d == displayedDistance) return;
    displayedDistance = d;
    if (RtlLabel* l = distanceLabel.get()) l->SetText(PlayerStatsFormatter::FormatDistance(static_cast<float>(d)));
}

void GameManager::UpdateScore(int points) {
    score += points;
    PlayerProfile::RecordScore(points);
    if (RtlLabel* l = scoreLabel.get()) l->SetText(std::to_string(score));
    if (RtlLabel* l = goodJobText.get(); l && !goodJobMessageText.empty())
        l->SetText(goodJobMessageText[static_cast<size_t>(Random::Range(0, static_cast<int>(goodJobMessageText.size())))]);
    if (RtlLabel* l = closeCallPointText.get()) l->SetText("x" + std::to_string(points));
    if (RtlLabel* l = closeCallPointTextBig.get()) l->SetText("X" + std::to_string(points));
    if (RtlLabel* l = goodJobText.get())
        l->transform()->SetLocalRotation(Euler(0.0f, 0.0f, static_cast<float>(Random::Range(-25, 25))));
    if (FeedbackPlayer* f = pointFeedBack.get()) f->PlayFeedbacks();
    if (points != 0)
        AudioManager::Play(SoundCue::Points, 1.0f + 0.06f * static_cast<float>(Mathf::Clamp(points - 1, 0, 2)), 1.0f);
    StartCoroutine(TextPopUp(goodJobText, 1.0f));
    StartCoroutine(TextPopUp(closeCallPointText, 1.0f));
    StartCoroutine(TextPopUp(closeCallPointTextBig, 0.04f));
}

namespace {
// Fades a label's alpha; the tween belongs to the label, so killing the label's tweens stops it.
Tween FadeLabel(RtlLabel* label, float alpha, float duration) {
    Ref<RtlLabel> ref = label;
    return Tweens::To<float>(
        label, label->gameObject(), [ref] { return ref ? ref->alpha() : 0.0f; },
        [ref](float a) {
            if (RtlLabel* l = ref.get()) l->SetAlpha(a);
        },
        alpha, duration);
}
}  // namespace

Routine GameManager::TextPopUp(Ref<RtlLabel> text, float maxAlpha) {
    RtlLabel* label = text.get();
    if (!label) co_return;
    Tweens::Kill(label, false);
    Tweens::Kill(label->transform(), false);
    label->transform()->SetLocalScale(Vector3(0.0f));
    label->gameObject()->SetActive(true);
    FadeLabel(label, maxAlpha, 0.2f);
    float factor = Random::Range(1.0f, 1.5f);
    Tweens::Scale(label->transform(), Vector3(factor), 0.4f).SetEase(Ease::OutBack);
    co_await WaitForSeconds{0.55f};
    label = text.get();
    if (!label) co_return;
    Ref<GameObject> go = label->gameObject();
    FadeLabel(label, 0.0f, 0.4f).OnComplete([go] {
        if (GameObject* g = go.get()) g->SetActive(false);
    });
}

void GameManager::FinishRun(bool updateLabels) {
    if (runFinished) return;
    runFinished = true;
    const CarDefinition* selected = CarSelectionService::SelectedCar();
    CarDefinition selectedCopy = selected ? *selected : CarDefinition{};
    bool hadCar = selected != nullptr;
    CarSelectionService::ApplyCrashDamageToSelectedCar();
    RunSummaryData run = PlayerProfile::CompleteRun(score);
    std::string carId = hadCar ? selectedCopy.id : PlayerProfile::Data().selectedCarId;
    bool hasNitro = hadCar && selectedCopy.nitro;
    bool hasFly = hadCar && selectedCopy.fly;
    AnalyticsEvents::RaceEnded(run, carId, hasNitro, hasFly, PlayerProfile::Data().totalRuns);
    if (updateLabels) SetScore(run);
}

void GameManager::SetScore(const RunSummaryData& summary) {
    std::string text = PlayerStatsFormatter::BuildRunSummary(&summary);
    if (RtlLabel* l = runSummaryLabel.get()) {
        l->SetText(text);
        if (RtlLabel* s = gameOverScoreLabel.get())
            s->SetText("امتیاز: " + std::to_string(summary.score) + "\nپولک: +" + std::to_string(summary.coinsCollected) +
                       "\nمهره: +" + std::to_string(summary.nutsCollected));
    } else if (RtlLabel* s = gameOverScoreLabel.get()) {
        s->SetText(text);
    }
    if (RtlLabel* b = gameOverBestLabel.get())
        b->SetText("بالاترین امتیاز: " + std::to_string(PlayerProfile::Data().bestScore) + "\nبیشترین مسافت: " +
                   PlayerStatsFormatter::FormatDistance(PlayerProfile::Data().bestDistance));
}

}  // namespace rl
