#pragma once
// Holds the mesh a MeshRenderer on the same object draws.
#include <memory>

#include "platform/core/object.h"
#include "platform/render/mesh.h"

namespace rl {

class MeshFilter final : public Component {
public:
    bool WantsFrameCallbacks() const override { return false; }
    std::shared_ptr<Mesh> sharedMesh;
    // This filter's own copy of the shared mesh (or a new empty one), made on first use.
    std::shared_ptr<Mesh> mesh();

private:
    std::shared_ptr<Mesh> instance_;
};

}  // namespace rl
