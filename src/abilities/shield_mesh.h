#pragma once
// The shield bubble's mesh: a flat-shaded icosphere whose face corners carry red, green and
// blue so the shield shader can draw the facet edges. Built once per process and shared.
#include <memory>

namespace rl {

class Mesh;

class ShieldMesh {
public:
    static std::shared_ptr<Mesh> Get();
    static std::shared_ptr<Mesh> Build(int subdivisions);

private:
    static inline std::shared_ptr<Mesh> cached;
};

}  // namespace rl
