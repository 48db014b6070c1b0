// The end of a run: hits, the grace time after a revive, the revive offer with an
// advertisement SDK the test controls, the game-over panel and the restart.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "abilities/neutralized_hazard.h"
#include "ads/rewarded_ad_manager.h"
#include "analytics/analytics_events.h"
#include "audio/audio_manager.h"
#include "car/car.h"
#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include "platform/physics/physics_fixture.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/primitives.h"
#include "platform/sdk/rewarded_video_sdk.h"
#include "platform/tween/animator.h"
#include "platform/tween/tween_module.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rtl_label.h"
#include "profile/coin_wallet.h"
#include "profile/player_profile.h"
#include "run/car_game_over_trigger.h"
#include "run/game_manager.h"
#include "world/obstacle.h"
#include "world/basic_movement.h"
#include "services/game_services.h"
#include "ads/advertising.h"

namespace rl::test {
namespace {

// An advertisement network whose readiness and answers the test decides.
struct FakeAds final : RewardedVideoSdk {
    bool loaded = false;
    int shows = 0;
    std::string shownPlacement;
    std::vector<RewardedVideoListener*> listeners;
    const char* NetworkName() const override { return "fake"; }
    void Configure(const std::string&) override {}
    void SetLoggingEnabled(bool) override {}
    void AddListener(RewardedVideoListener* l) override { listeners.push_back(l); }
    void RemoveListener(RewardedVideoListener* l) override { std::erase(listeners, l); }
    void Prepare(const std::string&) override {}
    bool IsLoaded(const std::string&) const override { return loaded; }
    void Show(const std::string& placement) override {
        ++shows;
        shownPlacement = placement;
    }
    void Close(bool rewarded) {
        for (RewardedVideoListener* l : std::vector<RewardedVideoListener*>(listeners))
            if (l->OnClosed) l->OnClosed(shownPlacement, rewarded);
    }
};

FakeAds* g_ads = nullptr;
constexpr char kScene[] = "Crash flow test";

// The pieces of the game scene the crash flow touches: a road, the car with a visual body,
// a world mover, the run controller with its panels and the advertisement service.
void BuildScene() {
    auto road = std::make_shared<Mesh>();
    road->SetVertices({{-20, 0, -20}, {-20, 0, 20}, {20, 0, 20}, {20, 0, -20}});
    road->SetTriangles({0, 1, 2, 2, 3, 0});
    GameObject* piece = GameObject::Create("World piece");
    piece->AddComponent<MeshCollider>()->sharedMesh = road;
    auto* mover = piece->AddComponent<BasicMovement>();
    mover->movespeed = -10.0f;
    mover->rotateSpeed = 5.0f;

    GameObject* root = GameObject::Create("Car");
    root->tag = "Player";
    root->transform()->SetPosition({0.0f, 0.6f, 0.0f});
    auto* rb = root->AddComponent<Rigidbody>();
    rb->mass = 1000.0f;
    rb->constraints = RigidbodyConstraints::FreezeAll;
    auto* box = root->AddComponent<BoxCollider>();
    box->center = {0.0f, 0.3f, 0.0f};
    box->size = {1.6f, 0.6f, 3.6f};
    auto* car = root->AddComponent<Car>();
    car->rb = rb;
    GameObject* visual = GameObject::Create("Body");
    visual->transform()->SetParent(root->transform(), false);
    GameObject* cube = Primitives::Create(PrimitiveType::Cube, "Chassis");
    cube->transform()->SetParent(visual->transform(), false);
    car->visualRoot = visual->transform();
    GameObject* crashTrigger = GameObject::Create("Crash Trigger");
    crashTrigger->transform()->SetParent(root->transform(), false);
    auto* trigger = crashTrigger->AddComponent<BoxCollider>();
    trigger->isTrigger = true;
    trigger->center = {0.0f, 1.0f, 0.0f};
    trigger->size = {1.4f, 0.4f, 3.0f};
    auto* crashWatch = crashTrigger->AddComponent<CarGameOverTrigger>();

    GameObject* ui = CreateUiObject("HUD");
    ui->AddComponent<Canvas>();
    auto* gm = GameObject::Create("Game Manager")->AddComponent<GameManager>();
    gm->car = car;
    crashWatch->manager = gm;
    gm->ReviveBGPanel = CreateUiObject("Backdrop", ui->transform())->AddComponent<Image>();
    gm->ReviveBGPanel->SetColor(Color(0, 0, 0, 0.7f));
    gm->ReviveMainPanel = CreateUiObject("Card", ui->transform())->AddComponent<Image>();
    GameObject* buttonGo = CreateUiObject("Watch", gm->ReviveMainPanel->transform());
    buttonGo->AddComponent<Image>();
    buttonGo->AddComponent<Button>();
    CreateUiObject("Label", buttonGo->transform())->AddComponent<RtlLabel>()->SetText("تماشای تبلیغ");
    gm->ReviveBGPanel->gameObject()->SetActive(false);
    gm->ReviveMainPanel->gameObject()->SetActive(false);
    GameObject* over = CreateUiObject("Game Over", ui->transform());
    auto* anim = over->AddComponent<Animator>();
    anim->AddState("Hidden");
    anim->AddState("Shown");
    anim->AddTransition("Game over", "Shown");
    gm->gameOverAnimator = anim;
    over->SetActive(false);
    auto* leave = ui->AddComponent<Animator>();
    leave->AddState("Running");
    leave->AddState("Leaving");
    leave->AddTransition("Start", "Leaving");
    gm->UIAnimator = leave;

    GameObject::Create("AD Manager")->AddComponent<RewardedAdManager>(Services().advertising());
}
[[maybe_unused]] const bool registered = (SceneManager::Register(kScene, BuildScene), true);

class CrashFlowTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        Input::Reset();
        script = std::make_unique<ScriptedInput>();
        Engine::AddModule(TweenModule::Instance());
        auto ads = std::make_unique<FakeAds>();
        g_ads = ads.get();
        SetRewardedVideoSdk(std::move(ads));
        ASSERT_TRUE(SceneManager::LoadScene(kScene));
        Steps(2);
        gm = GameObject::FindFirstObjectByType<GameManager>();
        ASSERT_NE(gm, nullptr);
        car = gm->car.get();
    }
    void TearDown() override {
        Engine::RemoveModule(TweenModule::Instance());
        script.reset();
        PhysicsTest::TearDown();
        SetRewardedVideoSdk(nullptr);
        g_ads = nullptr;
        Input::Reset();
    }
    static void Seconds(float s) { Steps(static_cast<int>(s / 0.02f + 0.5f)); }
    GameObject* Hazard(const Vector3& pos) {
        GameObject* h = Box(pos, {1.0f, 1.0f, 1.0f}, false, false, "hazard");
        h->AddComponent<Obstacle>();
        return h;
    }
    bool BackdropActive() const { return gm->ReviveBGPanel->gameObject()->activeSelf(); }
    bool GameOverPanelActive() const { return gm->gameOverAnimator->gameObject()->activeSelf(); }
    int Events(const std::string& name) const {
        int n = 0;
        for (const auto& e : Services().analytics().Recorded()) n += e.name == name;
        return n;
    }
    int Wrecks() const {
        int n = 0;
        Engine::ForEachObject([&](GameObject* go) { n += go->name == "Car wreck"; });
        return n;
    }
    Button* WatchButton() const { return gm->ReviveMainPanel->GetComponentInChildren<Button>(true); }
    RtlLabel* WatchLabel() const { return gm->ReviveMainPanel->GetComponentInChildren<RtlLabel>(true); }
    // A finger down for one frame and up in the next.
    void Tap() {
        const int f = Time::frameCount() + 1;
        script->Touch(f, f, {10.0f, 10.0f});
        Steps(2);
    }
    void PressReturn() {
        const int f = Time::frameCount() + 1;
        script->Key(KeyCode::Return, f, f);
        Steps(2);
    }
    // Crash with an advertisement ready and wait for the offer.
    void CrashIntoOffer() {
        g_ads->loaded = true;
        ASSERT_FALSE(gm->TryHandleCrash(nullptr));
        Seconds(1.3f);
        ASSERT_TRUE(BackdropActive());
    }
    // Watch the advertisement to the end.
    void Revive() {
        CrashIntoOffer();
        gm->WatchAdToRevive(WatchButton());
        g_ads->Close(true);
        ASSERT_FALSE(gm->IsGameOver());
    }
    std::unique_ptr<ScriptedInput> script;
    GameManager* gm = nullptr;
    Car* car = nullptr;
};

