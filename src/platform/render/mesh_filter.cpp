/*
 * Hands out a private copy of the shared mesh, made anew if sharedMesh has since been pointed
 * elsewhere.
 */
#include "platform/render/mesh_filter.h"

namespace rl {

std::shared_ptr<Mesh> MeshFilter::mesh() {
    if (instance_ && sharedMesh == instance_) return instance_;
    instance_ = sharedMesh ? std::make_shared<Mesh>(*sharedMesh) : std::make_shared<Mesh>();
    if (sharedMesh) instance_->name = sharedMesh->name + " Instance";
    sharedMesh = instance_;
    return instance_;
}

}  // namespace rl
