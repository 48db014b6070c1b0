// The body variant of the selected car, the wheels it turns, and the skid marks it leaves.
#include <gtest/gtest.h>

#include <set>

#include "car/car.h"
#include "car/car_visual_variant.h"
#include "car/skid_mark.h"
#include "engine_fixture.h"
#include "platform/core/app.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include "platform/physics/physics_fixture.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/primitives.h"
#include "profile/player_profile.h"
#include "world/world_generator.h"

namespace rl::test {
namespace {

// A car with four wheel colliders and, under it, body variants built by each test.
class CarVisualsTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
    }
    void TearDown() override {
        PhysicsTest::TearDown();
    }
    Car* MakeCar() {
        GameObject* root = GameObject::Create("Car");
        root->transform()->SetPosition({0.0f, 0.5f, 0.0f});
        car = root->AddComponent<Car>();
        for (const Vector3& p : kWheelAt) {
            GameObject* w = GameObject::Create("wheel");
            w->transform()->SetParent(root->transform(), false);
            w->transform()->SetLocalPosition(p);
            auto* wc = w->AddComponent<WheelCollider>();
            wc->radius = 0.35f;
            wc->suspensionDistance = 0.2f;
            wc->suspensionSpring.targetPosition = 0.5f;
            car->wheelColliders.emplace_back(wc);
        }
        return car;
    }
    // A variant with a big body and `wheels` small wheel renderers at the colliders.
    CarVisualVariant* Variant(const std::string& id, int wheels, bool listWheels) {
        GameObject* go = GameObject::Create("Body " + id);
        go->transform()->SetParent(car->transform(), false);
        auto* v = go->AddComponent<CarVisualVariant>();
        v->carId = id;
        GameObject* body = Primitives::Create(PrimitiveType::Cube, "Chassis");
        body->transform()->SetParent(go->transform(), false);
        body->transform()->SetLocalScale({1.8f, 0.6f, 4.0f});
        body->transform()->SetLocalPosition({0.0f, 0.6f, 0.0f});
        // Listed in reverse, so a match by position shows.
        for (int i = wheels - 1; i >= 0; --i) {
            GameObject* w = Primitives::Create(PrimitiveType::Cylinder, "Wheel " + std::to_string(i));
            w->transform()->SetParent(go->transform(), false);
            w->transform()->SetLocalPosition(kWheelAt[i % 4] - Vector3(0.0f, 0.1f, 0.0f));
            w->transform()->SetLocalScale({0.7f, 0.15f, 0.7f});
            w->transform()->SetLocalEulerAngles({0.0f, 0.0f, 90.0f});
            if (listWheels) v->wheels.insert(v->wheels.begin(), w->transform());
        }
        return v;
    }
    static constexpr Vector3 kWheelAt[4] = {{0.8f, 0.3f, 1.3f}, {-0.8f, 0.3f, 1.3f}, {0.8f, 0.3f, -1.3f}, {-0.8f, 0.3f, -1.3f}};
    Car* car = nullptr;
};

