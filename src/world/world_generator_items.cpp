// Item spawning and pools of the road generator: every new piece is populated with
// obstacles, gates and traffic cars (and coins through the coin placement) over up to
// three frames; items come from per-template pools filled before the first frame and go
// back to them when their piece is recycled.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "platform/core/app.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/physics/collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/geometry_utility.h"
#include "services/game_services.h"
#include "platform/render/mesh_renderer.h"
#include "world/gate.h"
#include "world/near_miss_score_target.h"
#include "world/obstacle.h"
#include "world/ai_car.h"
#include "world/ground_color_progress.h"
#include "world/world_generator.h"

namespace rl {

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void AddCost(double ms, double& total, double& worst) {
    total += ms;
    worst = std::max(worst, ms);
}

// Two lines in --stats about the road's items; added once per process.
void ReportItemsInStats() {
    // The initialiser of a function-local static runs on the first call only, so later calls add
    // no second reporter.
    static const bool added = [] {
        Application::AddStatsReporter([] {
            // Looked up afresh at each report, because the reporter outlives any one generator and
            // must cope with there being none.
            WorldGenerator* g = GameObject::FindFirstObjectByType<WorldGenerator>();
            if (!g) return std::string("items: none");
            int made = 0, prewarmed = 0, obstacles = 0, gates = 0, cars = 0;
            int obstacleSize = 0, gateSize = 0, carSize = 0;
            for (const WorldGenerator::ItemPool& p : g->pooledItems()) {
                made += p.created;
                prewarmed += p.prewarmed;
                GameObject* t = p.itemTemplate.get();
                // Pools are sorted by their template, while the live counts further down go by the
                // flags stored on each instance.
                if (t && t->GetComponent<AICar>()) carSize += p.created;
                else if (t && t == g->gate.get()) gateSize += p.created;
                else obstacleSize += p.created;
            }
            for (const auto& item : g->trackedItems()) {
                // A negative owner means the item is listed on no piece, so it is not live.
                if (item->owner < 0) continue;
                if (item->car) ++cars;
                else if (item->isGate) ++gates;
                else ++obstacles;
            }
            const WorldGenerator::SpawnCosts& c = g->spawnCosts();
            // Dividing by at least 1 makes the means print as 0 before the first population,
            // instead of dividing by zero.
            const double n = c.populations > 0 ? c.populations : 1;
            const double frames = c.driveFrames > 0 ? static_cast<double>(c.driveFrames) : 1.0;
            char buf[700];
            std::snprintf(buf, sizeof buf,
                          "items: %zu pools holding %d obstacles, %d gates and %d traffic cars (%d pre-warmed, %d made "
                          "after the pre-warm); live %d (%d obstacles, %d gates, %d traffic cars), most live %d; "
                          "difficulty %.2f\n"
                          "spawn cost over %d populations: obstacles mean %.3f ms max %.3f, traffic mean %.3f ms max "
                          "%.3f, coins mean %.3f ms max %.3f; traffic driving mean %.3f ms per frame, max %.3f",
                          g->pooledItems().size(), obstacleSize, gateSize, carSize, prewarmed, made - prewarmed,
                          obstacles + gates + cars,
                          obstacles, gates, cars, c.mostLive, g->Difficulty(), c.populations,
                          c.obstacleMs / n, c.obstacleMaxMs, c.trafficMs / n, c.trafficMaxMs, c.coinMs / n,
                          c.coinMaxMs, c.driveMs / frames, c.driveMaxMs);
            return std::string(buf);
        });
        return true;
    }();
    (void)added;
}

}  // namespace

// Interpolates from the start count to the maximum and rounds: 4 and 10 at difficulty 0.5 give 7.
// A maximum below the start count is raised to it, so 6 and 2 give 6 at every difficulty, and the
// result never exceeds the larger of the two.
int WorldGenerator::ScaleCount(int startCount, int maxCount, float difficulty) {
    const float d = Mathf::Clamp01(difficulty);
    const float v = static_cast<float>(startCount) +
                    static_cast<float>(std::max(maxCount, startCount) - startCount) * d;
    return Mathf::RoundToInt(v);
}

// ---- pools ----

void WorldGenerator::InitializeItemPool() {
    ReportItemsInStats();
    // An existing root makes a repeated call harmless.
    if (pooledItemRoot) return;
    GameObject* root = GameObject::Create("Spawned Item Pool");
    root->transform()->SetParent(transform(), false);
    // New instances are cloned under this root, which is kept inactive. Items move from here to a
    // piece when placed, and ReturnItemToPool does not move them back.
    root->SetActive(false);
    pooledItemRoot = root->transform();
}

// Splits the total evenly over the templates and rounds up, so 10 over 4 templates makes 3 of
// each, 12 in all. Null entries count in the division but get no instances.
void WorldGenerator::PrewarmTemplates(const std::vector<Ref<GameObject>>& templates, int total) {
    if (templates.empty() || total <= 0) return;
    const int each = static_cast<int>(std::ceil(static_cast<double>(total) / static_cast<double>(templates.size())));
    for (const Ref<GameObject>& t : templates) {
        if (!t) continue;
        const int pool = GetPool(t.get());
        // Counts idle instances rather than created ones, so a template that is listed twice, or
        // already stocked, is only topped up to the same level.
        while (static_cast<int>(pooledItems_[static_cast<size_t>(pool)].idle.size()) < each) {
            const int item = CreatePooledInstance(pool);
            pooledItems_[static_cast<size_t>(pool)].idle.push_back(item);
            // Must go with the push onto the idle list: ReturnItemToPool relies on this flag to
            // avoid listing an item twice.
            trackedItems_[static_cast<size_t>(item)]->inPool = true;
        }
    }
}