TEST_F(CrashFlowTest, TwoHazardsInOnePhysicsStepEndTheRunOnce) {
    BasicMovement* mover = GameObject::FindFirstObjectByType<BasicMovement>();
    // Both overlap the car's body, so both report their contact in the same step.
    Hazard({1.0f, 0.9f, 0.0f});
    Hazard({-1.0f, 0.9f, 0.0f});
    Steps(1);
    EXPECT_TRUE(gm->IsGameOver());
    EXPECT_TRUE(gm->runFinished);  // no advertisement ready: recorded at once
    EXPECT_EQ(Events("RaceEnded"), 1);
    EXPECT_EQ(Events("RaceCrashed"), 1);
    EXPECT_EQ(Services().profile().Data().totalRuns, 1);
    Steps(1);
    EXPECT_EQ(Wrecks(), 1);
    EXPECT_FALSE(car->gameObject()->activeSelf());
    EXPECT_EQ(mover->movespeed, 0.0f);
    EXPECT_EQ(mover->rotateSpeed, 0.0f);
    ASSERT_EQ(gm->stoppedMovers.size(), 1u);
    // A later report of the same crash changes nothing.
    EXPECT_FALSE(gm->TryHandleCrash(nullptr));
    EXPECT_EQ(Wrecks(), 1);
    Seconds(1.3f);
    EXPECT_TRUE(GameOverPanelActive());
    EXPECT_TRUE(gm->gameOverAnimator->IsInState("Shown"));
    EXPECT_FALSE(BackdropActive());
}

