// What makes a run fair, in the whole Game scene: a hands-off car meets the road's hazards,
// a gate post brushed at speed neither flips the car nor ends the run, a car in the next lane
// is no near miss while a close pass is, and a car that has left the road ends its run.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "analytics/analytics_events.h"
#include "car/car.h"
#include "engine_fixture.h"
#include "platform/core/app.h"
#include "platform/core/random.h"
#include "platform/input/input.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "profile/player_profile.h"
#include "run/game_manager.h"
#include "world/gate.h"
#include "world/obstacle.h"
#include "world/road_layers.h"
#include "world/world_generator.h"
#include "fresh_services.h"
#include "services/game_services.h"

namespace rl::test {
namespace {

float Signed(float degrees) { return degrees > 180.0f ? degrees - 360.0f : degrees; }

class FairRunTest : public EngineTest {
protected:
    void TearDown() override {
        Input::Reset();
        EngineTest::TearDown();
    }

    void Load(uint32_t seed, bool emptyRoad) {
        Engine::ResetForTests();
        Input::Reset();
        test::FreshInstall();
        Screen::SetSize(540, 960);
        Random::InitState(seed);
        ASSERT_TRUE(SceneManager::LoadScene("Game"));
        Step(2);  // the scene loads, then its components start
        gen = GameObject::FindFirstObjectByType<WorldGenerator>();
        car = GameObject::FindFirstObjectByType<Car>();
        gm = GameObject::FindFirstObjectByType<GameManager>();
        ASSERT_TRUE(gen && car && gm);
        if (emptyRoad) {
            gen->obstacleSpawnCount = gen->maxObstacleSpawnCount = 0;
            gen->aiCarSpawnCount = gen->maxAICarSpawnCount = 0;
            gen->gateChance = 0;
            for (const Ref<GameObject>& piece : gen->pieces)
                if (GameObject* p = piece.get()) gen->ReleaseItemsForPiece(p->transform());
        }
    }

    Transform* RearPiece() const { return gen->pieces[0]->transform(); }
    float LaneStep() const { return 2.0f * Mathf::PI / static_cast<float>(gen->xCount()); }
    // The car's angle about the tube's axis in the rear piece's own frame.
    float CarAngle() const {
        const Vector3 l = RearPiece()->InverseTransformPoint(car->transform()->position());
        return std::atan2(l.y, l.x);
    }
    // The road under `angle` (rear piece's frame), `ahead` metres in front of the car: the
    // nearest vertex row of the nearest lane gives the surface's distance from the axis.
    Vector3 SurfacePoint(float angle, float ahead) const {
        const Vector3 carLocal = RearPiece()->InverseTransformPoint(car->transform()->position());
        const float z = carLocal.z + ahead;
        const WorldGenerator::AICarSurfaceData* s = gen->SurfaceOf(gen->pieces[0].get());
        const int lane = WorldGenerator::Mod(static_cast<int>(std::lround(angle / LaneStep())), gen->xCount());
        const int row = std::clamp(static_cast<int>(std::lround(z / (gen->scale * Mathf::PI))), 0, s->zCount);
        const Vector3& v = (*s->vertices)[static_cast<size_t>(lane * (s->zCount + 1) + row)];
        const float radius = std::hypot(v.x, v.y);
        return Vector3(radius * std::cos(angle), radius * std::sin(angle), z);
    }
    // A box hazard standing on the road, carried by the rear piece.
    GameObject* Hazard(float angle, float ahead, const Vector3& size, int layer) {
        const Vector3 at = SurfacePoint(angle, ahead);
        const Vector3 up = glm::normalize(Vector3(-at.x, -at.y, 0.0f));
        GameObject* h = GameObject::Create("Test hazard");
        h->layer = layer;
        h->transform()->SetParent(RearPiece(), false);
        h->transform()->SetLocalPosition(at + up * (size.y * 0.5f + 0.05f));
        h->transform()->SetLocalRotation(LookRotation(Vector3(0.0f, 0.0f, 1.0f), up));
        h->AddComponent<BoxCollider>()->size = size;
        h->AddComponent<Obstacle>();
        Physics::SyncTransforms();
        return h;
    }
    // Drives on until everything placed `ahead` metres in front has passed the car.
    void DriveBy(float ahead) { Step(static_cast<int>((ahead + 15.0f) / gen->globalSpeed * 60.0f)); }