void WorldGenerator::PrewarmItemPools() {
    // Sized for the highest count a piece can ask for, whichever of the start and maximum settings
    // is larger, times the number of pieces to cover.
    const int obstacleTotal = static_cast<int>(
        std::ceil(static_cast<double>(obstaclePoolPieces) * std::max(obstacleSpawnCount, maxObstacleSpawnCount)));
    PrewarmTemplates(obstacles, obstacleTotal);
    PrewarmTemplates(AICars, static_cast<int>(std::ceil(static_cast<double>(aiCarPoolPieces) *
                                                        std::max(aiCarSpawnCount, maxAICarSpawnCount))));
    // CreateItem picks a gate once in gateChance draws, so this stocks twice the expected number:
    // 24 obstacles at a chance of 8 give 6 gates where 3 are expected on average. With a chance of
    // zero or less that draw is never made and nothing is stocked.
    if (gate && gateChance > 0) {
        std::vector<Ref<GameObject>> only{gate};
        PrewarmTemplates(only, static_cast<int>(std::ceil(obstacleTotal * 2.0 / gateChance)));
    }
    // Room for everything the pools hold, so a run's placements and returns never allocate.
    size_t total = trackedItems_.size();
    for (ItemPool& p : pooledItems_) {
        // Freezes the count at this point, so the stats can report whatever is created later as
        // made after the pre-warm.
        p.prewarmed = p.created;
        p.idle.reserve(static_cast<size_t>(p.created) + 16);
    }
    activeItemsByPiece_.reserve(4);
    // These entries have no piece yet. PieceEntry treats an entry without a piece as free and
    // hands it out together with its reserved list.
    for (int i = 0; i < 3; ++i) activeItemsByPiece_.emplace_back().items.reserve(total + 16);
    // One point per hazard or traffic car at the highest counts, as SpawnObstacles and SpawnAICars
    // both append to this list.
    hazardPoints_.reserve(static_cast<size_t>(std::max(obstacleSpawnCount, maxObstacleSpawnCount) +
                                              std::max(aiCarSpawnCount, maxAICarSpawnCount)));
    // The road grid has xCount columns of zCount + 1 vertices. The spawn steps assign exactly this
    // many marks, which then fit in the reserved room.
    const size_t n = static_cast<size_t>(std::max(xCount(), 0)) * static_cast<size_t>(std::max(zCount(), 0) + 1);
    usedVertices_.reserve(n);
    occupiedVertices_.reserve(n);
}

// Finds the pool by template identity and adds an empty one for a template not seen before.
// Callers keep the index, since growing a vector of pools would invalidate references into it.
int WorldGenerator::GetPool(GameObject* itemTemplate) {
    for (size_t i = 0; i < pooledItems_.size(); ++i)
        if (pooledItems_[i].itemTemplate.get() == itemTemplate) return static_cast<int>(i);
    ItemPool& p = pooledItems_.emplace_back();
    p.itemTemplate = itemTemplate;
    return static_cast<int>(pooledItems_.size() - 1);
}

// Clones the template and caches what placement needs, so that later spawns need not search the
// hierarchy. The new item is not put on the idle list: PrewarmTemplates does that itself, while
// AcquireItem hands the item straight out.
int WorldGenerator::CreatePooledInstance(int pool) {
    ItemPool& p = pooledItems_[static_cast<size_t>(pool)];
    GameObject* tmpl = p.itemTemplate.get();
    GameObject* inst = GameObject::Instantiate(tmpl, pooledItemRoot.get());
    inst->SetActive(false);
    ++p.created;
    // Held by pointer so that the item and its traffic bodies keep their addresses while
    // trackedItems_ grows.
    auto tracked = std::make_unique<TrackedItem>();
    TrackedItem& item = *tracked;
    item.gameObject = inst;
    item.transform = inst->transform();
    item.pool = pool;
    // AcquireItem restores this scale at every reuse, so a change made during one use does not
    // carry over into the next.
    item.originalScale = inst->transform()->localScale();
    std::vector<MeshRenderer*> renderers;
    inst->GetComponentsInChildren<MeshRenderer>(renderers, true);
    for (MeshRenderer* r : renderers) item.renderers.emplace_back(r);
    std::vector<Collider*> colliders;
    inst->GetComponentsInChildren<Collider>(colliders, true);
    // Created at full size, parallel to the colliders: body i always belongs to collider i, and
    // RegisterTrafficObstacle depends on that match.
    item.trafficObstacles = std::vector<TrafficClearance::Body>(colliders.size());
    for (size_t i = 0; i < colliders.size(); ++i) {
        item.colliders.emplace_back(colliders[i]);
        item.trafficObstacles[i].collider = colliders[i];
    }
    item.isGate = tmpl == gate.get() || inst->GetComponent<Gate>() != nullptr;
    if (Gate* g = inst->GetComponent<Gate>()) g->player = player;
    if (AICar* car = inst->GetComponent<AICar>()) {
        item.car = car;
        // Added once at creation and only where the template lacks it, so reused items never
        // gather duplicates.
        if (!inst->GetComponent<NearMissScoreTarget>()) inst->AddComponent<NearMissScoreTarget>();
        car->CacheTrafficBody();
    }
    std::vector<Obstacle*> hazards;
    inst->GetComponentsInChildren<Obstacle>(hazards, true);
    // One Obstacle anywhere in the hierarchy, inactive children included, makes the whole item a
    // hazard. CreateItem then aligns it to the surface and SpawnObstacles records its point for
    // the coins.
    item.isHazard = !hazards.empty();
    for (Obstacle* o : hazards)
        if (!o->gameObject()->GetComponent<NearMissScoreTarget>()) o->gameObject()->AddComponent<NearMissScoreTarget>();
    ApplyShadowStyle(item);
    const int index = static_cast<int>(trackedItems_.size());
    // Instances are mapped to their index in trackedItems_, which is how Tracked, ReturnItemToPool
    // and TransferSpawnedItem tell pooled items from foreign objects.
    itemByInstance_[inst] = index;
    trackedItems_.push_back(std::move(tracked));
    return index;
}

