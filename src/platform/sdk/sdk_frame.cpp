/*
 * Keeps one callback per owner and runs them from an engine module that registers itself on first
 * use. Owners are looked up again before each call, so a hook removed earlier in the frame is
 * skipped and a new owner waits for the next one.
 */
#include "platform/sdk/sdk_frame.h"

#include <vector>

#include "platform/core/engine.h"

namespace rl {
namespace {

struct Hook {
    const void* owner;
    std::function<void()> fn;
};

class SdkFrameModule final : public EngineModule {
public:
    const char* ModuleName() const override { return "sdk"; }
    void BeginFrame() override {
        // A hook may add or remove hooks; run over a snapshot of the owners.
        owners_.clear();
        for (auto& h : hooks) owners_.push_back(h.owner);
        for (const void* o : owners_)
            for (auto& h : hooks)
                if (h.owner == o) {
                    // Called through a copy, since the hook may remove itself or reallocate the
                    // vector; the break then leaves before the iterator is used again.
                    auto fn = h.fn;
                    fn();
                    break;
                }
    }
    std::vector<Hook> hooks;

private:
    std::vector<const void*> owners_;
};

SdkFrameModule& Module() {
    static SdkFrameModule module;
    static bool added = false;
    if (!added) {
        Engine::AddModule(&module);
        added = true;
    }
    return module;
}

}  // namespace

void AddSdkFrameHook(const void* owner, std::function<void()> hook) {
    RemoveSdkFrameHook(owner);
    Module().hooks.push_back({owner, std::move(hook)});
}

void RemoveSdkFrameHook(const void* owner) {
    auto& hooks = Module().hooks;
    for (size_t i = 0; i < hooks.size(); ++i)
        if (hooks[i].owner == owner) {
            hooks.erase(hooks.begin() + long(i));
            return;
        }
}

}  // namespace rl