TEST_F(CarVisualsTest, TheSelectedCarsVariantIsSwitchedOnAndItsWheelsAreUsed) {
    MakeCar();
    CarVisualVariant* other = Variant("taxi", 4, true);
    CarVisualVariant* mine = Variant("default", 4, true);
    mine->gameObject()->SetActive(false);  // the scene's state does not matter when one matches
    GameObject* editorWheel = GameObject::Create("editor wheel");
    car->wheelMeshes = {editorWheel->transform()};
    car->ApplySelectedVisual();
    EXPECT_TRUE(mine->gameObject()->activeSelf());
    EXPECT_FALSE(other->gameObject()->activeSelf());
    EXPECT_EQ(car->VisualRoot(), mine->transform());
    ASSERT_EQ(car->wheelMeshes.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(car->wheelMeshes[i].get(), mine->wheels[i].get());
}

TEST_F(CarVisualsTest, NoMatchingVariantLeavesTheSceneAlone) {
    MakeCar();
    CarVisualVariant* a = Variant("taxi", 4, true);
    CarVisualVariant* b = Variant("pickup", 4, true);
    b->gameObject()->SetActive(false);
    GameObject* editorWheel = GameObject::Create("editor wheel");
    car->wheelMeshes = {editorWheel->transform()};
    car->ApplySelectedVisual();
    EXPECT_TRUE(a->gameObject()->activeSelf());
    EXPECT_FALSE(b->gameObject()->activeSelf());
    EXPECT_EQ(car->VisualRoot(), car->transform());
    ASSERT_EQ(car->wheelMeshes.size(), 1u);
    EXPECT_EQ(car->wheelMeshes[0].get(), editorWheel->transform());
}

TEST_F(CarVisualsTest, WheelsAreFoundByPositionOnlyWhenABodyIsLeftOver) {
    MakeCar();
    {
        // Listed far from the colliders: a complete list is used as it is.
        CarVisualVariant* v = Variant("listed", 4, true);
        for (auto& w : v->wheels) w->SetLocalPosition(w->localPosition() + Vector3(0.0f, 5.0f, 0.0f));
        auto wheels = car->ResolveVariantWheels(v);
        ASSERT_EQ(wheels.size(), 4u);
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(wheels[i].get(), v->wheels[i].get());
    }
    {
        // A body and four wheels: each wheel goes to its nearest collider, in collider order.
        CarVisualVariant* v = Variant("found", 4, false);
        auto wheels = car->ResolveVariantWheels(v);
        ASSERT_EQ(wheels.size(), 4u);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(wheels[i]->gameObject()->name, "Wheel " + std::to_string(i)) << "collider " << i;
    }
    {
        // Exactly four renderers: none can be the body, so none are taken as wheels.
        CarVisualVariant* v = Variant("three", 3, false);
        EXPECT_TRUE(car->ResolveVariantWheels(v).empty());
    }
    EXPECT_TRUE(car->ResolveVariantWheels(nullptr).empty());
}

TEST_F(CarVisualsTest, WheelsSpinAboutTheAxleAndSitOnTheSuspension) {
    MakeCar();
    // The road: the wheels rest on it and their suspension compresses.
    Ground(Grid(10, 10, 2.0f, 0.0f));
    CarVisualVariant* v = Variant("default", 4, true);
    auto* rb = car->gameObject()->AddComponent<Rigidbody>();
    rb->mass = 800.0f;
    car->rb = rb;
    rb->constraints = RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezePositionZ |
                      RigidbodyConstraints::FreezeRotation;
    car->wheelRotateSpeed = 100;
    Steps(1);
    ASSERT_TRUE(car->wheelVisualsReady);
    Transform* wheel = v->wheels[0].get();
    const Vector3 axle = wheel->rotation() * Vector3(0.0f, 1.0f, 0.0f);  // the cylinder's axis, along the car's right
    Steps(50);  // a second: the car settles on its springs
    for (size_t i = 0; i < 4; ++i) {
        Transform* w = v->wheels[i].get();
        const WheelCollider* c = car->wheelColliders[i].get();
        Vector3 pose;
        Quaternion rot;
        c->GetWorldPose(pose, rot);
        const Vector3 centre = w->TransformPoint(car->wheelCenterOffsets[i]);
        // The visual centre moves with the suspension's travel from its rest point.
        const Vector3 rest = w->parent()->TransformPoint(car->wheelRestCenters[i]);
        const float travel = glm::dot(Vector3(0, 1, 0), pose - c->transform()->position()) +
                             c->suspensionDistance * (1.0f - c->suspensionSpring.targetPosition);
        EXPECT_NEAR(glm::length(centre - (rest + Vector3(0, 1, 0) * travel)), 0.0f, 1e-3f) << "wheel " << i;
        EXPECT_GT(std::fabs(travel), 1e-3f) << "the springs carry the car's weight";
    }
    // Turned about the axle only: the axis stays put, the rest has moved.
    const Vector3 axleNow = wheel->rotation() * Vector3(0.0f, 1.0f, 0.0f);
    EXPECT_NEAR(glm::dot(axle, axleNow), 1.0f, 1e-3f);
    const Vector3 spoke = wheel->rotation() * Vector3(1.0f, 0.0f, 0.0f);
    EXPECT_LT(std::fabs(glm::dot(spoke, Vector3(0.0f, 1.0f, 0.0f))), 0.999f);
    // Rolling forwards, as over a road coming towards the car: the top of the tyre moves
    // towards the car's front.
    const Vector3 topBefore = wheel->TransformPoint(Vector3(0.5f, 0.0f, 0.0f)) - wheel->position();
    Steps(5);
    const Vector3 topAfter = wheel->TransformPoint(Vector3(0.5f, 0.0f, 0.0f)) - wheel->position();
    // Wherever the marked point is on the tyre, it turns about the axle the way a wheel
    // rolling forwards does (up towards forwards, about the car's right).
    EXPECT_GT(glm::dot(glm::cross(topBefore, topAfter - topBefore), car->transform()->right()), 0.0f);
}

TEST_F(CarVisualsTest, IncompleteWheelMeshesWarnAndStayStill) {
    MakeCar();
    GameObject* only = GameObject::Create("one wheel");
    car->wheelMeshes = {only->transform(), nullptr};
    LogCapture log;
    car->InitializeWheelVisuals();
    EXPECT_FALSE(car->wheelVisualsReady);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Car: wheel meshes are not set up for the selected car, wheel animation is disabled."));
}

// The Game scene's car on an empty road, steering held on one side.
class SkidMarkTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Input::Reset();
        Screen::SetSize(540, 960);
        Random::InitState(1);
        ASSERT_TRUE(SceneManager::LoadScene("Game"));
        Step(2);
        gen = GameObject::FindFirstObjectByType<WorldGenerator>();
        ASSERT_NE(gen, nullptr);
        gen->obstacleSpawnCount = gen->maxObstacleSpawnCount = 0;
        gen->aiCarSpawnCount = gen->maxAICarSpawnCount = 0;
        car = GameObject::FindFirstObjectByType<Car>();
        ASSERT_NE(car, nullptr);
        // Marks while the steering is held, not only while the yaw is still turning.
        car->minRotationDifference = -1.0f;
        Step(60);  // settled on the road
    }
    void TearDown() override {
        Input::Reset();
        EngineTest::TearDown();
    }
    int Marks(bool active) const {
        int n = 0;
        Engine::ForEachObject([&](GameObject* go) {
            if (go->GetComponent<SkidMark>() && !go->isTemplate() && go->activeSelf() == active) ++n;
        });
        return n;
    }
    void Steer(int frames) {
        ScriptedInput script;
        const int f = Time::frameCount() + 1;
        script.Touch(f, f + frames - 1, {440.0f, 300.0f});
        Step(frames);
    }
    WorldGenerator* gen = nullptr;
    Car* car = nullptr;
};

