#pragma once
// Lays coins and nuts on a new road piece in short trails along (or across) the lanes.
// A place near a hazard is risky and gets a nut; a place too near gets nothing.
#include <cstddef>
#include <vector>

#include "platform/core/mathf.h"

namespace rl {

class CoinPool;
class GameObject;
class Transform;

// The generator's pickup tuning, in its declaration order; Sanitize applies the ranges.
struct CoinTrailSettings {
    int coinSpawnCount = 40;
    int minCoinTrailLength = 4;
    int maxCoinTrailLength = 8;
    int normalCoinValue = 1;
    int nutValue = 1;
    float coinSurfaceOffset = 0.65f;
    float coinCollectionRadius = 0.65f;
    float coinHazardClearance = 1.25f;
    float riskyCoinDistance = 4.0f;
    float coinSpinSpeed = 180.0f;
    float coinBobAmplitude = 0.12f;
    float coinBobSpeed = 3.0f;
    float curvedTrailChance = 0.25f;

    void Sanitize();
};

class CoinTrails {
public:
    // The CoinPool on the generator or below it, else a new child "Coin Pool"; configured
    // with the templates and pre-warmed (2 x coinSpawnCount coins, coinSpawnCount nuts).
    static CoinPool* InitializeCoinPool(GameObject* generator, GameObject* coinTemplate, GameObject* nutTemplate,
                                        const CoinTrailSettings& settings);
    // The last step of a piece's population. vertices and normals are the piece's mesh
    // (lane-major: vertex x * (zCount + 1) + z); hazardPoints are in the same space.
    // Returns the number of pickups placed.
    static int SpawnCoins(CoinPool* pool, Transform* piece, const std::vector<Vector3>& vertices,
                          const std::vector<Vector3>& normals, int xCount, int zCount, const Vector3* hazardPoints,
                          size_t hazardCount, const CoinTrailSettings& settings);
    static void SpawnCoin(CoinPool* pool, Transform* piece, const std::vector<Vector3>& vertices,
                          const std::vector<Vector3>& normals, int x, int z, int zCount, bool risky,
                          const CoinTrailSettings& settings);
};

}  // namespace rl