// The flat "Fake Shadow" objects under traffic and gates on every tier: a shadow map of the
// whole road's items cost the high tier a third more of its frame on a software rasteriser.
// On the high tier the items still cast, for a sun set up with a map of its own.
void WorldGenerator::ApplyShadowStyle(TrackedItem& item) {
    const bool high = Services().quality().IsHigh();
    for (const Ref<MeshRenderer>& ref : item.renderers) {
        MeshRenderer* r = ref.get();
        if (!r) continue;
        // Searching backwards from position 0 is a prefix test: "Fake Shadow 2" matches, "Old Fake
        // Shadow" does not.
        if (r->gameObject()->name.rfind("Fake Shadow", 0) == 0) r->gameObject()->SetActive(true);
        else r->shadowCastingMode = high ? ShadowCastingMode::On : ShadowCastingMode::Off;
    }
}

// Tries the requested pool first, then the idle items of the alternatives, and creates a new
// instance only when all of them are empty. The item may therefore come from another template than
// the one asked for. It is returned unlisted and not activated, so the caller must pass it to
// ActivateItem or give it back.
int WorldGenerator::AcquireItem(int pool, const std::vector<Ref<GameObject>>* alternatives) {
    auto pop = [this](int p) -> int {
        std::vector<int>& idle = pooledItems_[static_cast<size_t>(p)].idle;
        // Takes from the back, so the item returned last is reused first. Entries whose instance
        // is gone are dropped for good on the way.
        while (!idle.empty()) {
            const int i = idle.back();
            idle.pop_back();
            TrackedItem& item = *trackedItems_[static_cast<size_t>(i)];
            item.inPool = false;
            if (item.gameObject) return i;  // skip destroyed instances
        }
        return -1;
    };
    int item = pop(pool);
    if (item < 0 && alternatives && !alternatives->empty()) {
        const int n = static_cast<int>(alternatives->size());
        // A random start with wrap-around spreads the borrowing: with 3 alternatives and start 2
        // the order is 2, 0, 1.
        const int start = Random::Range(0, n);
        GameObject* requested = pooledItems_[static_cast<size_t>(pool)].itemTemplate.get();
        for (int k = 0; k < n && item < 0; ++k) {
            GameObject* alt = (*alternatives)[static_cast<size_t>((start + k) % n)].get();
            if (!alt || alt == requested) continue;
            item = pop(GetPool(alt));
        }
    }
    if (item < 0) item = CreatePooledInstance(pool);
    TrackedItem& t = *trackedItems_[static_cast<size_t>(item)];
    if (Transform* tr = t.transform.get()) tr->SetLocalScale(t.originalScale);
    return item;
}

// Returns the index of the piece's item list. With create set, a piece without a list takes over a
// slot whose piece is gone, or a new one if there is none. The free slot is used only after the
// full scan, so a piece already listed never gets a second list.
int WorldGenerator::PieceEntry(const GameObject* piece, bool create) {
    int free = -1;
    for (size_t i = 0; i < activeItemsByPiece_.size(); ++i) {
        GameObject* p = activeItemsByPiece_[i].piece.get();
        if (p == piece) return static_cast<int>(i);
        if (!p && free < 0) free = static_cast<int>(i);
    }
    if (!create || !piece) return -1;
    if (free < 0) {
        activeItemsByPiece_.emplace_back();
        free = static_cast<int>(activeItemsByPiece_.size() - 1);
    }
    activeItemsByPiece_[static_cast<size_t>(free)].piece = const_cast<GameObject*>(piece);
    // Clearing keeps the vector's capacity, so the room reserved by PrewarmItemPools is still
    // there for the next piece.
    activeItemsByPiece_[static_cast<size_t>(free)].items.clear();
    return free;
}

