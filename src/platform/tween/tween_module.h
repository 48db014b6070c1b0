#pragma once
// Advances every running tween once per frame, after the timed routines and before
// LateUpdate. The app creates it as a backend; a test adds TweenModule::Instance().
#include "platform/core/engine.h"

namespace rl {

class TweenModule final : public EngineModule {
public:
    static TweenModule* Instance();
    const char* ModuleName() const override { return "tweens"; }
    void AfterRoutines() override;
    // The old scene's objects are gone: tweens without a living link go with them.
    void SceneUnloaded() override;
    void Shutdown() override;

    // One step of every tween (scaled and unscaled times given); runs at most once per frame
    // when driven by the engine, however many modules are registered.
    static void Advance(float scaledDt, float unscaledDt);
};

}  // namespace rl
