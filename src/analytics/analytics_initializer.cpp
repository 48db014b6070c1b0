#include "analytics/analytics_initializer.h"

#include "analytics/analytics_events.h"
#include "platform/core/engine.h"
#include "platform/sdk/analytics_sdk.h"

namespace rl {

void AnalyticsInitializer::Awake() {
    AnalyticsSdk& sdk = Analytics();
    if (sdk.IsInitialized()) return;
    sdk.Initialize();
    AnalyticsEvents::AfterInitialize();
}

namespace {
// The first scene carries the initializer. Until the menu scene is built with one, it is
// added to whichever scene loads first, so every start of the game starts the SDK.
bool done = false;

void AddToFirstScene(Scene&) {
    if (done) return;
    done = true;
    if (GameObject::FindFirstObjectByType<AnalyticsInitializer>(true)) return;
    GameObject::Create("Analytics Initializer")->AddComponent<AnalyticsInitializer>();
}

const StartupHookRegistrar hook(StartupWave::SubsystemRegistration, [] {
    done = false;
    SceneManager::sceneLoaded().Unsubscribe(&done);
    SceneManager::sceneLoaded().Subscribe(AddToFirstScene, &done);
});
}  // namespace

}  // namespace rl
