#pragma once
// The road generator's coin placement: owns the pickup tuning and the templates, sets up
// the scene's CoinPool before the first frame, lays the trails on each new piece beside
// its hazards, and returns a piece's pickups before the piece is recycled.
#include "platform/core/object.h"
#include "world/coin_trails.h"
#include "world/world_generator.h"

namespace rl {

class CoinPool;

class CoinSpawner final : public Component, public WorldGenerator::CoinPlacement {
public:
    Ref<GameObject> coinTemplate;
    Ref<GameObject> nutTemplate;
    CoinTrailSettings settings;
    Ref<CoinPool> coinPool;
    int piecesPopulated = 0;
    int pickupsPlaced = 0;

    void InitializeCoinPool(WorldGenerator& generator) override;
    void SpawnCoins(WorldGenerator& generator, Transform* piece, const std::vector<Vector3>& vertices,
                    const std::vector<Vector3>& normals, int xCount, int zCount,
                    const std::vector<Vector3>& hazardPoints) override;
    void ReleaseForPiece(Transform* piece) override;
    bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace rl