TEST_F(CrashFlowTest, CrashTriggerEndsTheRunOnTheRoadOnly) {
    // Another object in the trigger is no crash.
    Box({0.0f, 2.2f, 0.0f}, {1.0f, 1.0f, 1.0f}, false, false, "Sign");
    Steps(2);
    EXPECT_FALSE(gm->IsGameOver());
    // Rolled over: the roof's trigger meets the road itself.
    car->rb->constraints = RigidbodyConstraints::None;
    car->rb->useGravity = false;
    car->rb->SetPosition({0.0f, -1.0f, 0.0f});
    Steps(2);
    EXPECT_TRUE(gm->IsGameOver());
    EXPECT_EQ(Events("RaceCrashed"), 1);
}

TEST_F(CrashFlowTest, OfferThatStopsBeingReadyDuringTheDelayLeadsToGameOver) {
    g_ads->loaded = true;
    EXPECT_FALSE(gm->TryHandleCrash(nullptr));
    EXPECT_FALSE(gm->runFinished);  // an offer is possible: not recorded yet
    EXPECT_EQ(Services().profile().Data().totalRuns, 0);
    Seconds(0.6f);
    g_ads->loaded = false;
    Seconds(0.7f);
    EXPECT_TRUE(gm->gameOverPanelShown);
    EXPECT_FALSE(BackdropActive());
    EXPECT_TRUE(GameOverPanelActive());
    EXPECT_TRUE(gm->runFinished);
    EXPECT_EQ(Services().profile().Data().totalRuns, 1);
}

