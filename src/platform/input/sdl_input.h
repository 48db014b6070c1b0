#pragma once
// The desktop and phone input backend: keyboard, mouse, touch and game controllers from SDL,
// turned into Input's state at the start of each frame. Headless runs get ScriptedInput instead.
#include <memory>

#include "platform/core/engine.h"

namespace rl {

class ScriptedInput;

class SdlInput final : public EngineModule {
public:
    // With a script, its events are played on top of the real devices.
    explicit SdlInput(std::unique_ptr<ScriptedInput> script = nullptr);
    ~SdlInput() override;
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    const char* ModuleName() const override { return "input"; }
    void BeginFrame() override;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace rl
