// Gates: scoring by trigger contact and by the crossing check after each frame.
#include <gtest/gtest.h>

#include "analytics/analytics_events.h"
#include "audio/audio_manager.h"
#include "car/car.h"
#include "platform/physics/physics_fixture.h"
#include "profile/coin_wallet.h"
#include "profile/player_profile.h"
#include "run/game_manager.h"
#include "world/gate.h"
#include "services/game_services.h"

namespace rl::test {
namespace {

class GateTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        ConstructionScope scope;
        GameObject* carGo = GameObject::Create("Car");
        carGo->tag = "Player";
        car = carGo->AddComponent<Car>();
        gm = GameObject::Create("Game Manager")->AddComponent<GameManager>();
        gm->car = car;
        // The gate model's frame: local x along the road (world z), y across (world x), z up.
        GameObject* g = GameObject::Create("Gate");
        g->transform()->SetRotation(glm::quat_cast(glm::mat3(Vector3(0, 0, 1), Vector3(1, 0, 0), Vector3(0, 1, 0))));
        auto* box = g->AddComponent<BoxCollider>();
        box->isTrigger = true;
        box->center = Vector3(0.0f, 0.0f, 1.45f);
        box->size = Vector3(0.6f, 2.6f, 2.9f);  // the opening is 1.3 either side of the centre
        gate = g->AddComponent<Gate>();
        gate->player = car;  // as the generator hands it over
    }
    void TearDown() override {
        PhysicsTest::TearDown();
    }
    // The gate slides towards the car one frame at a time, from `from` to `to` along world z.
    void Slide(std::initializer_list<float> zs) {
        for (float z : zs) {
            gate->transform()->SetPosition(Vector3(0.0f, 0.0f, z));
            Steps(1);
        }
    }
    Car* car = nullptr;
    GameManager* gm = nullptr;
    Gate* gate = nullptr;
};

TEST_F(GateTest, CrossingWithinTheOpeningAndItsSideMargin) {
    struct Case {
        float carX;
        bool scores;
    };
    // 0.3 outside the trigger's edge is inside the 0.4 margin; 0.5 outside is not.
    for (Case c : {Case{0.0f, true}, {1.6f, true}, {-1.6f, true}, {1.8f, false}, {-1.8f, false}}) {
        SCOPED_TRACE(c.carX);
        gm->score = 0;
        gate->gameObject()->SetActive(false);
        gate->gameObject()->SetActive(true);
        car->transform()->SetPosition(Vector3(c.carX, 0.2f, 0.0f));
        Slide({2.0f, 1.0f, 0.4f, -0.2f, -0.8f});
        EXPECT_EQ(gm->score, c.scores ? 10 : 0);
    }
    EXPECT_EQ(Services().profile().CurrentRun().gatesPassed, 3);
}

TEST_F(GateTest, TriggerAndCrossingInOneFrameScoreOnce) {
    car->transform()->SetPosition(Vector3(0.0f, 0.2f, 0.0f));
    Slide({1.0f, 0.3f});
    BoxCollider* carBox = car->gameObject()->AddComponent<BoxCollider>();
    gate->OnTriggerEnter(*carBox);
    Slide({-0.3f, -1.0f});
    EXPECT_EQ(gm->score, 10);
    EXPECT_EQ(Services().profile().CurrentRun().gatesPassed, 1);
}

TEST_F(GateTest, GateFirstSeenBehindTheCarNeverScoresByCrossing) {
    car->transform()->SetPosition(Vector3(0.0f, 0.2f, 0.0f));
    Slide({-0.1f, -0.6f, -1.2f});
    EXPECT_EQ(gm->score, 0);
    // Taken from the pool again and seen ahead this time, it scores.
    gate->gameObject()->SetActive(false);
    gate->gameObject()->SetActive(true);
    Slide({1.0f, -0.1f});
    EXPECT_EQ(gm->score, 10);
    gate->gameObject()->SetActive(false);
    gate->gameObject()->SetActive(true);
    Slide({1.0f, -0.1f});
    EXPECT_EQ(gm->score, 20);
}

TEST_F(GateTest, NoCrossingWhileTheRunIsOverAndAFreshStartAfterARevive) {
    car->transform()->SetPosition(Vector3(0.0f, 0.2f, 0.0f));
    Slide({1.0f});
    car->inPlay = false;  // as the run controller says when the run ends
    Slide({0.5f, -0.1f});
    EXPECT_EQ(gm->score, 0);
    // Revived with the gate already past: its first frame only records where it is.
    car->inPlay = true;
    Slide({-0.5f, -1.0f});
    EXPECT_EQ(gm->score, 0);
}

}  // namespace
}  // namespace rl::test
