#pragma once
// Built-in shapes, sized as the usual engine makes them: a unit cube, a sphere of
// diameter 1, a cylinder and a capsule 2 tall and 1 wide (along y), a 10 x 10 plane
// facing +y and a 1 x 1 quad facing -z. Faces wind clockwise seen from outside.
#include <memory>
#include <string>

#include "platform/core/object.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

namespace rl {

enum class PrimitiveType { Sphere, Capsule, Cylinder, Cube, Plane, Quad };

class Primitives {
public:
    // A new mesh of the shape (normals, uvs and bounds filled in).
    static std::shared_ptr<Mesh> CreateMesh(PrimitiveType type);
    // One shared mesh per shape, made on first use.
    static std::shared_ptr<Mesh> GetMesh(PrimitiveType type);
    // A scene object with a MeshFilter and a MeshRenderer (the default material); no collider.
    static GameObject* Create(PrimitiveType type, const std::string& name = "");
    // The white lit material new primitives share.
    static std::shared_ptr<Material> DefaultMaterial();
    static const char* Name(PrimitiveType type);
};

}  // namespace rl
