/*
 * Moves pickups between two idle stacks, one per kind, and a list for each road piece. Spawn pops
 * an idle pickup, or clones a template when the stack is empty, lists it under its piece and
 * activates it. Recycle takes back a single pickup and ReleaseForPiece a whole piece's; both end
 * in Idle, which deactivates the pickup and pushes it on the stack of its kind. Configure has to
 * supply both templates first, because Spawn returns null without them.
 */
#include "world/coin_pool.h"

#include "platform/core/log.h"
#include "world/coin_pickup.h"

namespace rl {

void CoinPool::Configure(GameObject* coin, GameObject* nut, int prewarmCoins, int prewarmNuts) {
    coinTemplate = coin;
    nutTemplate = nut;
    if (!IsReady()) {
        Log::Error("CoinPool needs both a Coin prefab and a Nut prefab (WorldGenerator > Collectible Coins).");
        return;
    }
    auto prewarm = [&](std::vector<Ref<CoinPickup>>& stack, GameObject* from, int count, bool risky) {
        // The 8 spare places let a few pickups made during play come back without growing the
        // stack.
        stack.reserve(static_cast<size_t>(std::max(count, 0)) + 8);
        // Counts what is already idle, so configuring again only tops up: with 30 idle and a count
        // of 80, 50 are made.
        while (static_cast<int>(stack.size()) < count) {
            CoinPickup* p = CreateCoin(from, risky);
            p->Deactivate(transform());
            stack.emplace_back(p);
        }
    };
    prewarm(availableCoins, coin, prewarmCoins, false);
    prewarm(availableNuts, nut, prewarmNuts, true);
}

CoinPickup* CoinPool::CreateCoin(GameObject* fromTemplate, bool risky) {
    GameObject* go = GameObject::Instantiate(fromTemplate, transform());
    go->name = fromTemplate->name + " " + std::to_string(++createdCount);
    CoinPickup* p = go->GetComponent<CoinPickup>();
    if (!p) p = go->AddComponent<CoinPickup>();
    p->risky = risky;  // a pickup keeps its kind for life
    return p;
}

// The returned pointer is good only until a new entry is added, because emplace_back may move the
// whole vector; callers use it at once.
std::vector<Ref<CoinPickup>>* CoinPool::ListOf(const Transform* worldPiece, bool create) {
    for (auto& [piece, list] : activeByPiece)
        if (piece.get() == worldPiece) return &list;
    if (!create) return nullptr;
    // A destroyed piece's entry is reused before a new one is made.
    for (auto& [piece, list] : activeByPiece)
        if (!piece && list.empty()) {
            piece = const_cast<Transform*>(worldPiece);
            return &list;
        }
    activeByPiece.emplace_back(Ref<Transform>(const_cast<Transform*>(worldPiece)), std::vector<Ref<CoinPickup>>{});
    return &activeByPiece.back().second;
}

CoinPickup* CoinPool::Spawn(Transform* worldPiece, const Vector3& localPosition, const Quaternion& localRotation,
                            int value, bool risky, float spinSpeed, float bobAmplitude, float bobSpeed,
                            float collectionRadius) {
    if (!IsReady() || !worldPiece) return nullptr;
    auto& stack = risky ? availableNuts : availableCoins;
    CoinPickup* p = nullptr;
    while (!p && !stack.empty()) {  // a pickup destroyed with its piece is skipped
        p = stack.back().get();
        stack.pop_back();
    }
    if (!p) p = CreateCoin(risky ? nutTemplate.get() : coinTemplate.get(), risky);
    // The list entry is what lets ReleaseForPiece find this pickup later, so every spawn adds one.
    ListOf(worldPiece, true)->emplace_back(p);
    p->Activate(this, worldPiece, localPosition, localRotation, value, risky, spinSpeed, bobAmplitude, bobSpeed,
                collectionRadius);
    return p;
}

void CoinPool::Recycle(CoinPickup* coin) {
    // An idle pickup is already on its stack; twice there, it would be placed twice.
    if (!coin || (!coin->OwningWorldPiece() && !coin->gameObject()->activeSelf())) return;
    // The owning piece must be read before Idle, since Deactivate clears it.
    if (auto* list = ListOf(coin->OwningWorldPiece(), false)) {
        // The index is tested before it is lowered, so the unsigned count stops at 0 instead of
        // wrapping. Erasing in place keeps the others in placement order.
        for (size_t i = list->size(); i-- > 0;)
            if ((*list)[i].get() == coin) {
                list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
    }
    Idle(coin);
}

void CoinPool::Idle(CoinPickup* coin) {
    coin->Deactivate(transform());
    (coin->IsRisky() ? availableNuts : availableCoins).emplace_back(coin);
}

void CoinPool::ReleaseForPiece(Transform* worldPiece) {
    auto* list = ListOf(worldPiece, false);
    if (!list) return;
    // From the last placed to the first.
    while (!list->empty()) {
        // The pointer is taken before pop_back destroys the reference. A pickup that was destroyed
        // reads as null and simply drops off the list.
        CoinPickup* p = list->back().get();
        list->pop_back();
        if (p) Idle(p);
    }
}

int CoinPool::ActiveCount(const Transform* worldPiece) const {
    for (const auto& [piece, list] : activeByPiece)
        if (piece.get() == worldPiece) return static_cast<int>(list.size());
    return 0;
}

int CoinPool::ActiveCount() const {
    int n = 0;
    for (const auto& [piece, list] : activeByPiece) n += static_cast<int>(list.size());
    return n;
}

}  // namespace rl
