#pragma once
// Holds the player's choice about personalised advertisements and has the advertising SDK
// configured once per process. Created at start-up on the persistent "AD Manager" object
// together with the RewardedAdManager (Advertising::CreateOnStartup).
#include "platform/core/object.h"

namespace rl {

class Advertising;

class ADManager final : public Component {
public:
    static constexpr const char* ConsentKey = "UserConsent";

    explicit ADManager(Advertising& advertising) : advertising_(&advertising) {}

    void SetUserConsent(bool agreed);
    bool Consent() const { return _consent; }
    void SetConsent(bool agreed) { SetUserConsent(agreed); }

    bool WantsFrameCallbacks() const override { return true; }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    Advertising* advertising_;
    bool _consent = false;
};

}  // namespace rl