TEST_F(SkidMarkTest, SteeringForASecondLaysAboutFortyMarksOnTheRoad) {
    ASSERT_EQ(Marks(true), 0);
    EXPECT_EQ(Marks(false), car->skidMarkPoolPrewarm);
    ASSERT_FLOAT_EQ(car->skidMarkDelay, 0.05f);
    Steer(60);
    const int laid = car->ActiveSkidMarkCount();
    EXPECT_GE(laid, 36);
    EXPECT_LE(laid, 42);
    // They lie on the road pieces and travel with them.
    for (const auto& [piece, list] : car->activeSkidMarksByPiece)
        for (const auto& m : list) {
            ASSERT_TRUE(m);
            EXPECT_EQ(m->transform()->parent(), piece);
            EXPECT_EQ(piece->gameObject()->name, "World piece");
        }
    // The pool grew past its 32 marks to cover them.
    EXPECT_EQ(Marks(true) + Marks(false), std::max(laid, car->skidMarkPoolPrewarm));
}

TEST_F(SkidMarkTest, ARecycledPieceReturnsItsMarksForReuse) {
    Steer(30);
    ASSERT_GT(car->ActiveSkidMarkCount(), 10);
    std::set<const GameObject*> before;
    for (const auto& [piece, list] : car->activeSkidMarksByPiece)
        for (const auto& m : list) before.insert(m.get());
    const int total = Marks(true) + Marks(false);
    for (auto& [piece, list] : car->activeSkidMarksByPiece) gen->WorldPieceRecycling.Invoke(const_cast<Transform*>(piece));
    EXPECT_EQ(car->ActiveSkidMarkCount(), 0);
    EXPECT_EQ(Marks(true), 0) << "gone at once";
    for (const GameObject* m : before) EXPECT_EQ(m->transform()->parent(), car->skidMarkPoolRoot.get());
    // The next marks are the same objects again: nothing new is made.
    Steer(20);
    EXPECT_GT(car->ActiveSkidMarkCount(), 0);
    EXPECT_EQ(Marks(true) + Marks(false), total);
    for (const auto& [piece, list] : car->activeSkidMarksByPiece)
        for (const auto& m : list) EXPECT_TRUE(before.count(m.get())) << "a reused mark";
}

TEST_F(SkidMarkTest, MarksHugTheRoadAndFadeOut) {
    Steer(20);
    ASSERT_GT(car->ActiveSkidMarkCount(), 2);
    // Each strip lies just above the surface along its whole length.
    Physics::SyncTransforms();  // the road's colliders where the road is drawn
    int checked = 0;
    for (const auto& [piece, list] : car->activeSkidMarksByPiece)
        for (const auto& m : list) {
            auto* filter = m->GetComponent<MeshFilter>();
            ASSERT_NE(filter, nullptr);
            for (const Vector3& local : filter->sharedMesh->vertices()) {
                const Vector3 world = m->transform()->TransformPoint(local);
                RaycastHit hit;
                ASSERT_TRUE(Physics::Raycast(world + Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, -1.0f, 0.0f), hit, 3.0f));
                const float above = world.y - hit.point.y;
                EXPECT_GT(above, 0.005f);
                EXPECT_LT(above, 0.08f);
                ++checked;
            }
        }
    EXPECT_GT(checked, 12);
    // A mark fades to nothing over its life.
    SkidMark* first = car->activeSkidMarksByPiece.begin()->second.front()->GetComponent<SkidMark>();
    const float start = first->Alpha();
    Step(90);
    EXPECT_GT(start, 0.0f);
    EXPECT_EQ(first->Alpha(), 0.0f);
}

TEST_F(SkidMarkTest, NoMarksWithoutSteeringOrWhilePaused) {
    Step(60);
    EXPECT_EQ(car->ActiveSkidMarkCount(), 0);
    Time::SetTimeScale(0.0f);
    Steer(60);
    Time::SetTimeScale(1.0f);
    EXPECT_EQ(car->ActiveSkidMarkCount(), 0);
}

}  // namespace
}  // namespace rl::test
