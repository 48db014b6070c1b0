// A bare scene that shows the loop runs, for checking the engine on its own.
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace rl {
namespace {

class LoopHeartbeat final : public Component {
public:
    void Start() override { Log::Info("Empty scene running"); }
    void Update() override { ++frames; }
    int frames = 0;
};

void BuildEmptyScene() { GameObject::Create("Heartbeat")->AddComponent<LoopHeartbeat>(); }

[[maybe_unused]] const bool registered = (SceneManager::Register("Empty", BuildEmptyScene), true);

}  // namespace
}  // namespace rl