// Lists the item under its piece and switches it on. The piece must not be null, because the entry
// is used as an index unchecked. CreateItem and CreateAICar set parent, position and rotation
// first, so an item does not become active at its previous place.
void WorldGenerator::ActivateItem(int index, GameObject* piece) {
    TrackedItem& item = *trackedItems_[static_cast<size_t>(index)];
    const int entry = PieceEntry(piece, true);
    item.owner = entry;
    item.inPool = false;
    activeItemsByPiece_[static_cast<size_t>(entry)].items.push_back(index);
    for (const Ref<MeshRenderer>& r : item.renderers)
        if (MeshRenderer* mr = r.get()) mr->SetEnabled(true);
    if (GameObject* go = item.gameObject.get()) go->SetActive(true);
}

// Gives null for anything not made by CreatePooledInstance. The pointer serves only as a lookup
// key and is not dereferenced.
const WorldGenerator::TrackedItem* WorldGenerator::Tracked(const GameObject* instance) const {
    auto it = itemByInstance_.find(instance);
    return it == itemByInstance_.end() ? nullptr : trackedItems_[static_cast<size_t>(it->second)].get();
}

// Undoes placement: the item leaves its piece's list and the traffic grid, is switched off and
// becomes idle. It also serves items that were acquired but never activated, and a second call for
// the same item changes nothing in the lists.
void WorldGenerator::ReturnItemToPool(GameObject* instance) {
    auto it = itemByInstance_.find(instance);
    if (it == itemByInstance_.end()) return;  // not one of ours
    const int index = it->second;
    TrackedItem& item = *trackedItems_[static_cast<size_t>(index)];
    if (item.owner >= 0) {
        std::vector<int>& list = activeItemsByPiece_[static_cast<size_t>(item.owner)].items;
        // Searched from the back because ReleaseItemsForPiece always returns the last entry, which
        // is then found at once. Stepping the reverse iterator on by one before base() yields the
        // forward iterator to the same element.
        auto pos = std::find(list.rbegin(), list.rend(), index);
        if (pos != list.rend()) list.erase(std::next(pos).base());
        item.owner = -1;
    }
    // Without this the grid would go on listing boxes of an item that is no longer on the road,
    // and they would still count in sweeps.
    for (TrafficClearance::Body& b : item.trafficObstacles) b.Remove();
    if (AICar* car = item.car.get()) car->trafficBody.Remove();
    if (GameObject* go = item.gameObject.get()) go->SetActive(false);
    if (!item.inPool) {
        pooledItems_[static_cast<size_t>(item.pool)].idle.push_back(index);
        item.inPool = true;
    }
}

// Empties the list from the back, relying on ReturnItemToPool to remove each entry. The entry
// itself stays assigned to the piece, ready for its next population.
void WorldGenerator::ReleaseItemsForPiece(Transform* piece) {
    if (!piece) return;
    const int entry = PieceEntry(piece->gameObject(), false);
    if (entry < 0) return;
    std::vector<int>& list = activeItemsByPiece_[static_cast<size_t>(entry)].items;
    while (!list.empty()) {
        const size_t before = list.size();
        GameObject* go = trackedItems_[static_cast<size_t>(list.back())]->gameObject.get();
        if (go) ReturnItemToPool(go);
        // An unchanged size means nothing was returned; dropping the entry here keeps the loop
        // from running forever.
        if (list.size() == before) {
            // A destroyed instance: forget it here.
            trackedItems_[static_cast<size_t>(list.back())]->owner = -1;
            list.pop_back();
        }
    }
}

// Moves only the bookkeeping, so that the item is released with the new piece instead of the old
// one. The transform's parent is left alone, and idle items are ignored.
void WorldGenerator::TransferSpawnedItem(GameObject* instance, Transform* oldPiece, Transform* newPiece) {
    auto it = itemByInstance_.find(instance);
    if (it == itemByInstance_.end() || !newPiece) return;
    const int index = it->second;
    TrackedItem& item = *trackedItems_[static_cast<size_t>(index)];
    if (item.owner < 0) return;
    const int from = oldPiece ? PieceEntry(oldPiece->gameObject(), false) : item.owner;
    // The piece named by the caller and the recorded owner may differ, so the item is taken off
    // both lists. When they are the same, the second pass finds nothing.
    for (int e : {from, item.owner}) {
        if (e < 0) continue;
        std::vector<int>& list = activeItemsByPiece_[static_cast<size_t>(e)].items;
        auto pos = std::find(list.begin(), list.end(), index);
        if (pos != list.end()) list.erase(pos);
    }
    // Done before a list reference is taken, since PieceEntry may add an entry and move the
    // others.
    const int to = PieceEntry(newPiece->gameObject(), true);
    std::vector<int>& list = activeItemsByPiece_[static_cast<size_t>(to)].items;
    if (std::find(list.begin(), list.end(), index) == list.end()) list.push_back(index);
    item.owner = to;
}

int WorldGenerator::ItemCountOn(const Transform* piece) const {
    if (!piece) return 0;
    for (const PieceItems& e : activeItemsByPiece_)
        if (e.piece.get() == piece->gameObject()) return static_cast<int>(e.items.size());
    return 0;
}

