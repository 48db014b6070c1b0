#pragma once
// The low-poly body of each car in the catalogue, built from primitives. A car's
// `displayTemplate` names its model; the wheels are the car's own and are not part of it.
#include <string>
#include <vector>

namespace rl {

struct CarDefinition;
class GameObject;
class Transform;

class CarModels {
public:
    // Builds the named body under parent (a child "Model"); an unknown name builds the
    // classic sedan. The body's footprint matches the player car's wheels and collider.
    static GameObject* Build(const std::string& modelName, Transform* parent);
    static GameObject* Build(const CarDefinition* car, Transform* parent);
    static const std::vector<std::string>& Names();
};

}  // namespace rl
