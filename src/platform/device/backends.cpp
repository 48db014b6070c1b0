/*
 * Collects factories during static initialisation, then builds the modules in order and owns them
 * until DestroyAll. The engine gets plain pointers, so a module must be removed there before it is
 * destroyed.
 */
#include "platform/device/backends.h"

#include <algorithm>
#include <vector>

#include "platform/core/log.h"

namespace rl {

namespace {
struct Entry {
    int order;
    const char* name;
    BackendFactory factory;
};
// A function-local static exists from its first use, so registrars in other source files can run
// in any order.
std::vector<Entry>& Registry() {
    static std::vector<Entry> r;
    return r;
}
std::vector<std::unique_ptr<EngineModule>>& Live() {
    static std::vector<std::unique_ptr<EngineModule>> m;
    return m;
}
}  // namespace

void RegisterBackend(int order, const char* name, BackendFactory factory) { Registry().push_back({order, name, factory}); }

bool Backends::CreateAll(const AppOptions& options, std::string& error) {
    auto entries = Registry();
    // The stable sort keeps registration order among equal orders.
    std::stable_sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.order < b.order; });
    for (auto& e : entries) {
        std::string err;
        std::unique_ptr<EngineModule> m = e.factory(options, err);
        if (!err.empty()) {
            error = err;
            // Shuts down the modules already created, so a failed start leaves none behind.
            DestroyAll();
            return false;
        }
        if (!m) continue;
        Engine::AddModule(m.get());
        Live().push_back(std::move(m));
    }
    return true;
}

void Backends::DestroyAll() {
    auto& live = Live();
    // Every module is shut down while all of them still exist; destruction comes only afterwards.
    for (auto it = live.rbegin(); it != live.rend(); ++it) {
        (*it)->Shutdown();
        Engine::RemoveModule(it->get());
    }
    // Destroy in reverse creation order: the renderer goes before the window system it sits on.
    while (!live.empty()) live.pop_back();
}

}  // namespace rl