TEST_F(CrashFlowTest, RewardedAdvertisementRevivesTheRunAndRestoresTheWorld) {
    BasicMovement* mover = GameObject::FindFirstObjectByType<BasicMovement>();
    GameObject* near = Hazard({5.0f, 0.5f, 0.0f});   // within the clear radius, not touching
    GameObject* far = Hazard({15.0f, 0.5f, 0.0f});
    const Vector3 start = car->startPosition;
    EXPECT_TRUE(car->inPlay);
    CrashIntoOffer();
    EXPECT_EQ(mover->movespeed, 0.0f);
    EXPECT_FALSE(car->inPlay);  // the road's gates stop scoring
    // The wreck has tumbled off; the revive puts the car back on its own spot.
    gm->WatchAdToRevive(WatchButton());
    EXPECT_TRUE(gm->adReviveShowing);
    EXPECT_FALSE(WatchButton()->interactable());
    EXPECT_EQ(WatchLabel()->text(), "صبر کن...");
    g_ads->Close(true);
    EXPECT_FALSE(gm->IsGameOver());
    EXPECT_TRUE(car->inPlay);
    EXPECT_TRUE(gm->adReviveUsed);
    EXPECT_TRUE(car->gameObject()->activeSelf());
    EXPECT_NEAR(car->transform()->position().x, start.x, 1e-4f);
    EXPECT_NEAR(car->transform()->position().z, start.z, 1e-4f);
    EXPECT_TRUE(WatchButton()->interactable());
    EXPECT_EQ(WatchLabel()->text(), "تماشای تبلیغ");
    EXPECT_EQ(mover->movespeed, -10.0f);
    EXPECT_EQ(mover->rotateSpeed, 5.0f);
    EXPECT_TRUE(gm->stoppedMovers.empty());
    EXPECT_EQ(Events("AdOffered"), 1);
    EXPECT_EQ(Events("RaceRevivedByAd"), 1);
    EXPECT_TRUE(NeutralizedHazard::IsNeutralized(near));
    EXPECT_FALSE(NeutralizedHazard::IsNeutralized(far));
    Steps(2);
    EXPECT_EQ(Wrecks(), 0);
    Seconds(0.3f);
    EXPECT_FALSE(BackdropActive());
    EXPECT_FALSE(gm->ReviveMainPanel->gameObject()->activeSelf());
    EXPECT_FALSE(gm->runFinished);
    EXPECT_EQ(Services().profile().Data().totalRuns, 0);
}

TEST_F(CrashFlowTest, HitsDuringTheGraceTimeAreIgnoredAndASecondCrashEndsTheRun) {
    Revive();
    Steps(1);
    // A hazard pops away; a touch of the road only puts the car back on its pose.
    GameObject* hazard = Hazard({30.0f, 0.5f, 0.0f});
    EXPECT_TRUE(gm->TryHandleCrash(hazard));
    EXPECT_TRUE(NeutralizedHazard::IsNeutralized(hazard));
    car->transform()->SetPosition(car->startPosition + Vector3(0.0f, 3.0f, 0.0f));
    EXPECT_TRUE(gm->TryHandleCrash(nullptr));
    EXPECT_NEAR(car->transform()->position().y, car->startPosition.y, 0.7f);
    EXPECT_FALSE(gm->IsGameOver());
    // The car blinks through the grace time and is shown when it ends.
    auto* r = car->VisualRoot()->GetComponentInChildren<MeshRenderer>(true);
    bool hidden = false;
    for (int i = 0; i < 100; ++i) {
        Steps(1);
        hidden |= !r->enabled();
    }
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(r->enabled());
    EXPECT_LE(gm->adReviveGraceTimer, 0.0f);
    // After the grace time: the second crash ends the run with no second offer.
    EXPECT_FALSE(gm->TryHandleCrash(nullptr));
    EXPECT_TRUE(gm->runFinished);
    Seconds(1.3f);
    EXPECT_FALSE(BackdropActive());
    EXPECT_TRUE(GameOverPanelActive());
    EXPECT_EQ(g_ads->shows, 1);
}

