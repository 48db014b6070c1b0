/*
 * Gets a loaded scene ready for its lessons by tagging objects with string ids and creating a
 * director for that scene's sequences. Unless the environment turns lessons off, a startup hook
 * subscribes to scene loads, and each load passes the scene's name to SetUpScene. The Game scene's
 * targets are marked here, those of other scenes by callbacks registered through SetTargetMarker.
 * Marking comes before the director is made, and a scene without sequences gets no director.
 */
#include "tutorial/tutorial_scene_setup.h"

#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "abilities/ability_hud.h"
#include "abilities/nitro_button.h"
#include "platform/core/engine.h"
#include "platform/tween/animator.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rtl_label.h"
#include "run/button_controller.h"
#include "run/game_manager.h"
#include "tutorial/tutorial_director.h"
#include "tutorial/tutorial_overlay.h"
#include "tutorial/tutorial_target.h"

namespace rl {

namespace {

// Only its address matters, as the key that Unsubscribe matches.
const int kOwner = 0;  // subscription owner tag

// The two halves of the screen a player touches to steer: bare rectangles, nothing drawn.
void AddSteeringZones() {
    GameObject* root = CreateUiObject("Tutorial Zones");
    root->AddComponent<Canvas>()->sortingOrder = -10;
    auto* scaler = root->AddComponent<CanvasScaler>();
    scaler->referenceResolution = Vector2(1080.0f, 1920.0f);
    scaler->matchWidthOrHeight = 0.5f;
    struct Zone {
        const char* name;
        const char* id;
        float x0, x1;
    };
    // The zones stop at 0.48 and 0.52, leaving a gap of 4% of the width in the middle so that
    // their highlights stay apart.
    for (const Zone& z : {Zone{"Steer Left", "steer_left", 0.04f, 0.48f}, Zone{"Steer Right", "steer_right", 0.52f, 0.96f}}) {
        GameObject* go = CreateUiObject(z.name, root->transform());
        RectTransform* rt = EnsureRectTransform(go);
        // Between the score at the top and the ability buttons at the bottom.
        rt->SetAnchors(Vector2(z.x0, 0.34f), Vector2(z.x1, 0.8f));
        // With no extra size the rectangle is exactly its anchored share of the screen, whatever
        // the resolution.
        rt->SetSizeDelta(Vector2(0.0f));
        TutorialTarget::Add(go, z.id);
    }
}

void SetUpGame() {
    AddSteeringZones();
    // Each group is optional: a scene without this object just lacks its ids.
    if (GameManager* gm = GameObject::FindFirstObjectByType<GameManager>(true)) {
        TutorialTarget::Mark(gm->scoreLabel, "run_score");
        TutorialTarget::Mark(gm->coinLabel, "run_coins");
        TutorialTarget::Mark(gm->distanceLabel, "run_distance");
        // The end of a run holds every lesson back.
        TutorialTarget::Mark(gm->ReviveMainPanel, "run_over");
        TutorialTarget::Mark(gm->gameOverAnimator, "run_over");
    }
    // The game's own pause stays reachable: a lesson steps aside while its panel shows.
    if (ButtonController* b = GameObject::FindFirstObjectByType<ButtonController>(true)) {
        // This id and the next must match the strings SetUpScene gives the director, or the pause
        // panel would no longer suspend a lesson and the pause button would be blocked.
        TutorialTarget::Mark(b->pausePanel, "run_paused");
        TutorialTarget::Mark(b->pauseButton, "run_pause_button");
        // A resume waits for a lesson that holds the game.
        b->lessonHoldsGame = [] { return TutorialDirector::AnyFreezingGame(); };
    }
    if (AbilityHud* hud = GameObject::FindFirstObjectByType<AbilityHud>(true)) {
        TutorialTarget::Mark(hud->nitroButton, "ability_nitro");
        TutorialTarget::Mark(hud->flyButton, "ability_fly");
        TutorialTarget::Mark(hud->flyGasBar, "ability_fly_gas");
        TutorialTarget::Mark(hud->shieldChip, "ability_shield");
        TutorialTarget::Mark(hud->reviveChip, "ability_revive");
    }
}

// A static inside the function is built on first use, so markers can be registered even during
// static initialisation.
std::unordered_map<std::string, TutorialSceneSetup::TargetMarker>& Markers() {
    static std::unordered_map<std::string, TutorialSceneSetup::TargetMarker> m;
    return m;
}

void OnSceneLoaded(Scene& scene) { TutorialSceneSetup::SetUpScene(scene.name()); }

void InstallAtStartup() {
    if (TutorialSceneSetup::LessonsEnabled()) TutorialSceneSetup::Install();
}

}  // namespace

// Runs ahead of scene loading so that the first scene is caught as well.
RL_STARTUP_HOOK(BeforeSceneLoad, InstallAtStartup);

// Lessons are on unless the variable is exactly "0" or "off"; unset, empty or "OFF" leaves them
// on.
bool TutorialSceneSetup::LessonsEnabled() {
    const char* v = std::getenv("ROADLOOM_TUTORIAL");
    return !v || (std::strcmp(v, "0") != 0 && std::strcmp(v, "off") != 0);
}

void TutorialSceneSetup::Install() {
    // Calling Install twice must not leave two subscriptions, which would create two directors per
    // load.
    Uninstall();
    SceneManager::sceneLoaded().Subscribe(OnSceneLoaded, &kOwner);
}

void TutorialSceneSetup::Uninstall() { SceneManager::sceneLoaded().Unsubscribe(&kOwner); }

// A later marker replaces the earlier one, and a null one makes SetUpScene skip the scene. One set
// for "Game" is never used, as that name is tested first.
void TutorialSceneSetup::SetTargetMarker(const std::string& sceneName, TargetMarker mark) { Markers()[sceneName] = mark; }

// Returns null for a scene that is neither "Game" nor registered, or has no sequences. Otherwise
// every call creates another director.
TutorialDirector* TutorialSceneSetup::SetUpScene(const std::string& sceneName) {
    if (sceneName == "Game") SetUpGame();
    else if (auto m = Markers().find(sceneName); m != Markers().end() && m->second) m->second();
    else return nullptr;
    auto sequences = TutorialLibrary::Get().ForScene(sceneName);
    if (sequences.empty()) return nullptr;
    GameObject* go = GameObject::Create("Tutorial Director");
    auto* director = go->AddComponent<TutorialDirector>();
    director->sequences = std::move(sequences);
    director->overlayTemplate = BuildTutorialOverlay;
    if (sceneName == "Game") {
        director->suspendWhileVisibleTargets = {"run_paused"};
        director->passThroughTargets = {"run_pause_button"};
    }
    return director;
}

}  // namespace rl
