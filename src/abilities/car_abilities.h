#pragma once
// The ability controller on the player's car (nitro, shield, revive, fly). In this form
// the car has no abilities yet: it absorbs no crash and nothing resumes after a revive.
#include "platform/core/object.h"

namespace rl {

class CarAbilities final : public Component {
public:
    bool HasAnyAbility() const { return false; }
    bool ShieldUp() const { return false; }
    bool Flying() const { return false; }

    // True if an ability survives the hit (the hazard is then made harmless).
    bool TryAbsorbCrash(GameObject* /*hazard*/) { return false; }
    // The run goes on after an advertisement revive.
    void ResumeAfterRevive() {}

    bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace rl
