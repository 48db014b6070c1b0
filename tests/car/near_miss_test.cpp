// Near misses: the sideways sweeps, closeness to points and one score per hazard.
#include <gtest/gtest.h>

#include "analytics/analytics_events.h"
#include "audio/audio_manager.h"
#include "car/car.h"
#include "platform/physics/physics_fixture.h"
#include "profile/coin_wallet.h"
#include "profile/player_profile.h"
#include "run/game_manager.h"
#include "world/near_miss_score_target.h"
#include "world/obstacle.h"
#include "world/ai_car.h"
#include "world/road_layers.h"
#include "services/game_services.h"

namespace rl::test {
namespace {

class NearMissTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        {
            ConstructionScope scope;
            GameObject* carGo = GameObject::Create("Car");
            carGo->tag = "Player";
            car = carGo->AddComponent<Car>();
            car->obstacleMask = RoadLayers::HazardMask();
            car->sideBoxCastDistance = 4.0f;
            // Only the tests look: the car's own timer waits far longer than they run.
            car->_detectSideObjectTimer = -1e9f;
            gm = GameObject::Create("Game Manager")->AddComponent<GameManager>();
            gm->car = car;
        }
        Steps(1);  // the run controller starts listening to the car
    }
    void TearDown() override {
        PhysicsTest::TearDown();
    }
    // A 1 x 1 x 1 hazard whose near face is `gap` beyond the swept box's side (x = 0.5).
    GameObject* Hazard(float gap, float side = 1.0f) {
        GameObject* h = Box(Vector3(side * (1.0f + gap), 0.0f, 0.0f), Vector3(1.0f), false, false, "hazard");
        h->layer = RoadLayers::Traffic;
        h->AddComponent<Obstacle>();
        Physics::SyncTransforms();
        return h;
    }
    Car* car = nullptr;
    GameManager* gm = nullptr;
};

TEST_F(NearMissTest, ClosenessToPoints) {
    struct Case {
        float distance;  // of the hit, over a reach of 4
        int points;
    };
    // Closeness 1 - distance / 4: above 2/3 scores 3, above 1/3 scores 2, the rest 1, even at
    // the full reach (closeness 0) and beyond it (clamped).
    for (Case c : {Case{0.01f, 3}, {1.0f, 3}, {1.3f, 3}, {1.4f, 2}, {2.0f, 2}, {2.6f, 2}, {2.7f, 1}, {4.0f, 1},
                   {6.0f, 1}}) {
        SCOPED_TRACE(c.distance);
        GameObject* h = Hazard(10.0f);
        RaycastHit hit;
        hit.collider = h->GetComponent<Collider>();
        hit.distance = c.distance;
        hit.point = Vector3(1.0f);
        const int before = gm->score;
        car->AwardNearMissScore(hit);
        EXPECT_EQ(gm->score - before, c.points);
    }
    EXPECT_EQ(Services().profile().CurrentRun().nearMisses, 9);
}

TEST_F(NearMissTest, SweepsScoreEachHazardOnceAndOverlapsNotAtAll) {
    GameObject* right = Hazard(0.5f, 1.0f);  // closeness 0.875: 3 points
    GameObject* left = Hazard(3.0f, -1.0f);  // closeness 0.25: 1 point
    Hazard(-0.2f, 1.0f);                     // already touching the box where it starts
    car->CheckIsCloseToObject(0.1f);
    EXPECT_EQ(gm->score, 4);
    EXPECT_EQ(Services().profile().CurrentRun().nearMisses, 2);
    // Seen again in the next look: nothing more.
    car->CheckIsCloseToObject(0.1f);
    EXPECT_EQ(gm->score, 4);
    // Back on the road from its pool, the same hazard may score again.
    right->SetActive(false);
    right->SetActive(true);
    Physics::SyncTransforms();
    car->CheckIsCloseToObject(0.1f);
    EXPECT_EQ(gm->score, 7);
    EXPECT_TRUE(left->GetComponent<NearMissScoreTarget>()->scored);
}

TEST_F(NearMissTest, TrafficCarStandsForItsPartsAndAnUnmarkedHazardGetsAMarker) {
    GameObject* traffic = GameObject::Create("Traffic car");
    traffic->AddComponent<AICar>();
    GameObject* part = GameObject::Create("Bumper");
    part->transform()->SetParent(traffic->transform(), false);
    part->AddComponent<Obstacle>();
    GameObject* inner = GameObject::Create("Bumper collider");
    inner->transform()->SetParent(part->transform(), false);
    auto* c = inner->AddComponent<BoxCollider>();
    EXPECT_EQ(Car::GetNearMissTarget(c), traffic);
    RaycastHit hit;
    hit.collider = c;
    hit.distance = 2.0f;
    hit.point = Vector3(1.0f);
    car->AwardNearMissScore(hit);
    car->AwardNearMissScore(hit);
    EXPECT_EQ(gm->score, 2);
    ASSERT_NE(traffic->GetComponent<NearMissScoreTarget>(), nullptr);
    EXPECT_EQ(part->GetComponent<NearMissScoreTarget>(), nullptr);
}

TEST_F(NearMissTest, LookTimerRunsAtMostEveryTenthOfASecond) {
    car->_detectSideObjectTimer = 0.0f;
    Hazard(1.0f);
    // The interval of 0.5 s is used as 0.1 s: no look in the first four steps of 0.02 s, one
    // within the next two (the sum of five steps may fall a rounding short of 0.1).
    Steps(4);
    EXPECT_EQ(gm->score, 0);
    Steps(2);
    EXPECT_EQ(gm->score, 3);
}

}  // namespace
}  // namespace rl::test