// Gives null for an index out of range, and also for a listed item whose instance has been
// destroyed.
GameObject* WorldGenerator::ItemOn(const Transform* piece, int i) const {
    if (!piece) return nullptr;
    for (const PieceItems& e : activeItemsByPiece_)
        if (e.piece.get() == piece->gameObject() && i >= 0 && i < static_cast<int>(e.items.size()))
            return trackedItems_[static_cast<size_t>(e.items[static_cast<size_t>(i)])]->gameObject.get();
    return nullptr;
}

int WorldGenerator::LiveItemCount() const {
    int n = 0;
    for (const PieceItems& e : activeItemsByPiece_) n += static_cast<int>(e.items.size());
    return n;
}

// ---- population ----

float WorldGenerator::Difficulty() const {
    // Without a ground tone the difficulty is 0, which keeps spawn counts at their start values
    // and IsTrafficPathOffscreen at false.
    const GroundColorProgress* g = groundTone.get();
    return g ? g->Progress() : 0.0f;
}

// Runs obstacles, traffic and coins in that order, since the later steps build on the hazard
// points left by the earlier ones. With itemSpawnFrames at 1 everything happens in one frame, at 2
// traffic and coins share the second, and at 3 each step has its own. The vertex and normal arrays
// must stay alive until the last step.
Routine WorldGenerator::SpawnItems(const std::vector<Vector3>* vertices, const std::vector<Vector3>* normals) {
    Ref<GameObject> piece = currentCylinder;
    if (!piece || !vertices || !normals) co_return;
    // Read once, so obstacles and traffic on a piece are scaled by the same value even when they
    // spawn in different frames.
    const float difficulty = Difficulty();
    const int obstacleCount = ScaleCount(obstacleSpawnCount, maxObstacleSpawnCount, difficulty);
    const int trafficCount = ScaleCount(aiCarSpawnCount, maxAICarSpawnCount, difficulty);
    // Shared by all three steps, so one population has to finish before another starts.
    hazardPoints_.clear();
    ++spawnCosts_.populations;
    // Each step ends by handing its new colliders to the physics world, so their shapes are
    // built in this frame and not in the next, otherwise steady, one.
    Clock::time_point t0 = Clock::now();
    SpawnObstacles(piece.get(), *vertices, *normals, obstacleCount);
    Physics::SyncTransforms();
    AddCost(MsSince(t0), spawnCosts_.obstacleMs, spawnCosts_.obstacleMaxMs);
    ++spawnCosts_.steps;
    if (itemSpawnFrames > 1) co_await NextFrame{};
    // The piece may have been destroyed while the coroutine waited, so it is checked again after
    // each possible wait.
    if (!piece) co_return;
    t0 = Clock::now();
    SpawnAICars(piece.get(), vertices, normals, trafficCount);
    Physics::SyncTransforms();
    AddCost(MsSince(t0), spawnCosts_.trafficMs, spawnCosts_.trafficMaxMs);
    ++spawnCosts_.steps;
    if (itemSpawnFrames > 2) co_await NextFrame{};
    if (!piece) co_return;
    t0 = Clock::now();
    SpawnCoins(piece.get(), *vertices, *normals);
    Physics::SyncTransforms();
    AddCost(MsSince(t0), spawnCosts_.coinMs, spawnCosts_.coinMaxMs);
    ++spawnCosts_.steps;
}

// Picks a random start and scans on, wrapping round, to the first unmarked vertex. Each vertex is
// marked as it is handed out, even if the caller then rejects it, so the spawn loops end after one
// pass over the grid at the latest.
bool WorldGenerator::TryGetUnusedSpawnVertex(int& x, int& z, int& index) {
    const int n = static_cast<int>(usedVertices_.size());
    if (n <= 0) return false;
    const int start = Random::Range(0, n);
    for (int k = 0; k < n; ++k) {
        const int i = (start + k) % n;
        if (usedVertices_[static_cast<size_t>(i)]) continue;
        usedVertices_[static_cast<size_t>(i)] = 1;
        // Vertices are stored column by column: with zCount 10 there are 11 rows, and index 25 is
        // x 2, z 3.
        const int rows = zCount() + 1;
        x = i / rows;
        z = i % rows;
        index = i;
        return true;
    }
    return false;
}

bool WorldGenerator::InStartClearZone(const Transform* piece, const Vector3& local) const {
    // Negative infinity switches the zone off. Otherwise the test uses world z, so the answer
    // depends on where the piece stands now.
    if (startClearZ == -Mathf::Infinity) return false;
    return piece->TransformPoint(local).z <= startClearZ;
}

const GameObject* WorldGenerator::PreviousPieceOf(const GameObject* piece) const {
    // For the piece in slot 0 itself the answer is null, and there is no earlier piece to test
    // against.
    const GameObject* rear = pieces[0].get();
    return rear && rear != piece ? rear : nullptr;
}