    WorldGenerator* gen = nullptr;
    Car* car = nullptr;
    GameManager* gm = nullptr;
};

// Hands off, the car meets the road's hazards soon after the clear start, whatever the seed:
// it no longer starts on a lane where nothing is ever placed.
TEST_F(FairRunTest, AHandsOffRunMeetsAHazardSoonAfterTheClearStart) {
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        Load(seed, false);
        const int lane = WorldGenerator::Mod(static_cast<int>(std::lround(CarAngle() / LaneStep())), gen->xCount());
        EXPECT_FALSE(WorldGenerator::IsRestrictedLane(lane, gen->xCount())) << lane;
        const int limit = static_cast<int>((gen->startSafeTime + 15.0f) * 60.0f);
        int frame = 0;
        while (frame < limit && !gm->IsGameOver() && Services().profile().CurrentRun().nearMisses == 0) {
            Step(1);
            ++frame;
        }
        EXPECT_LT(frame, limit);
    }
}

// A gate's posts do not stop the player's car: brushed at speed a post leaves the car on its
// wheels and the run going, and the gate, driven through off centre or in the middle, scores once.
TEST_F(FairRunTest, AGatePostBrushedAtSpeedNeverEndsTheRun) {
    struct Case {
        const char* name;
        float side;     // where the gate's centre is, across the road from the car (metres)
    };
    // The body is 1.7 wide, the posts 1.45 either side of the gate's centre and 0.36 thick.
    for (Case c : {Case{"through the middle", 0.0f}, {"brushing the left post", 0.75f}, {"brushing the right post", -0.75f},
                   {"a post in the middle of the car", 1.45f}}) {
        SCOPED_TRACE(c.name);
        Load(1, true);
        GameObject* g = GameObject::Instantiate(gen->gate.get());
        ASSERT_NE(g, nullptr);
        const float ahead = 80.0f;
        const Vector3 under = SurfacePoint(CarAngle(), ahead);
        const float angle = CarAngle() + c.side / std::hypot(under.x, under.y);
        const Vector3 at = SurfacePoint(angle, ahead);
        const Vector3 up = glm::normalize(Vector3(-at.x, -at.y, 0.0f));
        Transform* t = g->transform();
        t->SetParent(RearPiece(), false);
        t->SetLocalRotation(LookRotation(up, Vector3(0.0f, 0.0f, 1.0f)));
        t->SetLocalPosition(at);
        g->GetComponent<Gate>()->player = gen->player;  // as the pools hand it over
        g->GetComponent<Gate>()->AlignPostsToRoad(gen->pieces[0]->GetComponent<MeshCollider>(), gen->scale * static_cast<float>(gen->xCount()));
        Physics::SyncTransforms();
        float roll = 0.0f, pitch = 0.0f;
        for (int f = 0; f < static_cast<int>((ahead + 15.0f) / gen->globalSpeed * 60.0f); ++f) {
            Step(1);
            const Vector3 e = car->transform()->localEulerAngles();
            roll = std::max(roll, std::fabs(Signed(e.z)));
            pitch = std::max(pitch, std::fabs(Signed(e.x)));
        }
        EXPECT_FALSE(gm->IsGameOver());
        EXPECT_LT(roll, 5.0f);
        EXPECT_LT(pitch, 5.0f);
        EXPECT_EQ(Services().profile().CurrentRun().gatesPassed, 1);
        EXPECT_EQ(Services().profile().CurrentRun().score, 10);
    }
}

// A near miss is a pass the player chose: a car or a barrier driven past straight in the next
// lane is none, a car passed with a small gap beside the body is one, the closer the more.
TEST_F(FairRunTest, ANearMissIsAClosePassNotTheNextLane) {
    struct Case {
        const char* name;
        float lanes;   // the hazard's centre, in lanes beside the car's (0 for a gap instead)
        float gap;     // between the sides, metres
        Vector3 size;  // across, up, along
        int nearMisses, points;
    };
    const Vector3 sedan(1.64f, 1.0f, 3.7f), truck(1.94f, 2.9f, 6.8f), barrier(2.5f, 1.28f, 0.8f);
    for (Case c : {Case{"a sedan in the next lane", 1.0f, 0.0f, sedan, 0, 0}, {"a truck in the next lane", -1.0f, 0.0f, truck, 0, 0},
                   {"a barrier in the next lane", 1.0f, 0.0f, barrier, 0, 0}, {"a sedan passed at 0.2 m", 0.0f, 0.2f, sedan, 1, 3},
                   {"a sedan passed at 0.7 m", 0.0f, 0.7f, sedan, 1, 1}, {"a truck passed at 0.5 m", 0.0f, -0.5f, truck, 1, 2}}) {
        SCOPED_TRACE(c.name);
        Load(1, true);
        const float ahead = 70.0f;
        const Vector3 under = SurfacePoint(CarAngle(), ahead);
        const float radius = std::hypot(under.x, under.y);
        float angle = CarAngle() + c.lanes * LaneStep();
        if (c.lanes == 0.0f) {
            const float across = 0.85f + std::fabs(c.gap) + c.size.x * 0.5f;
            angle = CarAngle() + std::copysign(across, c.gap) / radius;
        }
        Hazard(angle, ahead, c.size, RoadLayers::Traffic);
        DriveBy(ahead);
        EXPECT_FALSE(gm->IsGameOver());
        EXPECT_EQ(Services().profile().CurrentRun().nearMisses, c.nearMisses);
        EXPECT_EQ(Services().profile().CurrentRun().nearMissScore, c.points);
    }
}

// However it got there, a car below the road (or far above it, or pushed off its spot) has left
// it: the run ends as a crash with its own cause, for the report and for analytics.
TEST_F(FairRunTest, ACarThatLeftTheRoadEndsTheRun) {
    struct Case {
        const char* name;
        Vector3 move;
    };
    for (Case c : {Case{"below the road", Vector3(0.0f, -3.0f, 0.0f)}, {"far above it", Vector3(0.0f, 6.0f, 0.0f)},
                   {"off its spot", Vector3(0.0f, 0.0f, 1.0f)}}) {
        SCOPED_TRACE(c.name);
        Load(1, true);
        Step(30);
        ASSERT_FALSE(gm->IsGameOver());
        const Vector3 p = car->transform()->position() + c.move;
        car->transform()->SetPosition(p);
        car->rb->SetPosition(p);
        Step(1);
        EXPECT_TRUE(gm->IsGameOver());
        bool leftRoad = false;
        for (const AnalyticsRecord& e : Services().analytics().Recorded()) leftRoad |= e.name == "RaceCrashed" && e.detail == "LeftRoad";
        EXPECT_TRUE(leftRoad);
        std::string report;
        for (const auto& line : Application::Reporters()) report += line() + "\n";
        EXPECT_NE(report.find("run: crashed out: the car left the road"), std::string::npos) << report;
    }
}

}  // namespace
}  // namespace rl::test
