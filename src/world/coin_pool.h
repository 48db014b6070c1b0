#pragma once
// The pickups of one game scene: idle coins and nuts wait under the pool, placed ones
// lie on their road piece until they are collected or the piece is recycled.
//
// The road generator drives it:
//   Configure(coin, nut, 2 * coinSpawnCount, coinSpawnCount)   once, before the first frame
//   CoinTrails::SpawnCoins(...)                                 last step of a piece's population
//   ReleaseForPiece(piece)                                      before a piece is recycled
#include <utility>
#include <vector>

#include "platform/core/object.h"

namespace rl {

class CoinPickup;

class CoinPool final : public Component {
public:
    std::vector<Ref<CoinPickup>> availableCoins;
    std::vector<Ref<CoinPickup>> availableNuts;
    // Piece -> its placed pickups in placement order. A piece keeps its (empty) entry once
    // recycled so the next population of it allocates nothing.
    std::vector<std::pair<Ref<Transform>, std::vector<Ref<CoinPickup>>>> activeByPiece;
    Ref<GameObject> coinTemplate;
    Ref<GameObject> nutTemplate;
    int createdCount = 0;

    bool IsReady() const { return coinTemplate && nutTemplate; }

    void Configure(GameObject* coin, GameObject* nut, int prewarmCoins, int prewarmNuts);
    CoinPickup* Spawn(Transform* worldPiece, const Vector3& localPosition, const Quaternion& localRotation, int value,
                      bool risky, float spinSpeed, float bobAmplitude, float bobSpeed, float collectionRadius);
    void ReleaseForPiece(Transform* worldPiece);
    void Recycle(CoinPickup* coin);

    // Placed pickups on a piece (tests, --stats).
    int ActiveCount(const Transform* worldPiece) const;
    int ActiveCount() const;
    bool WantsFrameCallbacks() const override { return false; }

private:
    CoinPickup* CreateCoin(GameObject* fromTemplate, bool risky);
    void Idle(CoinPickup* coin);
    std::vector<Ref<CoinPickup>>* ListOf(const Transform* worldPiece, bool create);
};

}  // namespace rl
