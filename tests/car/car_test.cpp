#include <gtest/gtest.h>

#include "car/car.h"
#include "platform/core/app.h"
#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include "platform/physics/physics_fixture.h"
#include "platform/physics/wheel_collider.h"

namespace rl::test {
namespace {

class CarTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        Input::Reset();
        Screen::SetSize(540, 960);
    }
    void TearDown() override {
        Input::Reset();
        PhysicsTest::TearDown();
    }

    // A car on four wheels, its pivot starting at `y`, over nothing unless a test adds a road.
    Car* MakeCar(float y, bool withBody = true) {
        ConstructionScope scope;
        GameObject* root = GameObject::Create("Car");
        root->tag = "Player";
        root->transform()->SetPosition({0.0f, y, 0.0f});
        Rigidbody* rb = nullptr;
        if (withBody) {
            rb = root->AddComponent<Rigidbody>();
            rb->mass = 1000.0f;
        }
        auto* car = root->AddComponent<Car>();
        car->rb = rb;
        car->rotateSpeed = 100;
        car->rotationAngle = 25;
        const Vector3 pos[4] = {{0.8f, 0.3f, 1.3f}, {-0.8f, 0.3f, 1.3f}, {0.8f, 0.3f, -1.3f}, {-0.8f, 0.3f, -1.3f}};
        for (const Vector3& p : pos) {
            GameObject* w = GameObject::Create("wheel");
            w->transform()->SetParent(root->transform(), false);
            w->transform()->SetLocalPosition(p);
            auto* wc = w->AddComponent<WheelCollider>();
            wc->radius = 0.35f;
            wc->suspensionDistance = 0.2f;
            wc->suspensionSpring.targetPosition = 0.5f;
            car->wheelColliders.emplace_back(wc);
        }
        for (int i = 0; i < 2; ++i) {
            GameObject* g = GameObject::Create("grass");
            g->transform()->SetParent(root->transform(), false);
            car->grassEffects[i] = g->transform();
        }
        return car;
    }
};

TEST_F(CarTest, TouchHalvesAndAxisTruncation) {
    ScriptedInput frames;  // runs the input frame, so the pad's axis reaches GetAxis
    Car* car = MakeCar(0.0f, false);
    Step(1);
    struct Case { float x; int target; };
    for (Case c : {Case{270.0f, -25}, {270.5f, 25}, {10.0f, -25}, {539.0f, 25}}) {
        Touch t;
        t.position = {c.x, 100.0f};
        car->UpdateTargetRotation(true, t);
        EXPECT_EQ(car->targetRotation, c.target) << c.x;
    }
    Input::SetControllerAxes(0.5f, 0.0f);
    Step(1);
    car->UpdateTargetRotation(false, Touch{});
    EXPECT_EQ(car->targetRotation, 12) << "0.5 x 25 truncates towards zero";
    Input::SetControllerAxes(-0.5f, 0.0f);
    Step(1);
    car->UpdateTargetRotation(false, Touch{});
    EXPECT_EQ(car->targetRotation, -12);
}

TEST_F(CarTest, SteeringRateScalesWithHalvesToEvenAndNeverStops) {
    struct Case { int speed; float multiplier; int out; };
    for (Case c : {Case{2, 0.2f, 1}, {1, 2.5f, 2}, {5, 0.5f, 2}, {7, 0.5f, 4}, {90, 1.0f, 90}, {3, 0.0f, 1}})
        EXPECT_EQ(Car::ScaledRotateSpeed(c.speed, c.multiplier), c.out) << c.speed << " x " << c.multiplier;
}

TEST_F(CarTest, YawEasesAtTheRateAndLockReturnsToZero) {
    Car* car = MakeCar(0.0f, false);
    ScriptedInput script;
    script.Touch(2, 200, {500.0f, 300.0f});  // right half
    Step(1, 0.05f);
    Step(2, 0.05f);  // frames 2-3: 0.1 s at 100 deg/s
    float yaw = car->transform()->localEulerAngles().y;
    EXPECT_NEAR(yaw, 10.0f, 0.6f);
    Step(10, 0.05f);
    EXPECT_NEAR(car->transform()->localEulerAngles().y, 25.0f, 0.01f);
    car->SteeringLocked = true;
    Step(1, 0.05f);
    EXPECT_EQ(car->targetRotation, 0);
    EXPECT_NEAR(car->transform()->localEulerAngles().y, 20.0f, 0.6f);
    Step(10, 0.05f);
    float e = car->transform()->localEulerAngles().y;
    EXPECT_NEAR(e > 180.0f ? e - 360.0f : e, 0.0f, 0.01f);
}

TEST_F(CarTest, RideHeightAndPoseResetOverARaisedRoad) {
    Ground(Grid(8, 8, 2.0f, 3.0f));
    Car* car = MakeCar(10.0f);
    Step(1, 0.02f);
    // Wheels hang from y 0.3 with radius 0.35 and half of 0.2 travel: bottoms 0.15 below the pivot.
    EXPECT_NEAR(car->GetRideHeight(), 0.15f, 1e-5f);
    float h = 0.0f;
    ASSERT_TRUE(car->TryGetRoadHeight(h));
    EXPECT_NEAR(h, 3.0f, 1e-4f);
    car->transform()->SetPositionAndRotation({0.0f, 7.0f, 0.0f}, Euler(10, 40, 5));
    car->rb->SetVelocity({0, -5, 0});
    car->ResetDrivingPose();
    EXPECT_NEAR(car->transform()->position().y, 3.0f + 0.15f + 0.1f, 1e-4f);
    EXPECT_NEAR(QuaternionAngle(car->transform()->rotation(), IdentityRotation()), 0.0f, 1e-3f);
    EXPECT_EQ(car->rb->velocity(), Vector3(0.0f));
    EXPECT_EQ(car->targetRotation, 0);
    // A road named otherwise is not the road.
    Engine::ResetForTests();
    Ground(Grid(8, 8, 2.0f, 3.0f), "Ramp");
    Car* other = MakeCar(10.0f);
    Step(1, 0.02f);
    EXPECT_FALSE(other->TryGetRoadHeight(h));
}

TEST_F(CarTest, AirborneRearWheelsDropEffectsAndPushTheBackDown) {
    Car* car = MakeCar(50.0f);
    Step(2, 0.02f);
    EXPECT_FALSE(car->grassEffects[0]->gameObject()->activeSelf());
    EXPECT_FALSE(car->grassEffects[1]->gameObject()->activeSelf());
    EXPECT_FALSE(car->skidMarkRoutine);
    // The back force adds to gravity: the car falls faster than free fall alone.
    EXPECT_LT(car->rb->velocity().y, -9.81f * 0.04f - 0.01f);
}

}  // namespace
}  // namespace rl::test

namespace rl::test {
namespace {

// The road under the car is teleported, never moved with a velocity: a bump can rise past
// the suspension's top within one step. The wheels must still find it and lift the car.
TEST_F(CarTest, ARoadThatJumpsAboveTheSuspensionTopLiftsTheCar) {
    GameObject* road = Ground(Grid(8, 8, 2.0f, 0.0f));
    Car* car = MakeCar(0.3f);
    Step(100, 0.02f);
    ASSERT_NEAR(car->transform()->position().y, car->GetRideHeight(), 0.1f);
    road->transform()->SetPosition({0.0f, 0.5f, 0.0f});  // above the wheels' tops at pivot + 0.3
    Step(100, 0.02f);
    EXPECT_NEAR(car->transform()->position().y, 0.5f + car->GetRideHeight(), 0.1f);
}

}  // namespace
}  // namespace rl::test