TEST_F(CrashFlowTest, WatchButtonPressedTwiceStartsOneAdvertisement) {
    CrashIntoOffer();
    gm->WatchAdToRevive(WatchButton());
    gm->WatchAdToRevive(WatchButton());
    EXPECT_EQ(g_ads->shows, 1);
    // Skipped: the offer stays, the button says why for 1.6 s, then reads as before.
    g_ads->Close(false);
    EXPECT_TRUE(gm->IsGameOver());
    EXPECT_FALSE(gm->adReviveShowing);
    EXPECT_TRUE(BackdropActive());
    EXPECT_EQ(WatchLabel()->text(), "تبلیغ کامل دیده نشد");
    Seconds(1.0f);
    EXPECT_EQ(WatchLabel()->text(), "تبلیغ کامل دیده نشد");
    Seconds(0.8f);
    EXPECT_EQ(WatchLabel()->text(), "تماشای تبلیغ");
    // Not ready any more: the same offer, another text, and the player may still try.
    g_ads->loaded = false;
    gm->WatchAdToRevive(WatchButton());
    EXPECT_EQ(WatchLabel()->text(), "الان تبلیغی نیست");
    EXPECT_TRUE(WatchButton()->interactable());
    EXPECT_EQ(g_ads->shows, 1);
}

TEST_F(CrashFlowTest, TapsNeverRestartTheRunAndTheAgainButtonDoesOnce) {
    CrashIntoOffer();
    Tap();
    PressReturn();
    Seconds(1.0f);
    EXPECT_EQ(GameObject::FindFirstObjectByType<GameManager>(), gm);
    EXPECT_FALSE(gm->UIAnimator->IsInState("Leaving"));
    gm->CloseRevivePanel();
    EXPECT_TRUE(GameOverPanelActive());
    EXPECT_TRUE(gm->runFinished);
    Seconds(0.2f);
    EXPECT_FALSE(BackdropActive());
    // A tap on the game-over panel, off its buttons, starts nothing any more.
    Tap();
    Tap();
    Seconds(0.7f);
    EXPECT_EQ(GameObject::FindFirstObjectByType<GameManager>(), gm);
    EXPECT_FALSE(gm->UIAnimator->IsInState("Leaving"));
    // Again, pressed twice in a row, reloads once: the leaving transition plays, a fresh run starts.
    const uint64_t oldId = gm->InstanceId();
    gm->PlayAgain();
    gm->PlayAgain();
    PressReturn();
    EXPECT_TRUE(gm->UIAnimator->IsInState("Leaving"));
    Seconds(0.7f);
    GameManager* fresh = GameObject::FindFirstObjectByType<GameManager>();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh->InstanceId(), oldId);
    EXPECT_FALSE(fresh->IsGameOver());
    EXPECT_FALSE(fresh->adReviveUsed);
    EXPECT_TRUE(Services().profile().IsRunActive());
    EXPECT_EQ(Services().profile().Data().totalRuns, 1);
}

// Both ways off the game-over panel, and neither before it: not during the crash's delay,
// not over the revive offer.
TEST_F(CrashFlowTest, GameOverButtonsLeaveOnlyFromTheGameOverPanel) {
    struct Case {
        const char* name;
        bool menu;
        std::string scene;
    };
    for (const Case& c : {Case{"again", false, kScene}, Case{"menu", true, "MainMenu"}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SceneManager::LoadScene(kScene));
        Steps(2);
        gm = GameObject::FindFirstObjectByType<GameManager>();
        g_ads->loaded = true;
        ASSERT_FALSE(gm->TryHandleCrash(nullptr));
        auto press = [&] { c.menu ? gm->BackToMenu() : gm->PlayAgain(); };
        press();  // during the delay
        Seconds(1.3f);
        ASSERT_TRUE(BackdropActive());
        press();  // over the offer
        Seconds(0.7f);
        EXPECT_EQ(GameObject::FindFirstObjectByType<GameManager>(), gm);
        EXPECT_FALSE(gm->UIAnimator->IsInState("Leaving"));
        gm->CloseRevivePanel();
        Seconds(0.3f);
        press();
        EXPECT_TRUE(gm->UIAnimator->IsInState("Leaving"));
        Seconds(0.7f);
        ASSERT_NE(SceneManager::GetActiveScene(), nullptr);
        EXPECT_EQ(SceneManager::GetActiveScene()->name(), c.scene);
        EXPECT_EQ(Services().profile().Data().totalRuns, c.menu ? 2 : 1);
    }
}