// A piece starts on the end of the one before it, so what sits near its start may reach
// into boxes listed in the previous piece's grid.
bool WorldGenerator::OverlapsPreviousPiece(const GameObject* piece, const TrafficClearance::Shape& shape,
                                           const AICar* self) {
    // Only a shape whose near edge lies within the first bin length of the piece is tested; the
    // rest skip the sweep.
    if (shape.bounds.center.z - shape.bounds.extents.z > TrafficClearance::BinLength) return false;
    const GameObject* prev = PreviousPieceOf(piece);
    if (!prev) return false;
    TrafficClearance* grid = GetTrafficClearance(prev->transform());
    if (!grid) return false;
    // Moves the shape into the previous piece's coordinates: on a road of length 100, z 2 here is
    // z 102 there.
    const TrafficClearance::Shape there = shape.AtZOffset(PieceLength());
    // Sweeping from a place to the same place is a plain overlap test, and any result below 1
    // counts as a hit.
    return grid->Sweep(self, there, there) < 1.0f;
}

// Draws vertices until enough items are placed or none are left, so a piece may end up with fewer
// than count. The vertices array must cover the whole grid, as it is indexed without a check.
void WorldGenerator::SpawnObstacles(GameObject* piece, const std::vector<Vector3>& vertices,
                                    const std::vector<Vector3>& normals, int count) {
    if (count <= 0 || (!gate && obstacles.empty())) return;
    // Without a road collider gates are still spawned, but placed like other items and without
    // their posts being aligned.
    MeshCollider* gateRoad = gate ? piece->GetComponent<MeshCollider>() : nullptr;
    const size_t n = static_cast<size_t>(std::max(xCount(), 0)) * static_cast<size_t>(std::max(zCount(), 0) + 1);
    usedVertices_.assign(n, 0);
    int placed = 0, x = 0, z = 0, index = 0;
    while (placed < count && TryGetUnusedSpawnVertex(x, z, index)) {
        const Vector3& p = vertices[static_cast<size_t>(index)];
        if (InStartClearZone(piece->transform(), p)) continue;
        bool hazard = false;
        if (!CreateItem(piece, gateRoad, vertices, normals, x, z, hazard)) continue;
        // Other items count towards the total too, but only hazards leave a point for the coin
        // placement.
        if (hazard) hazardPoints_.push_back(p);
        ++placed;
    }
}

// Tries to put one obstacle or gate on a vertex. On false nothing new is left on the piece, and
// the caller moves on to another vertex.
bool WorldGenerator::CreateItem(GameObject* piece, MeshCollider* gateRoad, const std::vector<Vector3>& vertices,
                                const std::vector<Vector3>& normals, int x, int z, bool& hazard) {
    hazard = false;
    const int xc = xCount(), zc = zCount();
    const size_t k = static_cast<size_t>(x) * static_cast<size_t>(zc + 1) + static_cast<size_t>(z);
    Vector3 p = vertices[k];
    // A vertex on the tube's axis has no direction towards the axis, and normalising the zero
    // vector below would not give a usable one.
    if ((p.x == 0.0f && p.y == 0.0f) || IsRestrictedLane(x, xc)) return false;
    // The last row lies on the next piece's first row: one item there is enough.
    if (z >= zc) return false;

    GameObject* chosen = nullptr;
    // The upper bound is exclusive, so a gateChance of 5 gives a gate in one draw out of five.
    // Without obstacles every item is a gate.
    if (gate && gateChance > 0 && Random::Range(0, gateChance) == 0) chosen = gate.get();
    else if (!obstacles.empty()) chosen = obstacles[static_cast<size_t>(Random::Range(0, static_cast<int>(obstacles.size())))].get();
    else chosen = gate.get();
    if (!chosen) return false;
    // A gate's posts are seated on this piece alone: on the first row one would hang over the seam.
    if (chosen == gate.get() && gateRoad && z == 0) return false;

    const int index = AcquireItem(GetPool(chosen), &obstacles);
    TrackedItem& item = *trackedItems_[static_cast<size_t>(index)];
    GameObject* inst = item.gameObject.get();
    // An empty gate pool can be served by an obstacle, so the instance itself is asked for its
    // Gate; a substitute is then placed as an obstacle.
    Gate* gateComponent = chosen == gate.get() ? inst->GetComponent<Gate>() : nullptr;
    const bool seatGate = gateComponent && gateRoad;
    if (seatGate) {
        const float length = PieceLength();
        const float m = std::min(0.001f, length / 2.0f);
        // Keeps the gate just inside both ends of the piece: a length of 50 allows 0.001 to
        // 49.999. For a tiny length the margin shrinks to half of it, so the lower bound never
        // passes the upper.
        p.z = std::clamp(p.z, m, length - m);
    }

    // Up along the surface normal (towards the axis), leaning towards world up.
    Vector3 radial(-p.x, -p.y, 0.0f);
    radial = glm::normalize(radial);
    Vector3 up = k < normals.size() ? SafeNormalize(normals[k]) : radial;
    // A missing or degenerate normal has a squared length near 0 instead of 1, and the direction
    // towards the axis replaces it. The next check flips normals that point out of the tube.
    if (glm::dot(up, up) < 0.5f) up = radial;
    if (glm::dot(up, radial) < 0.0f) up = -up;
    Transform* t = inst->transform();
    t->SetParent(piece->transform(), false);
    t->SetLocalRotation(LookRotation(up, Vector3(0.0f, 1.0f, 0.0f)));
    t->SetLocalPosition(p);
    if (seatGate) gateComponent->AlignPostsToRoad(gateRoad, scale * static_cast<float>(xc));

    hazard = item.isHazard;
    ActivateItem(index, piece);
    // A seated gate is left out, because moving it now would undo the alignment of its posts.
    if (hazard && !seatGate) AlignObstacleWithSurface(item, piece->transform(), p, up);
    // A gate goes into the traffic grid like an obstacle: traffic keeps clear of it.
    if (hazard || item.isGate) {
        // Comes before the overlap test, which reads the shapes that this call stores in the
        // bodies.
        RegisterTrafficObstacle(item, piece);
        for (const TrafficClearance::Body& b : item.trafficObstacles) {
            if (!b.Listed() || !OverlapsPreviousPiece(piece, b.shape, nullptr)) continue;
            // Takes the item off the grid and the piece's list again, so a rejected item leaves no
            // boxes behind.
            ReturnItemToPool(inst);
            hazard = false;
            return false;
        }
    }
    return true;
}

