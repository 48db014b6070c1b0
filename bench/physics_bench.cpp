// Physics step of a road scene: one 4,000-triangle road mesh teleported every step with 60
// kinematic boxes riding on it, and one car body carried by four ray-cast wheels down a lane
// between two columns of boxes, with a near-miss sensor that the passing boxes enter and leave;
// the cost of refitting the road mesh after its vertices change; and the queries the car runs
// each step. Heap allocations are counted per step (expected: none once warm, contacts starting
// and stopping included).
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/core/alloc_counter.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"

using namespace rl;

namespace {

constexpr float kStep = 0.02f;
constexpr int kRoadLayer = 8;
constexpr int kTrafficLayer = 9;

std::shared_ptr<Mesh> RoadMesh() {
    // 20 x 100 cells, two triangles each: 4,000 triangles.
    const int nx = 20, nz = 100;
    auto m = std::make_shared<Mesh>();
    m->name = "MESH";
    std::vector<Vector3> v;
    std::vector<uint32_t> t;
    for (int z = 0; z <= nz; ++z)
        for (int x = 0; x <= nx; ++x)
            v.emplace_back(float(x) - nx * 0.5f, 0.05f * Mathf::Sin(float(x + z)), float(z) - nz * 0.5f);
    auto at = [&](int x, int z) { return uint32_t(z * (nx + 1) + x); };
    for (int z = 0; z < nz; ++z)
        for (int x = 0; x < nx; ++x) {
            t.insert(t.end(), {at(x, z), at(x, z + 1), at(x + 1, z)});
            t.insert(t.end(), {at(x + 1, z), at(x, z + 1), at(x + 1, z + 1)});
        }
    m->SetVertices(v);
    m->SetTriangles(t);
    return m;
}

// Counts the starts and stops of the car's contacts (the sensor's included).
class ContactCounter final : public Component {
public:
    int64_t events = 0;
    void OnTriggerEnter(Collider&) override { ++events; }
    void OnTriggerExit(Collider&) override { ++events; }
    void OnCollisionEnter(const Collision&) override { ++events; }
    void OnCollisionExit(const Collision&) override { ++events; }
};

struct RoadScene {
    GameObject* road = nullptr;
    std::shared_ptr<Mesh> mesh;
    GameObject* car = nullptr;
    ContactCounter* contacts = nullptr;
    int frame = 0;

    RoadScene() {
        Engine::ResetForTests();
        Physics::ResetSettings();
        PhysicsWorld::Get();
        mesh = RoadMesh();
        road = GameObject::Create("World piece");
        road->layer = kRoadLayer;
        road->AddComponent<MeshCollider>()->sharedMesh = mesh;
        for (int i = 0; i < 60; ++i) {
            GameObject* box = GameObject::Create("traffic");
            box->layer = kTrafficLayer;
            box->transform()->SetParent(road->transform(), false);
            // Six columns; the middle two pass 0.1 m either side of the car's body.
            box->transform()->SetLocalPosition(Vector3(float(i % 6) * 3.4f - 8.5f, 0.8f, float(i / 6) * 9.0f - 40.0f));
            box->AddComponent<BoxCollider>()->size = Vector3(1.6f, 1.4f, 3.6f);
            box->AddComponent<Rigidbody>()->isKinematic = true;
        }
        car = GameObject::Create("car");
        car->transform()->SetPosition(Vector3(0.0f, 0.6f, 0.0f));
        auto* body = car->AddComponent<BoxCollider>();
        body->center = Vector3(0.0f, 0.5f, 0.0f);
        body->size = Vector3(1.6f, 0.6f, 3.6f);
        auto* carBody = car->AddComponent<Rigidbody>();
        carBody->mass = 1000.0f;
        // The car never travels (the road does); it only rides up and down on its wheels.
        carBody->constraints = RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezePositionZ |
                               RigidbodyConstraints::FreezeRotationY;
        contacts = car->AddComponent<ContactCounter>();
        GameObject* sensor = GameObject::Create("near miss sensor");
        sensor->transform()->SetParent(car->transform(), false);
        auto* sensorBox = sensor->AddComponent<BoxCollider>();
        sensorBox->center = Vector3(0.0f, 0.5f, 0.0f);
        sensorBox->size = Vector3(3.0f, 0.6f, 3.6f);
        sensorBox->isTrigger = true;
        const Vector3 spots[4] = {{0.8f, 0.0f, 1.2f}, {-0.8f, 0.0f, 1.2f}, {0.8f, 0.0f, -1.2f}, {-0.8f, 0.0f, -1.2f}};
        for (const Vector3& s : spots) {
            GameObject* w = GameObject::Create("wheel");
            w->transform()->SetParent(car->transform(), false);
            w->transform()->SetLocalPosition(s);
            auto* wc = w->AddComponent<WheelCollider>();
            wc->radius = 0.35f;
            wc->suspensionDistance = 0.3f;
        }
        for (int i = 0; i < 120; ++i) Tick();  // settle the car, size every buffer
    }
    ~RoadScene() { Engine::ResetForTests(); }