// Doubling the run's coins: offered only with a ready advertisement and coins earned, paid
// once and only for an advertisement watched to the end.
TEST_F(CrashFlowTest, DoubleTheRunsCoinsWithARewardedAdvertisement) {
    struct Case {
        const char* name;
        int coins;
        bool ready;
        bool shown;
    };
    for (const Case& c : {Case{"no coins earned", 0, true, false}, Case{"no advertisement", 12, false, false},
                          Case{"offered", 12, true, true}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SceneManager::LoadScene(kScene));
        Steps(2);
        gm = GameObject::FindFirstObjectByType<GameManager>();
        GameObject* button = CreateUiObject("Double", gm->gameOverAnimator->transform());
        button->AddComponent<Image>();
        gm->doubleCoinsButton = button->AddComponent<Button>();
        gm->doubleCoinsLabel = CreateUiObject("Label", button->transform())->AddComponent<RtlLabel>();
        gm->doubleCoinsLabel->SetText("دو برابر");
        button->SetActive(false);
        gm->adReviveUsed = true;  // straight to the game-over panel
        Services().coins().Collect(c.coins, false);
        g_ads->loaded = c.ready;
        ASSERT_FALSE(gm->TryHandleCrash(nullptr));
        Seconds(1.3f);
        ASSERT_TRUE(GameOverPanelActive());
        EXPECT_EQ(button->activeSelf(), c.shown);
    }
    // Skipped: nothing paid, the button says why and reads as before 1.6 s later.
    const int before = Services().coins().TotalCoins();
    const int shows = g_ads->shows;
    gm->DoubleRunCoins();
    EXPECT_EQ(g_ads->shows, shows + 1);
    EXPECT_FALSE(gm->doubleCoinsButton->interactable());
    gm->BackToMenu();  // not while its advertisement plays
    EXPECT_FALSE(gm->UIAnimator->IsInState("Leaving"));
    g_ads->Close(false);
    EXPECT_EQ(Services().coins().TotalCoins(), before);
    EXPECT_EQ(gm->doubleCoinsLabel->text(), "تبلیغ کامل دیده نشد");
    Seconds(1.7f);
    EXPECT_EQ(gm->doubleCoinsLabel->text(), "دو برابر");
    EXPECT_TRUE(gm->doubleCoinsButton->interactable());
    // Watched: the run's coins once more, saved at once; a second press shows nothing.
    gm->DoubleRunCoins();
    g_ads->Close(true);
    EXPECT_EQ(Services().coins().TotalCoins(), before + 12);
    EXPECT_EQ(Services().profile().Data().totalCoins, before + 12);
    EXPECT_TRUE(gm->coinsDoubled);
    EXPECT_FALSE(gm->doubleCoinsButton->interactable());
    EXPECT_NE(gm->doubleCoinsLabel->text().find("12"), std::string::npos) << gm->doubleCoinsLabel->text();
    gm->DoubleRunCoins();
    EXPECT_EQ(g_ads->shows, shows + 2);
    EXPECT_EQ(Events("AdRewardGranted"), 1);
    EXPECT_EQ(Services().coins().TotalCoins(), before + 12);
}