// Shifts the item along the surface normal until its underside is level with where its pivot was.
// With a pivot in the middle of a box 2 high, lowest is -1 and the item rises by 1; a lowest of
// 0.3 lowers it by 0.3.
void WorldGenerator::AlignObstacleWithSurface(TrackedItem& item, const Transform* piece, const Vector3&,
                                              const Vector3& up) {
    Transform* t = item.transform.get();
    if (!t) return;
    const Vector3 n = SafeNormalize(piece->TransformDirection(up));
    const Vector3 pos = t->position();
    float lowest = Mathf::Infinity;
    for (const Ref<Collider>& ref : item.colliders) {
        Collider* c = ref.get();
        if (!c || c->isTrigger || !c->enabled() || c->kind() == ColliderKind::Wheel) continue;
        // The probe lies below the pivot by more than the collider's half diagonal, so the closest
        // point to it is taken on the underside.
        const Vector3 probe = pos - n * (glm::length(c->bounds().extents) + 1.0f);
        const Vector3 closest = c->ClosestPoint(probe);
        lowest = std::min(lowest, glm::dot(n, closest - pos));
    }
    // Without a solid, enabled collider there is nothing to measure, and the item stays on its
    // vertex.
    if (lowest == Mathf::Infinity) return;
    t->SetPosition(pos - n * lowest);
}

void WorldGenerator::RegisterTrafficObstacle(TrackedItem& item, GameObject* piece) {
    TrafficClearance* grid = GetTrafficClearance(piece->transform());
    if (!grid) return;
    // Shapes are stored in the piece's own space, so they stay valid when the piece moves as a
    // whole.
    const Matrix4 pieceFromWorld = piece->transform()->worldToLocalMatrix();
    for (size_t i = 0; i < item.colliders.size(); ++i) {
        Collider* c = item.colliders[i].get();
        // A gate's opening is listed too: traffic goes round a gate or waits before it, as at
        // an obstacle. Driven through, a long car's swinging tail or a tall one's roof (the
        // posts lean towards the tube's axis) would pass through a post.
        if (!c || (c->isTrigger && !item.isGate) || !c->enabled()) continue;
        Bounds local;
        if (!TrafficClearance::TryGetBounds(c, local)) continue;
        TrafficClearance::Body& body = item.trafficObstacles[i];
        body.collider = c;
        grid->Place(body, TrafficClearance::Shape(local, pieceFromWorld * c->transform()->localToWorldMatrix()));
    }
}

// Works like SpawnObstacles, but starts with fresh marks, so vertices used by obstacles are drawn
// again. A second set of marks records where cars really stand, because the lane change in
// CreateAICar can lead two draws to the same vertex.
void WorldGenerator::SpawnAICars(GameObject* piece, const std::vector<Vector3>* vertices,
                                 const std::vector<Vector3>* normals, int count) {
    if (count <= 0 || AICars.empty()) return;
    const size_t n = static_cast<size_t>(std::max(xCount(), 0)) * static_cast<size_t>(std::max(zCount(), 0) + 1);
    usedVertices_.assign(n, 0);
    occupiedVertices_.assign(n, 0);
    int placed = 0, x = 0, z = 0, index = 0;
    while (placed < count && TryGetUnusedSpawnVertex(x, z, index)) {
        if (InStartClearZone(piece->transform(), (*vertices)[static_cast<size_t>(index)])) continue;
        Vector3 spawnPoint;
        if (!CreateAICar(piece, vertices, normals, x, z, spawnPoint)) continue;
        hazardPoints_.push_back(spawnPoint);
        ++placed;
    }
}

// Keeps an allowed lane and otherwise tries neighbours at growing distance, wrapping round the
// tube. For a restricted lane 0 of 12 the order is 2, 10, 3, 9, 4, 8, 5, 7.
int WorldGenerator::GetAICarSpawnLane(int x) const {
    static constexpr int AICarLaneOffsets[] = {2, -2, 3, -3, 4, -4, 5, -5};
    const int xc = xCount();
    const int m = Mod(x, xc);
    if (!IsRestrictedLane(m, xc)) return m;
    for (int o : AICarLaneOffsets) {
        const int lane = Mod(x + o, xc);
        if (!IsRestrictedLane(lane, xc)) return lane;
    }
    // With no allowed lane in reach the restricted one is returned, and CreateAICar rejects it
    // with its own check.
    return m;
}

