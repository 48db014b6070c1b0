/*
 * Connects the road generator to the coin pool and the trail layout. InitializeCoinPool must come
 * first, since SpawnCoins and ReleaseForPiece do nothing without the pool it stores. SpawnCoins
 * also keeps the running totals that the stats line prints.
 */
#include "world/coin_spawner.h"

#include <cstdio>

#include "platform/core/app.h"
#include "profile/coin_wallet.h"
#include "profile/nut_wallet.h"
#include "world/coin_pool.h"
#include "services/game_services.h"

namespace rl {

namespace {
// One --stats line about the pickups of whatever run is live at exit; added once per process.
void ReportPickupsInStats() {
    // The static initialiser runs on the first call only, so setting up another scene's pool adds
    // no second reporter.
    static const bool added = [] {
        Application::AddStatsReporter([] {
            // Looked up when the report runs, not captured, so the reporter holds no pointer to a
            // spawner that may be gone by then.
            CoinSpawner* s = GameObject::FindFirstObjectByType<CoinSpawner>();
            if (!s) return std::string("pickups: none");
            CoinPool* pool = s->coinPool.get();
            char buf[240];
            std::snprintf(buf, sizeof buf,
                          "pickups: %d placed on %d pieces, %d on the road, %d made; run +%d coins +%d nuts; wallet %d "
                          "coins, %d nuts",
                          s->pickupsPlaced, s->piecesPopulated, pool ? pool->ActiveCount() : 0,
                          pool ? pool->createdCount : 0, Services().coins().RunCoins(), Services().nuts().RunNuts(),
                          Services().coins().TotalCoins(), Services().nuts().TotalNuts());
            return std::string(buf);
        });
        return true;
    }();
    (void)added;
}
}  // namespace

void CoinSpawner::InitializeCoinPool(WorldGenerator& generator) {
    ReportPickupsInStats();
    // Done before the pool is made, because its pre-warm counts come from these settings.
    settings.Sanitize();
    coinPool = CoinTrails::InitializeCoinPool(generator.gameObject(), coinTemplate.get(), nutTemplate.get(), settings);
}

void CoinSpawner::SpawnCoins(WorldGenerator&, Transform* piece, const std::vector<Vector3>& vertices,
                             const std::vector<Vector3>& normals, int xCount, int zCount,
                             const std::vector<Vector3>& hazardPoints) {
    CoinPool* pool = coinPool.get();
    if (!pool || !pool->IsReady()) return;  // without both templates there are no trails
    pickupsPlaced += CoinTrails::SpawnCoins(pool, piece, vertices, normals, xCount, zCount, hazardPoints.data(),
                                            hazardPoints.size(), settings);
    // Counts the piece even when its trails placed no pickups.
    ++piecesPopulated;
}

void CoinSpawner::ReleaseForPiece(Transform* piece) {
    if (CoinPool* pool = coinPool.get()) pool->ReleaseForPiece(piece);
}

}  // namespace rl
