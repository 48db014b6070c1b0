/*
 * Runs one drive from its start to the end screen. Update advances the distance in the profile and
 * looks for a car that has left the road, while the car's signals bring points and crashes.
 * GameOver stops the moving objects, and after a delay either the revive offer or the game-over
 * panel appears. The offer leads back into the drive through ReviveFromAd or on to
 * ShowGameOverPanel. gameOver says the driving has stopped, runFinished that the run is recorded;
 * between the two a revive is still possible. Leaving from the panel and doubling the coins both
 * need runFinished.
 */
#include "run/game_manager.h"
#include "run/point_pickup_feedback.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "abilities/car_abilities.h"
#include "abilities/neutralized_hazard.h"
#include "ads/rewarded_ad_manager.h"
#include "analytics/analytics_events.h"
#include "audio/audio_manager.h"
#include "audio/gameplay_audio.h"
#include "car/car.h"
#include "platform/core/alloc_counter.h"
#include "platform/core/app.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/sdk/feedback_player.h"
#include "platform/tween/animator.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rtl_label.h"
#include "platform/ui/ui_tweens.h"
#include "profile/car_selection_service.h"
#include "profile/coin_wallet.h"
#include "profile/player_profile.h"
#include "run/player_stats_formatter.h"
#include "services/game_services.h"
#include "world/ai_car.h"
#include "world/basic_movement.h"
#include "world/world_generator.h"
#include "services/game_services.h"
#include "ads/advertising.h"