    // The road slides under the car and jumps back, as the pieces do.
    void Tick() {
        road->transform()->SetPosition(Vector3(0.0f, 0.0f, -0.3f * float(frame++ % 100)));
        Engine::Tick(kStep);
    }
};

void BM_PhysicsStepRoadScene(benchmark::State& state) {
    RoadScene scene;
    PhysicsWorld& world = PhysicsWorld::Get();
    uint64_t allocs = 0;
    double stepMs = 0.0;
    int64_t steps = 0;
    int64_t events = scene.contacts->events;
    for (auto _ : state) {
        uint64_t before = AllocCounter::Count();
        scene.Tick();
        allocs += AllocCounter::Count() - before;
        stepMs += world.stats().lastStepMs;
        ++steps;
    }
    events = scene.contacts->events - events;
    state.counters["physics_step_ms"] = steps ? stepMs / double(steps) : 0.0;
    state.counters["allocs_per_step"] = steps ? double(allocs) / double(steps) : 0.0;
    state.counters["contact_starts_stops_per_step"] = steps ? double(events) / double(steps) : 0.0;
    state.counters["touching_pairs"] = world.stats().contacts;
    state.counters["car_height"] = scene.car->transform()->position().y;
}
BENCHMARK(BM_PhysicsStepRoadScene)->Unit(benchmark::kMicrosecond);

// A step in which the road mesh's vertices changed (same triangles): the tree is refitted.
void BM_PhysicsStepWithRoadRefit(benchmark::State& state) {
    RoadScene scene;
    PhysicsWorld& world = PhysicsWorld::Get();
    uint64_t allocs = 0;
    double stepMs = 0.0;
    int64_t steps = 0;
    float phase = 0.0f;
    std::vector<Vector3>& v = scene.mesh->MutableVertices();
    for (auto _ : state) {
        phase += 0.1f;
        for (size_t i = 0; i < v.size(); ++i) v[i].y = 0.05f * Mathf::Sin(v[i].x + v[i].z + phase);
        scene.mesh->MarkVerticesChanged();
        uint64_t before = AllocCounter::Count();
        scene.Tick();
        allocs += AllocCounter::Count() - before;
        stepMs += world.stats().lastStepMs;
        ++steps;
    }
    state.counters["physics_step_ms"] = steps ? stepMs / double(steps) : 0.0;
    state.counters["allocs_per_step"] = steps ? double(allocs) / double(steps) : 0.0;
}
BENCHMARK(BM_PhysicsStepWithRoadRefit)->Unit(benchmark::kMicrosecond);

// The car's per-step queries: the road-height ray into a buffer of 8, two side box sweeps and a
// hazard-clearing sphere overlap.
void BM_PhysicsCarQueries(benchmark::State& state) {
    RoadScene scene;
    static RaycastHit hits[8];
    uint64_t allocs = 0;
    int64_t n = 0;
    int found = 0;
    for (auto _ : state) {
        uint64_t before = AllocCounter::Count();
        Vector3 p = scene.car->transform()->position();
        found += Physics::RaycastNonAlloc(p + Vector3(0, 8, 0), Vector3(0, -1, 0), hits, 8, 30.0f, Physics::kAllLayers,
                                          QueryTriggerInteraction::Ignore);
        // Near-miss looks sweep the traffic layer only, as the road must not count as a hazard.
        found += Physics::BoxCastNonAlloc(p, Vector3(0.5f, 0.5f, 2.0f), Vector3(1, 0, 0), hits, 8, IdentityRotation(), 4.0f,
                                          1 << kTrafficLayer);
        found += Physics::BoxCastNonAlloc(p, Vector3(0.5f, 0.5f, 2.0f), Vector3(-1, 0, 0), hits, 8, IdentityRotation(), 4.0f,
                                          1 << kTrafficLayer);
        static Collider* near[64];
        found += Physics::OverlapSphereNonAlloc(p, 6.0f, near, 64, Physics::kAllLayers, QueryTriggerInteraction::Ignore);
        allocs += AllocCounter::Count() - before;
        ++n;
    }
    benchmark::DoNotOptimize(found);
    state.counters["hits_per_call_set"] = n ? double(found) / double(n) : 0.0;
    state.counters["allocs_per_call_set"] = n ? double(allocs) / double(n) : 0.0;
}
BENCHMARK(BM_PhysicsCarQueries)->Unit(benchmark::kMicrosecond);

}  // namespace
