/*
 * Checks how pickups are laid out on one world piece and what becomes of them: which lanes and
 * rows they take, coin or nut, reuse, payment on contact, and motion. The layout tests pass a
 * Grid's vertices and normals to CoinTrails::SpawnCoins with the fixture's pool and piece, then
 * read lanes and rows back from the pickups' positions through PlacedOn. The collecting and motion
 * tests skip the trails and call the pool's Spawn directly. SetUp seeds Random and configures the
 * pool before each test, so a layout depends on that seed and on the settings passed in.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine_fixture.h"
#include "platform/core/random.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "profile/car_selection_service.h"
#include "profile/coin_wallet.h"
#include "profile/player_profile.h"
#include "scenes/pickup_templates.h"
#include "world/coin_pickup.h"
#include "world/coin_pool.h"
#include "world/coin_trails.h"
#include "world/world_generator.h"
#include "services/game_services.h"

namespace rl::test {
namespace {

// A grid whose lane x and row z sit at (10 x, 0, 10 z), facing up: a pickup's lane and row
// read straight off its position.
struct Grid {
    // Counts of segments, not of vertices: each direction has one more vertex than its count, so
    // Grid(12, 48) holds 13 * 49 = 637.
    int xCount, zCount;
    std::vector<Vector3> vertices, normals;
    Grid(int xc, int zc) : xCount(xc), zCount(zc) {
        // x is the outer loop and z the inner one; At depends on this order.
        for (int x = 0; x <= xc; ++x)
            for (int z = 0; z <= zc; ++z) {
                vertices.emplace_back(10.0f * static_cast<float>(x), -5.0f, 10.0f * static_cast<float>(z));
                normals.emplace_back(0.0f, 1.0f, 0.0f);
            }
    }
    // Neighbouring rows are adjacent and neighbouring lanes are zCount + 1 apart. In Grid(4, 3),
    // At(2, 1) is index 2 * 4 + 1 = 9, the point (20, -5, 10). There is no range check, so x must
    // stay within 0..xCount and z within 0..zCount.
    Vector3 At(int x, int z) const { return vertices[static_cast<size_t>(x * (zCount + 1) + z)]; }
};

class CoinTrailsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Random::InitState(7);
        GameObject* root = GameObject::Create("Pool");
        pool = root->AddComponent<CoinPool>();
        pool->Configure(PickupTemplates::BuildCoin(), PickupTemplates::BuildNut(), 10, 5);
        piece = GameObject::Create("World piece")->transform();
    }
    void TearDown() override {
        EngineTest::TearDown();
    }
    // Lane, row and kind of every placed pickup, in placement order.
    struct Placed {
        int x, z;
        bool risky;
    };
    // Turns positions back into grid places by dividing by the 10-unit spacing and rounding, so
    // (30, -4.35, 20) reads as lane 3, row 2. The lift off the surface goes along y and does not
    // disturb this. A piece without pickups gives an empty list.
    std::vector<Placed> PlacedOn(Transform* p) const {
        std::vector<Placed> out;
        for (const auto& [owner, list] : pool->activeByPiece) {
            if (owner.get() != p) continue;
            for (const auto& c : list) {
                Vector3 pos = c->transform()->localPosition();
                out.push_back({static_cast<int>(std::lround(pos.x / 10.0f)), static_cast<int>(std::lround(pos.z / 10.0f)),
                               c->IsRisky()});
            }
        }
        return out;
    }
    CoinPool* pool = nullptr;
    Transform* piece = nullptr;
};

TEST_F(CoinTrailsTest, TrailsStayOffTheEndRowsAndTheRestrictedLanes) {
    Grid g(12, 48);
    CoinTrailSettings s;
    int placed = CoinTrails::SpawnCoins(pool, piece, g.vertices, g.normals, g.xCount, g.zCount, nullptr, 0, s);
    EXPECT_EQ(placed, 40);
    auto all = PlacedOn(piece);
    ASSERT_EQ(all.size(), 40u);
    // Rows 0 and 48 are the ends of the piece. The restricted lanes lie at a quarter and three
    // quarters of the lane count: 12 / 4 = 3 and 3 * 3 = 9.
    for (const Placed& p : all) {
        EXPECT_GE(p.z, 1);
        EXPECT_LT(p.z, 48);
        EXPECT_NE(p.x, 3);
        EXPECT_NE(p.x, 9);
        EXPECT_FALSE(p.risky) << "no hazards: every pickup is a coin";
    }
    // Lifted off the surface along its normal, upright on it.
    CoinPickup* first = pool->activeByPiece.front().second.front().get();
    EXPECT_NEAR(first->transform()->localPosition().y, -5.0f + 0.65f, 1e-5f);
    // Compares only the up axes, so the pickup may have any turn about the normal.
    EXPECT_NEAR(glm::dot(first->transform()->localRotation() * Vector3(0, 1, 0), Vector3(0, 1, 0)), 1.0f, 1e-4f);

    Grid flat(12, 1);
    EXPECT_EQ(CoinTrails::SpawnCoins(pool, piece, flat.vertices, flat.normals, 12, 1, nullptr, 0, s), 0)
        << "a piece of one segment has no inner row";
}

TEST_F(CoinTrailsTest, HazardsMakeRiskyPlacesAndClearAZone) {
    // Four usable places: lanes 0 and 2 (1 and 3 are restricted), rows 1 and 2.
    Grid g(4, 3);
    // Offsets are taken from the grid vertices, so the first two hazards land right on the limits,
    // 4 and 1.25, and show which side a tie falls on. The third is 0.5 away, inside the clearance.
    // Place (2, 2) is about 10 from its nearest hazard and so stays a plain coin.
    const Vector3 hazards[] = {
        g.At(0, 1) + Vector3(0.0f, 0.0f, 4.0f),   // exactly the risky distance from (0, 1)
        g.At(0, 2) + Vector3(1.25f, 0.0f, 0.0f),  // exactly the clearance from (0, 2)
        g.At(2, 1) + Vector3(0.0f, 0.5f, 0.0f),   // too close to (2, 1)
    };
    CoinTrailSettings s;
    // Asks for as many pickups as there are usable places; one place is blocked, so three can
    // result. The trail lengths fit the two inner rows.
    s.coinSpawnCount = 4;
    s.minCoinTrailLength = 1;
    s.maxCoinTrailLength = 2;
    CoinTrails::SpawnCoins(pool, piece, g.vertices, g.normals, g.xCount, g.zCount, hazards, 3, s);
    auto all = PlacedOn(piece);
    // Returns a pointer into `all`, or null when the place is empty, hence the ASSERTs before each
    // dereference.
    auto find = [&](int x, int z) -> const Placed* {
        for (const Placed& p : all)
            if (p.x == x && p.z == z) return &p;
        return nullptr;
    };
    ASSERT_TRUE(find(0, 1));
    EXPECT_TRUE(find(0, 1)->risky) << "at the risky distance: a nut";
    ASSERT_TRUE(find(0, 2));
    EXPECT_TRUE(find(0, 2)->risky) << "at the clearance: still a pickup";
    EXPECT_FALSE(find(2, 1)) << "closer than the clearance: nothing";
    ASSERT_TRUE(find(2, 2));
    EXPECT_FALSE(find(2, 2)->risky);
    EXPECT_EQ(all.size(), 3u) << "each place at most once";
    EXPECT_EQ(pool->activeByPiece.front().second.front()->value, 1);
}

TEST_F(CoinTrailsTest, DiagonalTrailsWrapAroundTheTube) {
    Grid g(12, 48);
    CoinTrailSettings s;
    s.curvedTrailChance = 1.0f;
    // Many diagonal trails, so that some meet the seam between lanes 11 and 0.
    s.coinSpawnCount = 200;
    CoinTrails::SpawnCoins(pool, piece, g.vertices, g.normals, g.xCount, g.zCount, nullptr, 0, s);
    auto all = PlacedOn(piece);
    bool wrapped = false;
    for (size_t i = 1; i < all.size(); ++i) {
        const Placed &a = all[i - 1], &b = all[i];
        // Relies on placement order: a step over the seam shows as two successive pickups one row
        // apart, in lanes 11 and 0 or the reverse.
        wrapped |= b.z == a.z + 1 && ((a.x == 11 && b.x == 0) || (a.x == 0 && b.x == 11));
    }
    EXPECT_TRUE(wrapped);
}

TEST_F(CoinTrailsTest, PoolReusesPickupsOfTheirOwnKind) {
    Grid g(12, 48);
    CoinTrailSettings s;
    const Vector3 hazard = g.At(5, 20);
    CoinTrails::SpawnCoins(pool, piece, g.vertices, g.normals, g.xCount, g.zCount, &hazard, 1, s);
    const int created = pool->createdCount;
    const int active = pool->ActiveCount(piece);
    ASSERT_GT(active, 0);
    pool->ReleaseForPiece(piece);
    EXPECT_EQ(pool->ActiveCount(), 0);
    // With nothing active, every pickup ever created must be idle in one of the two lists; a
    // smaller sum would mean one was lost.
    EXPECT_EQ(static_cast<int>(pool->availableCoins.size() + pool->availableNuts.size()), created);
    for (auto& c : pool->availableCoins) EXPECT_FALSE(c->IsRisky());
    for (auto& n : pool->availableNuts) EXPECT_TRUE(n->IsRisky());
    for (auto& c : pool->availableCoins) EXPECT_FALSE(c->gameObject()->activeSelf());
    // The seed from SetUp again, so the second population starts from the same random sequence. A
    // different layout could need more of one kind and raise createdCount for that reason alone.
    Random::InitState(7);
    CoinTrails::SpawnCoins(pool, piece, g.vertices, g.normals, g.xCount, g.zCount, &hazard, 1, s);
    EXPECT_EQ(pool->createdCount, created) << "the second population reuses the first one's pickups";
    // rfind with position 0 is a starts-with test.
    for (const auto& c : pool->activeByPiece.front().second)
        EXPECT_EQ(c->gameObject()->name.rfind(c->IsRisky() ? "Nut " : "Coin ", 0), 0u) << c->gameObject()->name;

    CoinPickup* one = pool->activeByPiece.front().second.front().get();
    pool->Recycle(one);
    // Counted after the first Recycle, so the second must change nothing. A pickup listed twice as
    // idle could be handed out to two places at once.
    const size_t idle = pool->availableCoins.size() + pool->availableNuts.size();
    pool->Recycle(one);
    EXPECT_EQ(pool->availableCoins.size() + pool->availableNuts.size(), idle) << "recycled once only";
}

TEST_F(CoinTrailsTest, WithoutBothTemplatesThePoolPlacesNothing) {
    GameObject* go = GameObject::Create("Bare pool");
    auto* bare = go->AddComponent<CoinPool>();
    bare->Configure(PickupTemplates::BuildCoin(), nullptr, 4, 4);
    EXPECT_FALSE(bare->IsReady());
    EXPECT_EQ(bare->Spawn(piece, Vector3(0.0f), Quaternion(1, 0, 0, 0), 1, false, 0, 0, 0, 1), nullptr);
    // Not even coins are made ahead, although their template is present.
    EXPECT_EQ(bare->createdCount, 0);
}

TEST_F(CoinTrailsTest, CollectingPaysOnceAndTheRadiusFollowsTheCar) {
    auto catalog = std::make_shared<CarCatalog>();
    catalog->cars.emplace_back();
    // Under the 0.05 floor, and set before Spawn because the radius is checked on the fresh
    // pickup.
    catalog->cars[0].coinCollectionRange = 0.01f;
    Services().carSelection().Configure(catalog);

    CoinPickup* coin = pool->Spawn(piece, Vector3(0.0f), Quaternion(1, 0, 0, 0), 3, false, 180, 0.12f, 3, 0.65f);
    ASSERT_TRUE(coin);
    EXPECT_FLOAT_EQ(coin->GetComponent<SphereCollider>()->radius, 0.05f) << "never below 0.05";
    EXPECT_TRUE(coin->GetComponent<SphereCollider>()->isTrigger);

    GameObject* car = GameObject::Create("Car");
    car->tag = "Player";
    GameObject* part = GameObject::Create("Bumper");
    // Only the parent carries the Player tag, so the pickup has to find the car from a collider on
    // an untagged child.
    part->transform()->SetParent(car->transform(), false);
    auto* bumper = part->AddComponent<BoxCollider>();
    GameObject* stranger = GameObject::Create("Traffic");
    auto* other = stranger->AddComponent<BoxCollider>();

    Services().coins().BeginRun();
    // The contacts are called directly, without a physics step, which fixes their order and
    // number.
    coin->OnTriggerEnter(*other);
    EXPECT_EQ(Services().coins().RunCoins(), 0) << "only the player's car collects";
    coin->OnTriggerEnter(*bumper);
    coin->OnTriggerEnter(*bumper);  // the same frame, another collider of the car
    // One payment of the coin's value, 3, where paying on both contacts would give 6.
    EXPECT_EQ(Services().coins().RunCoins(), 3);
    EXPECT_EQ(Services().profile().Data().totalCoins, 3);
    EXPECT_FALSE(coin->gameObject()->activeSelf());
    EXPECT_EQ(pool->ActiveCount(piece), 0);

    CoinPickup* nut = pool->Spawn(piece, Vector3(0.0f), Quaternion(1, 0, 0, 0), 1, true, 180, 0.12f, 3, 0.65f);
    nut->OnTriggerEnter(*bumper);
    EXPECT_EQ(Services().profile().Data().totalNuts, 1);
    EXPECT_EQ(Services().profile().CurrentRun().nutsCollected, 1);
}

TEST_F(CoinTrailsTest, PickupsSpinAndHopFromTheirRest) {
    CoinPickup* coin = pool->Spawn(piece, Vector3(0.0f), Quaternion(1, 0, 0, 0), 1, false, 90, 0.1f, 3, 0.65f);
    ASSERT_TRUE(coin->visual);
    const Vector3 rest = coin->visualRestPosition;
    float highest = 0.0f;
    for (int i = 0; i < 120; ++i) {
        Step(1);
        // The hop is read on `visual`, relative to its rest, while the spin is read below on the
        // pickup's own transform.
        Vector3 offset = coin->visual->localPosition() - rest;
        EXPECT_NEAR(offset.x, 0.0f, 1e-5f);
        EXPECT_GE(offset.y, -1e-5f);
        highest = std::max(highest, offset.y);
    }
    EXPECT_LE(highest, 0.532f + 1e-4f);
    EXPECT_GT(highest, 0.45f);
    EXPECT_FLOAT_EQ(CoinPickup::HopHeight(0.1f, 0.0f, 0.0f, 5.0f), 0.0f);
    // 120 steps of 1/60 s at 90 degrees per second make 180 degrees.
    EXPECT_NEAR(coin->transform()->localEulerAngles().y, std::fmod(90.0f * 120.0f / 60.0f, 360.0f), 0.5f);
}

}  // namespace
}  // namespace rl::test
