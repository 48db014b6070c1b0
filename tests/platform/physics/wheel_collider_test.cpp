// A body carried by four ray-cast wheels on a road mesh that slides under it.
#include <gtest/gtest.h>

#include "physics_fixture.h"
#include "platform/physics/wheel_collider.h"

namespace rl::test {
namespace {

class WheelColliderTest : public PhysicsTest {
protected:
    struct Car {
        GameObject* root;
        Rigidbody* rb;
        WheelCollider* wheels[4];
    };
    static Car MakeCar(const Vector3& at) {
        Car car{};
        car.root = GameObject::Create("car");
        car.root->transform()->SetPosition(at);
        auto* body = car.root->AddComponent<BoxCollider>();
        body->center = Vector3(0.0f, 0.5f, 0.0f);
        body->size = Vector3(1.6f, 0.6f, 3.6f);
        car.rb = car.root->AddComponent<Rigidbody>();
        car.rb->mass = 1000.0f;
        const Vector3 spots[4] = {{0.8f, 0.0f, 1.2f}, {-0.8f, 0.0f, 1.2f}, {0.8f, 0.0f, -1.2f}, {-0.8f, 0.0f, -1.2f}};
        for (int i = 0; i < 4; ++i) {
            GameObject* w = GameObject::Create("wheel");
            w->transform()->SetParent(car.root->transform(), false);
            w->transform()->SetLocalPosition(spots[i]);
            car.wheels[i] = w->AddComponent<WheelCollider>();
            car.wheels[i]->radius = 0.35f;
            car.wheels[i]->suspensionDistance = 0.3f;
        }
        return car;
    }
    // Pivot height at rest: the wheel radius plus the spring's rest extension less its sag under load.
    static float ExpectedRideHeight(const Car& car) {
        const WheelCollider* w = car.wheels[0];
        float sag = car.rb->mass * 9.81f / 4.0f / w->suspensionSpring.spring;
        return w->radius + w->suspensionDistance * (1.0f - w->suspensionSpring.targetPosition) - sag;
    }
};

TEST_F(WheelColliderTest, RestsAtItsRideHeightAndStaysWhileTheRoadIsTeleportedAlongZ) {
    GameObject* road = Ground(Grid(20, 100, 1.0f));  // 20 x 100 m, 4,000 triangles
    Car car = MakeCar(Vector3(0.0f, 1.0f, 0.0f));
    Steps(150);
    float expected = ExpectedRideHeight(car);
    Vector3 rest = car.root->transform()->position();
    EXPECT_NEAR(rest.y, expected, 0.01f);
    for (WheelCollider* w : car.wheels) {
        EXPECT_TRUE(w->isGrounded());
        WheelHit hit;
        ASSERT_TRUE(w->GetGroundHit(hit));
        EXPECT_EQ(hit.collider, road->GetComponent<MeshCollider>());
        EXPECT_NEAR(hit.force, car.rb->mass * 9.81f / 4.0f, 30.0f);
        Vector3 pos;
        Quaternion rot;
        w->GetWorldPose(pos, rot);
        EXPECT_NEAR(pos.y, w->radius, 0.01f);  // the wheel sits on the road
    }
    // The road slides 0.3 m towards the car each step (15 m/s) and wraps back; the car must not move.
    for (int i = 0; i < 300; ++i) {
        float z = -0.3f * float(i % 100);
        road->transform()->SetPosition(Vector3(0.0f, 0.0f, z));
        Steps(1);
        Vector3 p = car.root->transform()->position();
        ASSERT_NEAR(p.y, expected, 0.02f) << "step " << i;
    }
    Vector3 p = car.root->transform()->position();
    EXPECT_NEAR(p.x, rest.x, 0.02f);
    EXPECT_NEAR(p.z, rest.z, 0.02f);
    Vector3 up = car.root->transform()->up();
    EXPECT_GT(up.y, 0.999f);
}

TEST_F(WheelColliderTest, WheelsInTheAirHangAtFullTravel) {
    Physics::SetGravity(Vector3(0.0f));
    Car car = MakeCar(Vector3(0.0f, 10.0f, 0.0f));
    Steps(2);
    for (WheelCollider* w : car.wheels) {
        EXPECT_FALSE(w->isGrounded());
        WheelHit hit;
        EXPECT_FALSE(w->GetGroundHit(hit));
        Vector3 pos;
        Quaternion rot;
        w->GetWorldPose(pos, rot);
        EXPECT_NEAR(pos.y, 10.0f - w->suspensionDistance, 1e-4f);
    }
}

TEST_F(WheelColliderTest, WheelsDoNotSeeTheirOwnBodyOrTriggers) {
    Ground(Grid(10, 10, 1.0f));
    Car car = MakeCar(Vector3(0.0f, 1.0f, 0.0f));
    // A trigger and a solid box of the car itself right under one wheel.
    GameObject* t = Box(Vector3(0.8f, 0.1f, 1.2f), Vector3(0.4f), false, true, "trigger under wheel");
    (void)t;
    GameObject* own = GameObject::Create("own skid plate");
    own->transform()->SetParent(car.root->transform(), false);
    own->transform()->SetLocalPosition(Vector3(-0.8f, -0.2f, -1.2f));
    own->AddComponent<BoxCollider>()->size = Vector3(0.1f);
    Steps(150);
    EXPECT_NEAR(car.root->transform()->position().y, ExpectedRideHeight(car), 0.015f);
}

}  // namespace
}  // namespace rl::test
