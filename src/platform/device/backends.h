#pragma once
// Backends (input, physics, tweens, user interface, audio, renderer) register a factory
// here from their own source file; the app creates them once at start-up in order.
// A headless run gets each backend's null form; game code cannot tell the difference.
#include <memory>
#include <string>

#include "platform/core/app_options.h"
#include "platform/core/engine.h"

namespace rl {

// Returns the module, or nullptr: with `error` set start-up fails with that message;
// with it empty the backend is simply not needed in this run.
using BackendFactory = std::unique_ptr<EngineModule> (*)(const AppOptions& options, std::string& error);

// Lower order runs earlier in every frame phase. Conventional orders:
// 0 events, 10 input, 20 physics, 30 tweens, 40 user interface, 50 audio, 90 renderer.
void RegisterBackend(int order, const char* name, BackendFactory factory);

struct BackendRegistrar {
    BackendRegistrar(int order, const char* name, BackendFactory factory) { RegisterBackend(order, name, factory); }
};

class Backends {
public:
    static bool CreateAll(const AppOptions& options, std::string& error);
    static void DestroyAll();
};

}  // namespace rl

#define RL_REGISTER_BACKEND(order, name, factory) \
    static ::rl::BackendRegistrar RL_CONCAT(rl_backend_, __LINE__)(order, name, factory)
