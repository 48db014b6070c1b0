#pragma once
// The coin and nut pickup templates of the game scene: a gold coin standing on its edge
// and a steel hex nut, each a CoinPickup root with its model as a child (so it can hop).
namespace rl {

class GameObject;

class PickupTemplates {
public:
    static GameObject* BuildCoin();
    static GameObject* BuildNut();
};

}  // namespace rl

namespace rl {
class CoinSpawner;
class WorldGenerator;
// Puts coins and nuts on the generator's road: a CoinSpawner with both templates.
CoinSpawner* InstallCoinSpawner(WorldGenerator* generator);
}  // namespace rl