bool WorldGenerator::CreateAICar(GameObject* piece, const std::vector<Vector3>* vertices,
                                 const std::vector<Vector3>* normals, int x, int z, Vector3& spawnPoint) {
    const int xc = xCount(), zc = zCount();
    const int lane = GetAICarSpawnLane(x);
    const size_t b = static_cast<size_t>(lane) * static_cast<size_t>(zc + 1) + static_cast<size_t>(z);
    // Checked before a car is acquired, so a taken vertex costs no pool traffic.
    if (b >= occupiedVertices_.size() || occupiedVertices_[b]) return false;
    const Vector3 v = (*vertices)[b];
    Vector3 up(-v.x, -v.y, 0.0f);
    const float len = glm::length(up);
    if (len <= 1e-5f || IsRestrictedLane(lane, xc)) return false;
    up /= len;
    Vector3 normal = b < normals->size() ? SafeNormalize((*normals)[b]) : up;
    if (glm::dot(normal, normal) < 0.5f) normal = up;
    if (glm::dot(normal, up) < 0.0f) normal = -normal;
    const Vector3 forward = GetSurfaceForward(*vertices, lane, z, zc, normal);

    GameObject* chosen = AICars[static_cast<size_t>(Random::Range(0, static_cast<int>(AICars.size())))].get();
    if (!chosen) return false;
    const int index = AcquireItem(GetPool(chosen), &AICars);
    TrackedItem& item = *trackedItems_[static_cast<size_t>(index)];
    GameObject* inst = item.gameObject.get();
    Transform* t = inst->transform();
    t->SetParent(piece->transform(), false);
    t->SetLocalPosition(v);
    t->SetLocalRotation(LookRotation(forward, normal));
    AICar* car = item.car.get();
    if (!car) {
        Log::Error(inst->name + " has no AICar component.");
        ReturnItemToPool(inst);
        return false;
    }
    ActivateItem(index, piece);
    // The order matters: the path is set up first, and the overlap test then reads the body's
    // shape. If either fails, the car goes back to its pool.
    if (!car->InitializeSurfacePath(this, piece->transform(), vertices, normals, lane, zc, z, aiCarSpawnSurfaceOffset) ||
        (car->hasTrafficBody && OverlapsPreviousPiece(piece, car->trafficBody.shape, car))) {
        ReturnItemToPool(inst);
        return false;
    }
    // Marked only on success, so a later draw that leads to this vertex may still try it with
    // another car.
    occupiedVertices_[b] = 1;
    spawnPoint = v;
    return true;
}

void WorldGenerator::SpawnCoins(GameObject* piece, const std::vector<Vector3>& vertices,
                                const std::vector<Vector3>& normals) {
    // The hazard points now hold this piece's obstacles and cars, in the piece's own coordinates.
    if (coinPlacement) coinPlacement->SpawnCoins(*this, piece->transform(), vertices, normals, xCount(), zCount(), hazardPoints_);
}

// ---- traffic out of sight ----

bool WorldGenerator::IsTrafficPathOffscreen(const Vector3& from, const Vector3& to) {
    // Answers true only when the whole path is certain to be out of view; low difficulty, a
    // missing or inactive camera and a nearby path all give false.
    if (Difficulty() < 0.6f) return false;
    Camera* cam = gameplayCamera.get();
    if (!cam || !cam->isActiveAndEnabled()) return false;
    const Vector3 c = cam->transform()->position();
    const Vector3 df = c - from, dt = c - to;
    // Both values are squared distances, so 2025 means that each end must be at least 45 units
    // from the camera.
    if (glm::dot(df, df) < 2025.0f || glm::dot(dt, dt) < 2025.0f) return false;
    // The frustum planes are computed at the first request of a frame and shared by the later
    // ones.
    if (trafficViewFrame != Time::frameCount()) {
        GeometryUtility::CalculateFrustumPlanes(cam, trafficViewPlanes);
        trafficViewFrame = Time::frameCount();
    }
    // The box round both ends is padded by 7 units on every side: a path from z 50 to z 60 is
    // tested from 43 to 67.
    const Bounds box = Bounds::FromMinMax(glm::min(from, to) - Vector3(7.0f), glm::max(from, to) + Vector3(7.0f));
    return !GeometryUtility::TestPlanesAABB(trafficViewPlanes, box);
}

// Closes one frame's driving time and resets the sum, so it has to run once per frame. Frames
// without any driving count as well and lower the mean. The most-live figure is sampled here, so a
// peak between two calls is not seen.
void WorldGenerator::TrackDriveCost() {
    const double ms = trafficDriveMsThisFrame_;
    trafficDriveMsThisFrame_ = 0.0;
    spawnCosts_.driveMs += ms;
    spawnCosts_.driveMaxMs = std::max(spawnCosts_.driveMaxMs, ms);
    ++spawnCosts_.driveFrames;
    spawnCosts_.mostLive = std::max(spawnCosts_.mostLive, LiveItemCount());
}

}  // namespace rl