namespace rl {

// Query buffers shared by the class: ClearHazardsAround and ClearLaneAhead pass them to the
// physics with their capacity and null each slot they have used, so no collider pointer is left
// behind for the next scene.
Collider* GameManager::clearHits[GameManager::kClearHitCapacity] = {};
Collider* GameManager::laneHits[GameManager::kLaneHitCapacity] = {};

namespace {
// What --stats tells about the last run of the process: how it ended, its completed record,
// and the heap allocations per frame while driving and once the game-over panel has settled.
struct RunReport {
    // Driving and Settled are the steady stretches and Warmup the start; Crash collects the
    // transitions, a revive or a panel change as well as the crash. PhaseCount sizes the arrays
    // below, so it must stay last.
    enum Phase { Warmup, Driving, Crash, Settled, PhaseCount };
    bool crashed = false;
    long crashFrame = -1;
    char cause[96] = "";
    // What covers the run now: the revive offer and the game-over panel are told apart.
    enum class EndScreen { None, ReviveOffer, GameOver } endScreen = EndScreen::None;
    bool finished = false;
    int completedRuns = 0;
    RunSummaryData summary;
    // The allocation count at the last Update; it means something only once counting is true,
    // since the first Update has nothing to subtract from.
    uint64_t lastCount = 0;
    bool counting = false;
    Phase phase = Warmup;
    int lastState = 0;
    int warmupFrames = 0;
    float settleLeft = 0.0f;
    uint64_t allocs[PhaseCount] = {};
    uint64_t worst[PhaseCount] = {};
    long frames[PhaseCount] = {};
};
RunReport g_report;

const char* EndScreenText(const RunReport& r) {
    switch (r.endScreen) {
        case RunReport::EndScreen::ReviveOffer: {
            // The report is written at the end, from the run controller still in the scene.
            const GameManager* gm = GameObject::FindFirstObjectByType<GameManager>(true);
            return gm && gm->adReviveShowing ? "revive offer shown, its advertisement playing" : "revive offer shown";
        }
        case RunReport::EndScreen::GameOver: return "game-over panel shown";
        case RunReport::EndScreen::None: break;
    }
    return "game-over panel not shown";
}

std::string ReportLine() {
    const RunReport& r = g_report;
    char buf[600];
    auto mean = [&](int p) { return r.frames[p] ? static_cast<double>(r.allocs[p]) / static_cast<double>(r.frames[p]) : 0.0; };
    std::snprintf(buf, sizeof buf,
                  "run: %s%s (frame %ld), %s; heap allocations per frame while driving: mean %.2f max %llu over %ld "
                  "frames; after the crash settled: mean %.2f max %llu over %ld frames (%llu in the %ld crash frames)",
                  r.crashed ? "crashed " : "no crash", r.crashed ? r.cause : "", r.crashFrame, EndScreenText(r), mean(RunReport::Driving),
                  static_cast<unsigned long long>(r.worst[RunReport::Driving]), r.frames[RunReport::Driving],
                  mean(RunReport::Settled), static_cast<unsigned long long>(r.worst[RunReport::Settled]),
                  r.frames[RunReport::Settled], static_cast<unsigned long long>(r.allocs[RunReport::Crash]),
                  r.frames[RunReport::Crash]);
    std::string line = buf;
    if (r.finished) {
        const RunSummaryData& s = r.summary;
        std::snprintf(buf, sizeof buf,
                      "\nrun record: %d completed, the last: score %d, %.1f m in %.2f s, gates %d, near misses %d (%d points), "
                      "coins %d, nuts %d%s",
                      r.completedRuns, s.score, s.distance, s.durationSeconds, s.gatesPassed, s.nearMisses, s.nearMissScore,
                      s.coinsCollected, s.nutsCollected,
                      (s.newBestScore || s.newLongestRun || s.newBestDistance) ? ", a new record" : "");
        line += buf;
        line += "\nrun summary:\n" + PlayerStatsFormatter::BuildRunSummary(&s);
    } else {
        const RunSummaryData& s = Services().profile().CurrentRun();
        std::snprintf(buf, sizeof buf,
                      "\nrun record: not completed; so far score %d, %.1f m, gates %d, near misses %d (%d points)",
                      s.score, s.distance, s.gatesPassed, s.nearMisses, s.nearMissScore);
        line += buf;
    }
    return line;
}

void AddRunReport() {
    // Awake comes here for each new controller, but the static initializer runs once in the
    // process, so there is a single reporter.
    static const bool added = [] {
        Application::AddStatsReporter([] { return ReportLine(); });
        return true;
    }();
    (void)added;
}
}  // namespace

std::vector<std::string> GameManager::DefaultPraise() {
    const auto praise = GameTexts::Praise();
    return {praise.begin(), praise.end()};
}

void GameManager::Awake() {
    AddRunReport();
    // A restart starts a fresh tally; the last completed record stays until a new one.
    const bool finished = g_report.finished;
    const RunSummaryData summary = g_report.summary;
    const int completed = g_report.completedRuns;
    // This also clears counting, so the next Update only takes a new baseline and the allocations
    // of loading the scene are charged to no frame.
    g_report = RunReport{};
    g_report.finished = finished;
    g_report.summary = summary;
    g_report.completedRuns = completed;
}

void GameManager::Start() {
    if (!worldGenerator) worldGenerator = GameObject::FindFirstObjectByType<WorldGenerator>();
    Services().carSelection().EnsureUsableSelection();
    Services().coins().BeginRun();
    Services().analytics().RaceStarted(Services().profile().Data().selectedCarId);
    Services().coins().BalanceChanged().Subscribe([this](int total, int run) { UpdateCoinLabel(total, run); }, this);
    // Empty on purpose in tests of the run alone: no car, no near misses, hits or gates.
    if (Car* c = car.get()) {
        c->NearMissScored.Subscribe([this](int points) { AwardNearMissScore(points); }, this);
        c->HazardHit.Subscribe([this](GameObject* hazard) { TryHandleCrash(hazard); }, this);
        c->GatePassed.Subscribe([this](int points) { AwardGateScore(points); }, this);
        c->inPlay = !gameOver;
    }
    TellAbilitiesTheRun();
    UpdateCoinLabel(Services().coins().TotalCoins(), Services().coins().RunCoins());
    ResetScore();
}

void GameManager::Update() {
    TrackFrameAllocations();
    if (adReviveGraceTimer > 0.0f) adReviveGraceTimer -= Time::deltaTime();
    if (!gameOver) {
        float speed = worldGenerator ? worldGenerator->globalSpeed : 0.0f;
        // The distance is built up from the generator's speed frame by frame; with no generator
        // the run advances at speed 0. This goes ahead of the road check, so a car lost in this
        // frame ends with this frame's distance counted.
        Services().profile().AdvanceRun(Time::deltaTime(), speed);
        CheckCarOnRoad();
        UpdateDistanceLabel();
    }
    UpdateReviveCountdown();
    // Return stands for the panel's "again" button; a tap anywhere else starts nothing, so a
    // finger still on the screen from the crash cannot throw the player into the next run.
    if (gameOverPanelShown && Input::GetKeyDown(KeyCode::Return)) {
        // gameOverPanelShown is set for the revive offer too, so the backdrop tells the two apart:
        // while it is up, or still fading out, Return does nothing.
        const Image* backdrop = ReviveBGPanel.get();
        if (!backdrop || !backdrop->gameObject()->activeInHierarchy()) PlayAgain();
    }
}

// Runs from Update, and once from ShowRevivePanel to set the first figure. It acts only while the
// offer is open: after the crash, before the run is recorded, with time left and the backdrop
// active.
void GameManager::UpdateReviveCountdown() {
    const Image* backdrop = ReviveBGPanel.get();
    if (!gameOver || runFinished || reviveTimeLeft <= 0.0f || !backdrop || !backdrop->gameObject()->activeSelf())
        return;
    // The clock waits while the advertisement plays.
    if (!adReviveShowing) reviveTimeLeft -= Time::deltaTime();
    // Rounded up, so 4.2 s left reads 5 and 0 appears only when the time is out. The label is
    // written when the figure changes, not every frame.
    const int second = static_cast<int>(std::ceil(std::max(reviveTimeLeft, 0.0f)));
    if (second != shownCountdownSecond) {
        shownCountdownSecond = second;
        if (RtlLabel* l = reviveCountdownLabel.get()) {
            char text[8];
            std::snprintf(text, sizeof text, "%d", second);
            l->SetText(text);
        }
    }
    if (Image* ring = reviveCountdownRing.get())
        ring->SetFillAmount(reviveOfferSeconds > 0.0f ? std::max(reviveTimeLeft, 0.0f) / reviveOfferSeconds : 0.0f);
    if (reviveTimeLeft <= 0.0f && !adReviveShowing) {
        reviveTimeLeft = 0.0f;
        CloseRevivePanel();
    }
}

void GameManager::TrackFrameAllocations() {
    // Each Update closes the previous frame: its allocations go to the phase it was in.
    RunReport& r = g_report;
    const uint64_t now = AllocCounter::Count();
    // A crash, a panel coming or going, a revive: that frame and the second after it (three
    // after the crash) are a transition, not steady state.
    const Image* backdrop = ReviveBGPanel.get();
    const Animator* panel = gameOverAnimator.get();
    // One bit for each thing that changes the screen, so a single comparison finds any change. Bit
    // 1 is the crash; a crash that allows no revive offer also records the run in the same call,
    // taking the state from 0 to 3 at once.
    const int state = (gameOver ? 1 : 0) | (runFinished ? 2 : 0) | (gameOverPanelShown ? 4 : 0) |
                      (backdrop && backdrop->gameObject()->activeSelf() ? 8 : 0) |
                      (panel && panel->gameObject()->activeSelf() ? 16 : 0) | (adReviveShowing ? 32 : 0);
    // An advertisement on screen is the advertisement's frames, not the game's.
    if (state != r.lastState || adReviveShowing) {
        // The wreck tumbles for a few seconds after the crash itself, meeting the road anew.
        const bool crashed = (state & 1) && !(r.lastState & 1);
        r.lastState = state;
        if (r.phase != RunReport::Warmup) r.phase = RunReport::Crash;
        // The longer wait wins: a panel that appears with 2 s of the crash's three left does not
        // shorten them to 1. While an advertisement shows, each frame tops the wait up to at least
        // 1 s.
        r.settleLeft = std::max(r.settleLeft, crashed ? 3.0f : 1.0f);
    }
    // The phase has been switched above by now, so the frame in which the state changed already
    // counts as Crash. worst keeps the largest single frame, allocs the sum for the mean.
    if (r.counting) {
        const uint64_t used = now - r.lastCount;
        r.allocs[r.phase] += used;
        r.worst[r.phase] = std::max(r.worst[r.phase], used);
        ++r.frames[r.phase];
    }
    r.counting = true;
    r.lastCount = now;
    // Start-up work (the first second) is not steady state either.
    if (r.phase == RunReport::Warmup && ++r.warmupFrames > 60) r.phase = gameOver ? RunReport::Settled : RunReport::Driving;
    if (r.phase == RunReport::Crash && (r.settleLeft -= Time::unscaledDeltaTime()) <= 0.0f)
        r.phase = gameOver ? RunReport::Settled : RunReport::Driving;
}

void GameManager::OnDestroy() {
    Services().coins().BalanceChanged().Unsubscribe(this);
    if (Car* c = car.get()) {
        c->NearMissScored.Unsubscribe(this);
        c->HazardHit.Unsubscribe(this);
        c->GatePassed.Unsubscribe(this);
        c->inPlay = false;
    }
    if (CarAbilities* a = abilities.get()) a->inRun = false;
    // Leaving with the revive offer unanswered still records the run, without touching the labels;
    // FinishRun does nothing if it was recorded before. A run left while driving is reported as
    // quit and not completed.
    if (gameOver) FinishRun(false);
    else if (!runFinished && Services().profile().IsRunActive()) Services().analytics().RaceQuit(Services().profile().CurrentRun().distance);
    Services().coins().Save();
}

void GameManager::OnApplicationPause(bool paused) {
    if (paused) Services().coins().Save();
}

void GameManager::AwardGateScore(int points) {
    Services().profile().RecordGate();
    UpdateScore(points);
    if (PointPickupFeedback* f = pickupFeedback.get()) f->PlayGate();
}

void GameManager::AwardNearMissScore(int points) {
    Services().profile().RecordNearMiss(points);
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
    int d = static_cast<int>(std::floor(Services().profile().CurrentRun().distance));
    if (d == displayedDistance) return;
    displayedDistance = d;
    if (RtlLabel* l = distanceLabel.get()) l->SetText(PlayerStatsFormatter::FormatDistance(static_cast<float>(d)));
}

// The run's distance stands still from the crash on: the label shows its final figure, as
// the summary writes it, instead of the last throttled refresh (up to a tenth of a second,
// three metres, behind).
void GameManager::ShowFinalDistance() {
    const float distance = Services().profile().CurrentRun().distance;
    const double whole = std::isfinite(distance) ? Mathf::RoundHalfEven(distance) : 0.0;
    displayedDistance = static_cast<int>(std::clamp(whole, 0.0, 2147483647.0));
    if (RtlLabel* l = distanceLabel.get()) l->SetText(PlayerStatsFormatter::FormatDistance(distance));
}

// Gates and near misses both end here. score is this controller's own sum, which CompleteRun gets
// at the end; the profile is told of each award as well, so its current run keeps up.
void GameManager::UpdateScore(int points) {
    score += points;
    Services().profile().RecordScore(points);
    if (RtlLabel* l = scoreLabel.get()) l->SetText(std::to_string(score));
    if (RtlLabel* l = goodJobText.get(); l && !goodJobMessageText.empty())
        l->SetText(goodJobMessageText[static_cast<size_t>(Random::Range(0, static_cast<int>(goodJobMessageText.size())))]);
    if (RtlLabel* l = closeCallPointText.get()) l->SetText("x" + std::to_string(points));
    if (RtlLabel* l = closeCallPointTextBig.get()) l->SetText("X" + std::to_string(points));
    if (RtlLabel* l = goodJobText.get())
        l->transform()->SetLocalRotation(
            Euler(0.0f, 0.0f, static_cast<float>(Random::Range(-25, 25)) * goodJobTiltScale));
    if (FeedbackPlayer* f = pointFeedBack.get()) f->PlayFeedbacks();
    // One point plays at 1.00, two at 1.06 and three or more at 1.12; an award of 0 points is
    // silent.
    if (points != 0)
        Services().audio().Play(SoundCue::Points, 1.0f + 0.06f * static_cast<float>(Mathf::Clamp(points - 1, 0, 2)), 1.0f);
    StartCoroutine(TextPopUp(goodJobText, 1.0f));
    StartCoroutine(TextPopUp(closeCallPointText, 1.0f));
    StartCoroutine(TextPopUp(closeCallPointTextBig, 0.04f));
}

RtlLabel* GameManager::PopUpLabel(int index) const {
    switch (index) {
        case 0: return goodJobText.get();
        case 1: return closeCallPointText.get();
        case 2: return closeCallPointTextBig.get();
        default: return nullptr;
    }
}

// Fades a pop-up label's alpha; targeted at the label, so killing the label's tweens stops it.
// The tween reaches the label through this controller (a pointer and an index, no handle to
// copy onto the heap) and is linked to the controller's object, so it never outlives it.
Tween GameManager::FadePopUp(RtlLabel* label, float alpha, float duration, bool hideWhenDone) {
    int index = -1;
    for (int i = 0; i < 3; ++i)
        if (PopUpLabel(i) == label) index = i;
    // A label outside the three has no number, so the callbacks hold a handle to it and the tween
    // is linked to the label's own object. The handle is tested at each use, since the label may
    // go first.
    if (index < 0) {
        Ref<RtlLabel> ref = label;
        Tween t = Tweens::To<float>(
            label, label->gameObject(), [ref] { return ref ? ref->alpha() : 0.0f; },
            [ref](float a) {
                if (RtlLabel* l = ref.get()) l->SetAlpha(a);
            },
            alpha, duration);
        if (hideWhenDone)
            t.OnComplete([ref] {
                if (RtlLabel* l = ref.get()) l->gameObject()->SetActive(false);
            });
        return t;
    }
    GameManager* self = this;
    Tween t = Tweens::To<float>(
        label, gameObject(),
        [self, index] {
            const RtlLabel* l = self->PopUpLabel(index);
            return l ? l->alpha() : 0.0f;
        },
        [self, index](float a) {
            if (RtlLabel* l = self->PopUpLabel(index)) l->SetAlpha(a);
        },
        alpha, duration);
    if (hideWhenDone)
        t.OnComplete([self, index] {
            if (RtlLabel* l = self->PopUpLabel(index)) l->gameObject()->SetActive(false);
        });
    return t;
}

// Pops a label up: it fades in over 0.2 s while its scale grows for 0.4 s, stands until 0.55 s and
// fades out by about 0.95 s. The handle is taken by value because the coroutine outlives the call.
Routine GameManager::TextPopUp(Ref<RtlLabel> text, float maxAlpha) {
    RtlLabel* label = text.get();
    if (!label) co_return;
    // The alpha tween is targeted at the label and the scale tween at its transform, so both are
    // killed; a leftover fade-out would otherwise hide the label in the middle of the new pop-up.
    Tweens::Kill(label, false);
    Tweens::Kill(label->transform(), false);
    label->transform()->SetLocalScale(Vector3(0.0f));
    label->gameObject()->SetActive(true);
    FadePopUp(label, maxAlpha, 0.2f, false);
    float factor = Random::Range(1.0f, 1.5f);
    Tweens::Scale(label->transform(), Vector3(factor), 0.4f).SetEase(Ease::OutBack);
    co_await WaitForSeconds{0.55f};
    label = text.get();
    if (!label) co_return;
    FadePopUp(label, 0.0f, 0.4f, true);
}

void GameManager::FinishRun(bool updateLabels) {
    // Recording happens once per run: a second pass would apply the crash damage and complete the
    // run again. The callers rely on this and call without asking first.
    if (runFinished) return;
    runFinished = true;
    const CarDefinition* selected = Services().carSelection().SelectedCar();
    // Copied before the crash damage is applied, so the analytics describe the car as it was
    // driven, whatever the damage changes in the selection.
    CarDefinition selectedCopy = selected ? *selected : CarDefinition{};
    bool hadCar = selected != nullptr;
    Services().carSelection().ApplyCrashDamageToSelectedCar();
    RunSummaryData run = Services().profile().CompleteRun(score);
    std::string carId = hadCar ? selectedCopy.id : Services().profile().Data().selectedCarId;
    bool hasNitro = hadCar && selectedCopy.nitro;
    bool hasFly = hadCar && selectedCopy.fly;
    Services().analytics().RaceEnded(run, carId, hasNitro, hasFly, Services().profile().Data().totalRuns);
    runCoinsEarned = run.coinsCollected;
    g_report.finished = true;
    g_report.summary = run;
    ++g_report.completedRuns;
    if (updateLabels) SetScore(run);
}

// ---- crash, revive and game over ----

bool GameManager::TryHandleCrash(GameObject* removableHazard) {
    // True means the run goes on because something took the hit, false that it is over, whether by
    // this crash or an earlier one. A null hazard stands for the car itself meeting the road. The
    // grace time is tested before the abilities, so a hit just after a revive does not call on
    // them.
    if (gameOver) return false;
    if (adReviveGraceTimer > 0.0f) {
        // During the grace time a hazard is taken out of play; without one there is nothing to
        // remove, so the car is put back into its driving pose.
        if (removableHazard) NeutralizedHazard::Neutralize(removableHazard, 0.25f);
        else if (Car* c = car.get()) c->ResetDrivingPose();
        return true;
    }
    if (CarAbilities* a = Abilities(); a && a->TryAbsorbCrash(removableHazard)) return true;
    const bool byTraffic = removableHazard && removableHazard->GetComponentInParent<AICar>(true);
    Services().analytics().RaceCrashed(!removableHazard ? CrashKind::Flip : byTraffic ? CrashKind::Traffic : CrashKind::Obstacle);
    if (!removableHazard) std::snprintf(g_report.cause, sizeof g_report.cause, "into the road");
    else
        std::snprintf(g_report.cause, sizeof g_report.cause, "into %s \"%s\"", byTraffic ? "traffic car" : "obstacle",
                      removableHazard->name.c_str());
    GameOver();
    return false;
}

CarAbilities* GameManager::Abilities() {
    if (!abilities)
        if (Car* c = car.get()) abilities = c->GetComponent<CarAbilities>();
    return abilities.get();
}

// Called at the start and after each change of gameOver, so the abilities' own copy of it stays in
// step.
void GameManager::TellAbilitiesTheRun() {
    if (CarAbilities* a = Abilities()) {
        a->inRun = true;
        a->runOver = gameOver;
    }
}

void GameManager::CheckCarOnRoad() {
    if (gameOver) return;
    Car* c = car.get();
    if (!c || !c->gameObject()->activeInHierarchy()) return;
    if (!abilities) abilities = c->GetComponent<CarAbilities>();
    // A flight leaves the road on purpose and lands by itself.
    if (CarAbilities* a = abilities.get(); a && a->Flying()) return;
    // A car that has left the road goes straight to GameOver; neither the grace time nor the
    // abilities are asked to absorb it, unlike in TryHandleCrash.
    if (!c->HasLeftRoad(lostBelowRoad, lostAboveRoad, lostOffSpot)) return;
    Services().analytics().RaceLeftRoad();
    std::snprintf(g_report.cause, sizeof g_report.cause, "out: the car left the road");
    GameOver();
}

// One revive per run, and only with both halves of the panel and an advertisement that is ready.
// The answer can change between the crash and the end of the delay, so it is asked at both points.
bool GameManager::CanOfferAdRevive() const {
    if (adReviveUsed || !ReviveMainPanel || !ReviveBGPanel) return false;
    RewardedAdManager* ads = Services().advertising().rewardedAds();
    return ads && ads->IsReady(RewardedAdType::Revive);
}

void GameManager::GameOver() {
    if (gameOver) return;
    gameOver = true;
    if (Car* c = car.get()) c->inPlay = false;
    TellAbilitiesTheRun();
    g_report.crashed = true;
    g_report.crashFrame = Time::frameCount();
    ShowFinalDistance();
    // With no offer to make, the run is recorded right away. Otherwise recording waits until the
    // offer is closed or runs out, so a revived run carries on with the same score and distance.
    if (!CanOfferAdRevive()) FinishRun(true);
    GameplayAudio::NotifyCrash(Services().audio());
    if (Car* c = car.get()) c->FallApart();
    stoppedMovers.clear();
    Engine::ForEachObject([this](GameObject* go) {
        if (!go->activeInHierarchy()) return;
        BasicMovement* m = go->GetComponent<BasicMovement>();
        if (!m || !m->isActiveAndEnabled()) return;
        // The speeds are noted before they are zeroed, as ReviveFromAd hands them back; objects
        // inactive or disabled now are left out and keep theirs.
        stoppedMovers.push_back({m, m->movespeed, m->rotateSpeed});
        m->movespeed = 0.0f;
        m->rotateSpeed = 0.0f;
    });
    StartCoroutine(ShowEndPanelAfterDelay());
}

Routine GameManager::ShowEndPanelAfterDelay() {
    co_await WaitForSeconds{gameOverPanelDelay};
    // A run recorded at the crash gets no offer even if an advertisement has become ready since;
    // one that is no longer ready sends an open run to the game-over panel, which records it.
    if (runFinished || !CanOfferAdRevive()) ShowGameOverPanel();
    else ShowRevivePanel();
    // Set for either panel. ButtonController::CanPause uses it to refuse a pause, and Update tells
    // the panels apart by the backdrop.
    gameOverPanelShown = true;
}

void GameManager::ShowRevivePanel() {
    Image* card = ReviveMainPanel.get();
    Image* backdrop = ReviveBGPanel.get();
    if (!card || !backdrop) return;
    Transform* ct = card->transform();
    // A zero scale here and a negative alpha below mean not read yet: the designed values are
    // saved before the animation overwrites them.
    if (reviveCardScale == Vector3(0.0f)) reviveCardScale = ct->localScale();
    const Vector3 cardScale = reviveCardScale;
    if (reviveBGAlpha < 0.0f) reviveBGAlpha = backdrop->color().a;
    Tweens::Kill(backdrop, false);
    Tweens::Kill(ct, false);
    backdrop->SetColor(backdrop->color().WithAlpha(0.0f));
    backdrop->gameObject()->SetActive(true);
    UiTweens::Fade(backdrop, reviveBGAlpha, 0.4f);
    ct->SetLocalScale(Vector3(0.0f));
    card->gameObject()->SetActive(true);
    Tweens::Scale(ct, cardScale, 0.6f).SetEase(Ease::OutBack);
    g_report.endScreen = RunReport::EndScreen::ReviveOffer;
    reviveTimeLeft = reviveOfferSeconds;
    // No real figure is -1, so the call below writes the label at once. It needs the backdrop
    // active and the time set, hence its place after both.
    shownCountdownSecond = -1;
    UpdateReviveCountdown();
    Services().analytics().AdOffered(RewardedAdType::Revive);
    // An empty tween used as a 0.35 s timer for the sound; it runs on unscaled time and, being
    // linked to this object, does not outlast it.
    Tweens::Value(0.0f, 1.0f, 0.35f, [](float) {})
        .SetUpdate(true)
        .SetLink(gameObject())
        .OnComplete([] { Services().audio().Play(SoundCue::RevivePanel, 1.0f, 1.0f); });
}

// The pieces are switched off only when their animations end, so the backdrop stays active for
// about another 0.15 s. Code that asks whether the offer is still open has to look at the run's
// flags as well.
void GameManager::HideRevivePanel() {
    if (Image* card = ReviveMainPanel.get()) {
        Transform* ct = card->transform();
        Ref<Image> ref = card;
        Tweens::Kill(ct, false);
        Tweens::Scale(ct, Vector3(0.0f), 0.14f).SetEase(Ease::OutBack).OnComplete([ref] {
            if (Image* c = ref.get()) c->gameObject()->SetActive(false);
        });
    }
    if (Image* backdrop = ReviveBGPanel.get()) {
        Ref<Image> ref = backdrop;
        Tweens::Kill(backdrop, false);
        UiTweens::Fade(backdrop, 0.0f, 0.15f).OnComplete([ref] {
            if (Image* b = ref.get()) b->gameObject()->SetActive(false);
        });
    }
}

void GameManager::CloseRevivePanel() {
    const Image* backdrop = ReviveBGPanel.get();
    // Reached from the close button and from the countdown. An advertisement on screen keeps the
    // offer open, and once the run is recorded a second call does nothing, even while the backdrop
    // is still fading.
    if (!gameOver || runFinished || adReviveShowing || !backdrop || !backdrop->gameObject()->activeSelf()) return;
    HideRevivePanel();
    ShowGameOverPanel();
}

void GameManager::ShowGameOverPanel() {
    Animator* anim = gameOverAnimator.get();
    if (!gameOver || (anim && anim->gameObject()->activeSelf())) return;
    // Does nothing if the crash recorded the run already; otherwise this is where a declined or
    // expired offer ends it. It comes before RefreshDoubleCoinsButton, which needs runFinished and
    // the run's coins.
    FinishRun(true);
    g_report.endScreen = RunReport::EndScreen::GameOver;
    if (anim) {
        anim->gameObject()->SetActive(true);
        anim->SetTrigger("Game over");
    }
    RefreshDoubleCoinsButton();
    Services().audio().Play(SoundCue::GameOverPanel, 1.0f, 1.0f);
}

// ---- the game-over panel's buttons ----

void GameManager::PlayAgain() {
    Scene* active = SceneManager::GetActiveScene();
    Leave(active ? active->name() : std::string("Game"), SoundCue::Click);
}

void GameManager::BackToMenu() { Leave("MainMenu", SoundCue::Back); }

// Triggers the leaving animation and loads the scene 0.6 s later. An advertisement for the coins
// blocks leaving, as its reward is credited by a callback that needs this controller alive.
void GameManager::Leave(const std::string& scene, SoundCue cue) {
    // Only from the game-over panel (the run is recorded by then), and only once.
    if (leaving || !gameOver || !runFinished || !gameOverPanelShown || doubleCoinsShowing) return;
    leaving = true;
    gameOverPanelShown = false;
    Services().audio().Play(cue, 1.0f, 1.0f);
    if (Animator* a = UIAnimator.get()) a->SetTrigger("Start");
    StartCoroutine(LoadScene(scene));
}

bool GameManager::CanOfferDoubleCoins() const {
    if (!runFinished || coinsDoubled || runCoinsEarned <= 0) return false;
    RewardedAdManager* ads = Services().advertising().rewardedAds();
    return ads && ads->IsReady(RewardedAdType::Coins);
}

void GameManager::RefreshDoubleCoinsButton() {
    Button* b = doubleCoinsButton.get();
    if (!b) return;
    // Once doubled the button stays, saying what was paid; without an offer it is not there.
    const bool show = coinsDoubled || CanOfferDoubleCoins();
    const bool wasShown = b->gameObject()->activeSelf();
    if (wasShown != show) b->gameObject()->SetActive(show);
    if (show && !coinsDoubled) {
        if (!wasShown) Services().analytics().AdOffered(RewardedAdType::Coins);  // once per showing, not per refresh
        // The caption is saved once, before any message replaces it, so that
        // RestoreDoubleCoinsButton can put it back.
        if (RtlLabel* l = doubleCoinsLabel.get(); l && doubleCoinsButtonText.empty()) doubleCoinsButtonText = l->text();
    }
}

void GameManager::DoubleRunCoins() {
    RewardedAdManager* ads = Services().advertising().rewardedAds();
    if (!runFinished || coinsDoubled || doubleCoinsShowing || leaving || runCoinsEarned <= 0 || !ads) return;
    RtlLabel* label = doubleCoinsLabel.get();
    if (label && doubleCoinsButtonText.empty()) doubleCoinsButtonText = label->text();
    // Raised before ShowAd, whose callback lowers it; in between it blocks a second press and
    // leaving the panel.
    doubleCoinsShowing = true;
    SetReviveButton(doubleCoinsButton.get(), label, false, GameTexts::Get(TextId::OfferShowing));
    Ref<GameManager> self = this;
    ads->ShowAd(RewardedAdType::Coins, [self](RewardedAdResult result) {
        GameManager* gm = self.get();
        if (!gm) return;  // the scene was left while the advertisement played
        gm->doubleCoinsShowing = false;
        if (result == RewardedAdResult::Rewarded) {
            gm->coinsDoubled = true;
            // The same coins once more, credited and saved at once.
            Services().coins().AddCoins(gm->runCoinsEarned);
            Services().analytics().AdRewardGranted(RewardedAdType::Coins, gm->runCoinsEarned);
            Services().audio().Play(SoundCue::Claim, 1.0f, 1.0f);
            SetReviveButton(gm->doubleCoinsButton.get(), gm->doubleCoinsLabel.get(), false,
                            GameTexts::Format(TextId::GameOverCoinsDoubled,
                                              {PlayerStatsFormatter::GroupThousands(gm->runCoinsEarned)}));
            return;
        }
        Services().audio().Play(SoundCue::Denied, 1.0f, 1.0f);
        SetReviveButton(gm->doubleCoinsButton.get(), gm->doubleCoinsLabel.get(), false,
                        GameTexts::Get(result == RewardedAdResult::Skipped ? TextId::OfferSkipped : TextId::OfferFailed));
        gm->StartCoroutine(gm->RestoreDoubleCoinsButton());
    });
}

Routine GameManager::RestoreDoubleCoinsButton() {
    co_await WaitForSecondsRealtime{1.6f};
    if (coinsDoubled || doubleCoinsShowing) co_return;
    SetReviveButton(doubleCoinsButton.get(), doubleCoinsLabel.get(), true, doubleCoinsButtonText);
    // An advertisement that stopped being ready takes the offer away.
    RefreshDoubleCoinsButton();
}

void GameManager::WatchAdToRevive(Button* button) {
    RewardedAdManager* ads = Services().advertising().rewardedAds();
    if (!gameOver || runFinished || adReviveUsed || adReviveShowing || !ads) return;
    RtlLabel* label = button ? button->gameObject()->GetComponentInChildren<RtlLabel>(true) : nullptr;
    if (label && adReviveButtonText.empty()) adReviveButtonText = label->text();
    // From here the countdown stands still and CloseRevivePanel refuses, until the callback clears
    // the flag.
    adReviveShowing = true;
    SetReviveButton(button, label, false, adReviveLoadingText);
    Ref<GameManager> self = this;
    Ref<Button> buttonRef = button;
    Ref<RtlLabel> labelRef = label;
    ads->ShowAd(RewardedAdType::Revive, [self, buttonRef, labelRef](RewardedAdResult result) {
        GameManager* gm = self.get();
        if (!gm) return;  // the scene was left while the advertisement played
        gm->adReviveShowing = false;
        if (result == RewardedAdResult::Rewarded) {
            SetReviveButton(buttonRef.get(), labelRef.get(), true, gm->adReviveButtonText);
            gm->ReviveFromAd();
            return;
        }
        Services().audio().Play(SoundCue::Denied, 1.0f, 1.0f);
        SetReviveButton(buttonRef.get(), labelRef.get(), true,
                        result == RewardedAdResult::Skipped ? gm->adReviveSkippedText : gm->adReviveNotReadyText);
        gm->StartCoroutine(gm->RestoreReviveButtonText(labelRef));
        // A failed or skipped advertisement gives the full time again, so the player is not left
        // with the few seconds from before.
        gm->reviveTimeLeft = gm->reviveOfferSeconds;
    });
}

Routine GameManager::RestoreReviveButtonText(Ref<RtlLabel> label) {
    co_await WaitForSecondsRealtime{1.6f};
    // A new advertisement may have been started during the wait; its loading text is then left
    // alone.
    if (RtlLabel* l = label.get(); l && !adReviveShowing) l->SetText(adReviveButtonText);
}

void GameManager::SetReviveButton(Button* button, RtlLabel* label, bool interactable, const std::string& text) {
    if (button) button->SetInteractable(interactable);
    if (label && !text.empty()) label->SetText(text);
}

void GameManager::ReviveFromAd() {
    if (!gameOver || runFinished) return;
    adReviveUsed = true;
    // Cleared before TellAbilitiesTheRun, which passes it on, and before BlinkCar starts, whose
    // loop stops when it is set.
    gameOver = false;
    if (Car* c = car.get()) c->inPlay = true;
    TellAbilitiesTheRun();
    Services().analytics().RaceRevivedByAd();
    gameOverPanelShown = false;
    HideRevivePanel();
    g_report.endScreen = RunReport::EndScreen::None;
    if (Car* c = car.get()) {
        c->Revive();
        ClearHazardsAround(c->transform()->position(), adReviveClearRadius);
        ClearLaneAhead(c->transform()->position(), c->transform()->rotation(), adReviveLaneHalfWidth,
                       adReviveLaneLength);
    }
    // BlinkCar gets the same duration, so the blinking tells the player how long hits are
    // forgiven.
    adReviveGraceTimer = adReviveGraceTime;
    StartCoroutine(BlinkCar(adReviveGraceTime));
    for (StoppedMover& s : stoppedMovers) {
        if (BasicMovement* m = s.movement.get()) {
            m->movespeed = s.moveSpeed;
            m->rotateSpeed = s.rotateSpeed;
        }
    }
    stoppedMovers.clear();
    if (CarAbilities* a = Abilities()) a->ResumeAfterRevive();
    GameplayAudio::NotifyRevive(Services().audio());
    Services().audio().Play(SoundCue::ShieldUp, 1.0f, 1.0f);
}

void GameManager::ClearHazardsAround(const Vector3& center, float radius) {
    const int n = Physics::OverlapSphereNonAlloc(center, radius, clearHits, kClearHitCapacity, Physics::kAllLayers,
                                                 QueryTriggerInteraction::Ignore);
    for (int i = 0; i < n; ++i) {
        if (GameObject* root = NeutralizedHazard::FindHazardRoot(clearHits[i])) NeutralizedHazard::Neutralize(root, 0.3f);
        clearHits[i] = nullptr;
    }
}

void GameManager::ClearLaneAhead(const Vector3& position, const Quaternion& rotation, float halfWidth, float length) {
    if (length <= 0.0f || halfWidth <= 0.0f) return;
    // From 3 m behind the car's pivot (a car crowding its tail) to `length` ahead, as high as
    // a bump of the road and a traffic car on it.
    constexpr float kBehind = 3.0f, kHalfHeight = 2.5f;
    const Vector3 forward = rotation * Vector3(0.0f, 0.0f, 1.0f);
    const Vector3 up = rotation * Vector3(0.0f, 1.0f, 0.0f);
    // The box reaches from 3 m behind the pivot to length ahead: for a length of 27 m half is 15
    // and the centre lies 12 m ahead, giving -3 to 27. Raised by 1 m with a half height of 2.5 m,
    // it spans 1.5 m below the pivot to 3.5 m above.
    const float half = 0.5f * (length + kBehind);
    const Vector3 center = position + forward * (half - kBehind) + up * 1.0f;
    const int n = Physics::OverlapBoxNonAlloc(center, Vector3(halfWidth, kHalfHeight, half), laneHits, kLaneHitCapacity,
                                              rotation, Physics::kAllLayers, QueryTriggerInteraction::Ignore);
    for (int i = 0; i < n; ++i) {
        // ClearHazardsAround has run before this, and a hazard can have several colliders, so one
        // that is already neutralized is not started on again.
        if (GameObject* root = NeutralizedHazard::FindHazardRoot(laneHits[i]);
            root && !NeutralizedHazard::IsNeutralized(root))
            NeutralizedHazard::Neutralize(root, 0.3f);
        laneHits[i] = nullptr;
    }
}

Routine GameManager::BlinkCar(float duration) {
    float elapsed = 0.0f;
    while (elapsed < duration && !gameOver) {
        // A cycle of 0.16 s: shown for the first 0.1 s, hidden for the other 0.06 s.
        if (Car* c = car.get()) c->SetModelVisible(std::fmod(elapsed, 0.16f) < 0.1f);
        co_await NextFrame{};
        elapsed += Time::deltaTime();
    }
    // However the loop ends, by time or by a new crash, the car is left visible.
    if (Car* c = car.get()) c->SetModelVisible(true);
}

Routine GameManager::LoadScene(std::string scene) {
    // The scene name is a by-value parameter: the coroutine keeps its own copy across the wait,
    // when the caller's string may be gone. The wait leaves time for the animation Leave has
    // triggered.
    co_await WaitForSeconds{0.6f};
    SceneManager::LoadScene(scene);
}

void GameManager::SetScore(const RunSummaryData& summary) {
    std::string text = PlayerStatsFormatter::BuildRunSummary(&summary);
    if (RtlLabel* l = runSummaryLabel.get()) {
        l->SetText(text);
        if (RtlLabel* s = gameOverScoreLabel.get())
            s->SetText(GameTexts::Format(TextId::RunScore, {std::to_string(summary.score)}) + "\n" +
                       GameTexts::Format(TextId::RunCoins, {std::to_string(summary.coinsCollected)}) + "\n" +
                       GameTexts::Format(TextId::RunNuts, {std::to_string(summary.nutsCollected)}));
    } else if (RtlLabel* s = gameOverScoreLabel.get()) {
        s->SetText(text);
    }
    // FinishRun calls this after CompleteRun, so the bests come from a profile that has already
    // taken in this run.
    if (RtlLabel* b = gameOverBestLabel.get())
        b->SetText(GameTexts::Format(TextId::BestScoreLine, {std::to_string(Services().profile().Data().bestScore)}) + "\n" +
                   GameTexts::Format(TextId::BestDistanceLine,
                                     {PlayerStatsFormatter::FormatDistance(Services().profile().Data().bestDistance)}));
}

}  // namespace rl
