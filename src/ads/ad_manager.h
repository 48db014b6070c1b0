#pragma once
// Holds the player's choice about personalised advertisements and configures the
// advertising SDK once per process. Created at start-up on the persistent "AD Manager"
// object together with the RewardedAdManager.
#include "platform/core/object.h"

namespace rl {

class AnalyticsEvents;

class ADManager final : public Component {
public:
    static constexpr const char* ConsentKey = "UserConsent";

    static ADManager* Instance() { return instance; }
    // Creates "AD Manager" with an ADManager and a RewardedAdManager, unless one exists; the
    // services' owner does it before the first scene.
    static void CreateOnStartup(AnalyticsEvents& analytics);
    // Only the first call in the process configures the SDK.
    static void EnsureConfigured();
    static bool Configured() { return configured; }

    void SetUserConsent(bool agreed);
    bool Consent() const { return _consent; }
    void SetConsent(bool agreed) { SetUserConsent(agreed); }

    bool WantsFrameCallbacks() const override { return true; }
    static void ResetForTests();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    static inline ADManager* instance = nullptr;
    static inline bool configured = false;
    bool _consent = false;
};

}  // namespace rl
