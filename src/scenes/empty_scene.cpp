// A bare start scene that shows the loop runs, until the menu takes build index 0.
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

[[maybe_unused]] const bool registered = (SceneManager::Register("Empty", BuildEmptyScene, 0), true);

}  // namespace
}  // namespace rl
