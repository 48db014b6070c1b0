/*
 * Chooses the places for a piece's pickups and hands each one to the pool. SpawnCoins draws random
 * trails, walks each row by row and drops the vertices that are restricted, used or too near a
 * hazard, until the count is reached or the attempts run out. The distance to the nearest hazard
 * also decides between coin and nut. SpawnCoin then turns the chosen vertex into a pose standing
 * on the surface.
 */
#include "world/coin_trails.h"

#include <cmath>
#include <limits>

#include "platform/core/object.h"
#include "platform/core/random.h"
#include "world/coin_pool.h"
#include "world/world_generator.h"

namespace rl {

// The order matters where one limit rests on another: the minimum length is fixed before the
// maximum, and the clearance before the risky distance. A minimum of 6 with a maximum of 4 becomes
// 6 to 6.
void CoinTrailSettings::Sanitize() {
    coinSpawnCount = std::max(coinSpawnCount, 0);
    minCoinTrailLength = std::max(minCoinTrailLength, 1);
    maxCoinTrailLength = std::max(maxCoinTrailLength, minCoinTrailLength);
    normalCoinValue = std::max(normalCoinValue, 1);
    nutValue = std::max(nutValue, 1);
    coinSurfaceOffset = std::max(coinSurfaceOffset, 0.0f);
    coinCollectionRadius = std::max(coinCollectionRadius, 0.05f);
    coinHazardClearance = std::max(coinHazardClearance, 0.0f);
    riskyCoinDistance = std::max(riskyCoinDistance, coinHazardClearance);
    coinBobAmplitude = std::max(coinBobAmplitude, 0.0f);
    coinBobSpeed = std::max(coinBobSpeed, 0.0f);
    curvedTrailChance = Mathf::Clamp01(curvedTrailChance);
}

CoinPool* CoinTrails::InitializeCoinPool(GameObject* generator, GameObject* coinTemplate, GameObject* nutTemplate,
                                         const CoinTrailSettings& s) {
    if (!generator) return nullptr;
    CoinPool* pool = generator->GetComponentInChildren<CoinPool>(true);
    if (!pool) {
        GameObject* go = GameObject::Create("Coin Pool");
        go->transform()->SetParent(generator->transform(), false);
        pool = go->AddComponent<CoinPool>();
    }
    pool->Configure(coinTemplate, nutTemplate, 2 * s.coinSpawnCount, s.coinSpawnCount);
    return pool;
}

int CoinTrails::SpawnCoins(CoinPool* pool, Transform* piece, const std::vector<Vector3>& vertices,
                           const std::vector<Vector3>& normals, int xCount, int zCount, const Vector3* hazardPoints,
                           size_t hazardCount, const CoinTrailSettings& s) {
    // Rows run from 0 to zCount and both end rows stay empty, so zCount must be at least 2 to
    // leave one usable row.
    if (!pool || !piece || zCount < 2 || xCount < 1 || s.coinSpawnCount < 1) return 0;
    const int rows = zCount + 1;
    const size_t needed = static_cast<size_t>(xCount) * static_cast<size_t>(rows);
    if (vertices.size() < needed || normals.size() < needed) return 0;
    // One flag per vertex, kept between pieces so a population allocates nothing.
    static std::vector<uint8_t> used;
    used.assign(needed, 0);

    // Both lengths are capped at the zCount - 1 inner rows. With zCount 6 and settings of 4 to 8,
    // trails are 4 to 5 long.
    const int minLen = s.minCoinTrailLength < 1 ? 1 : std::min(s.minCoinTrailLength, zCount - 1);
    const int maxLen = s.maxCoinTrailLength < minLen ? minLen : std::min(s.maxCoinTrailLength, zCount - 1);
    // Bounds the search, so a crowded piece ends up with fewer pickups instead of looping forever.
    // A count of 40 allows 480 trails, a count of 1 allows 32.
    const int attempts = std::max(12 * s.coinSpawnCount, 32);
    const float clearanceSq = s.coinHazardClearance * s.coinHazardClearance;
    const float riskySq = s.riskyCoinDistance * s.riskyCoinDistance;
    int placed = 0;
    for (int attempt = 0; attempt < attempts && placed < s.coinSpawnCount; ++attempt) {
        int len = Random::Range(minLen, maxLen + 1);
        // Cuts the last trail to what is left: with 38 of 40 placed, a length of 6 becomes 2.
        len = std::min(len, s.coinSpawnCount - placed);
        // Leaves room for the whole trail before the last row. With zCount 20 and len 5 the start
        // is at most 15, so the trail ends on row 19.
        const int z0 = Random::Range(1, std::max(rows - len, 2));
        const int x0 = Random::Range(0, xCount);
        const float r1 = Random::value();
        const float r2 = Random::value();
        // A curved trail shifts one lane per row, to either side with equal chance; step 0 stays
        // in its lane.
        const int step = r1 >= s.curvedTrailChance ? 0 : (r2 < 0.5f ? -1 : 1);
        for (int k = 0; k < len && placed < s.coinSpawnCount; ++k) {
            const int z = z0 + k;
            if (z < 1 || z >= zCount) continue;  // never on the first or last row
            // Lanes close into a ring, so a trail leaving one edge goes on at the other: with 10
            // lanes, 10 becomes 0. Without this the index could leave the mesh.
            const int x = WorldGenerator::Mod(x0 + step * k, xCount);
            // A refused vertex leaves a gap, and the trail goes on with the next row.
            if (WorldGenerator::IsRestrictedLane(x, xCount)) continue;
            const size_t index = static_cast<size_t>(x) * static_cast<size_t>(rows) + static_cast<size_t>(z);
            if (used[index]) continue;
            // Squared distances: the comparisons at the limits stay exact.
            float nearestSq = std::numeric_limits<float>::infinity();
            for (size_t h = 0; h < hazardCount; ++h) {
                Vector3 d = vertices[index] - hazardPoints[h];
                nearestSq = std::min(nearestSq, glm::dot(d, d));
            }
            // With a clearance of 1.25 and a risky distance of 4, the limits are 1.5625 and 16.
            // Exactly 1.25 away is still allowed, and exactly 4 away is still a nut. Without
            // hazards the distance stays infinite, which gives a coin.
            if (nearestSq < clearanceSq) continue;
            used[index] = 1;
            SpawnCoin(pool, piece, vertices, normals, x, z, zCount, nearestSq <= riskySq, s);
            ++placed;
        }
    }
    return placed;
}

void CoinTrails::SpawnCoin(CoinPool* pool, Transform* piece, const std::vector<Vector3>& vertices,
                           const std::vector<Vector3>& normals, int x, int z, int zCount, bool risky,
                           const CoinTrailSettings& s) {
    const size_t i = static_cast<size_t>(x) * static_cast<size_t>(zCount + 1) + static_cast<size_t>(z);
    const Vector3 v = vertices[i];
    // Up points from the vertex to the piece's z axis: for (0, -5, z) it is (0, 1, 0). A normal
    // facing away from the axis is flipped below, so pickups stand on the inner side. On the axis
    // itself up is zero and the normal is left as it is.
    Vector3 up(-v.x, -v.y, 0.0f);
    float upLen = glm::length(up);
    up = upLen > 1e-5f ? up / upLen : Vector3(0.0f);
    Vector3 n = normals[i];
    float nLen = glm::length(n);
    n = nLen > 0.0f ? n / nLen : Vector3(0.0f, 1.0f, 0.0f);
    if (glm::dot(n, up) < 0.0f) n = -n;
    Vector3 forward = WorldGenerator::GetSurfaceForward(vertices, x, z, zCount, n);
    Quaternion rotation = LookRotation(forward, n);
    Vector3 position = v + n * s.coinSurfaceOffset;
    pool->Spawn(piece, position, rotation, risky ? s.nutValue : s.normalCoinValue, risky, s.coinSpinSpeed,
                s.coinBobAmplitude, s.coinBobSpeed, s.coinCollectionRadius);
}

}  // namespace rl