// The offer runs out: a countdown on game time, held while its advertisement plays, given
// in full again after a failed one, and the panel closes into game over at zero.
TEST_F(CrashFlowTest, ReviveOfferCountsDownAndClosesIntoGameOver) {
    RtlLabel* seconds = CreateUiObject("Seconds", gm->ReviveMainPanel->transform())->AddComponent<RtlLabel>();
    Image* ring = CreateUiObject("Ring", gm->ReviveMainPanel->transform())->AddComponent<Image>();
    gm->reviveCountdownLabel = seconds;
    gm->reviveCountdownRing = ring;
    gm->reviveOfferSeconds = 5.0f;
    CrashIntoOffer();
    EXPECT_EQ(seconds->text(), "5");
    Seconds(2.2f);
    EXPECT_EQ(seconds->text(), "3");
    EXPECT_NEAR(ring->fillAmount(), 2.7f / 5.0f, 0.02f);
    // The advertisement takes its time; the clock waits, and a skip gives the full time back.
    gm->WatchAdToRevive(WatchButton());
    Seconds(6.0f);
    EXPECT_TRUE(BackdropActive());
    EXPECT_EQ(seconds->text(), "3");
    g_ads->Close(false);
    Steps(1);
    EXPECT_EQ(seconds->text(), "5");
    Seconds(4.8f);
    EXPECT_TRUE(BackdropActive());
    EXPECT_FALSE(gm->runFinished);
    Seconds(0.3f);
    EXPECT_TRUE(GameOverPanelActive());
    EXPECT_TRUE(gm->runFinished);
    EXPECT_EQ(Services().profile().Data().totalRuns, 1);
    Seconds(0.3f);
    EXPECT_FALSE(BackdropActive());
}

// The revive puts the car in a clear lane: a van just out of the clear radius ahead in its
// lane (the one it would drive straight into once the grace time ends) and one crowding its
// tail go; the next lane and the road far ahead keep theirs.
TEST_F(CrashFlowTest, ReviveLeavesTheCarsLaneClearAhead) {
    gm->adReviveLaneLength = 70.0f;
    gm->adReviveLaneHalfWidth = 1.7f;
    const Vector3 at = car->startPosition;
    auto van = [&](float across, float ahead) {
        GameObject* v = Box(at + Vector3(across, 0.6f, ahead), {2.0f, 2.2f, 5.0f}, false, false, "Van");
        v->AddComponent<Obstacle>();
        return v;
    };
    struct Case {
        const char* where;
        GameObject* van;
        bool cleared;
    };
    // The road of the fixture is 20 m long; the vans stand off it (no piece carries them).
    const std::vector<Case> cases = {
        {"right ahead, just out of the clear radius", van(0.0f, 11.0f), true},
        {"further ahead in the lane", van(0.4f, 45.0f), true},
        {"right behind the car", van(0.0f, -6.5f), true},
        {"in the next lane", van(3.2f, 12.0f), false},
        {"far ahead", van(0.0f, 95.0f), false},
    };
    Revive();
    for (const Case& c : cases) EXPECT_EQ(NeutralizedHazard::IsNeutralized(c.van), c.cleared) << c.where;
}

TEST_F(CrashFlowTest, AdvertisementResultAfterTheSceneWasLeftIsIgnored) {
    CrashIntoOffer();
    gm->WatchAdToRevive(WatchButton());
    const uint64_t oldId = gm->InstanceId();
    ASSERT_TRUE(SceneManager::LoadScene(kScene));
    Steps(1);
    // The service survives scene loads; its answer finds no run controller to revive.
    g_ads->Close(true);
    Steps(2);
    GameManager* fresh = GameObject::FindFirstObjectByType<GameManager>();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh->InstanceId(), oldId);
    EXPECT_FALSE(fresh->IsGameOver());
    EXPECT_FALSE(fresh->adReviveUsed);
    EXPECT_EQ(Services().profile().Data().totalRuns, 1);  // the crashed run was finished when left
}

}  // namespace
}  // namespace rl::test
