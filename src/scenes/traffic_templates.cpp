// Traffic car templates: low-poly models built from coloured boxes and cylinders in one
// mesh each, a box collider on the hazard layer, a kinematic body, Obstacle and AICar.
// Model frame: x right, y up, z forward, origin on the ground under the car's centre.
#include <string>

#include "audio/traffic_car_sound.h"
#include "car/car_visual_variant.h"
#include "platform/core/engine.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "services/game_services.h"
#include "world/obstacle.h"
#include "art/model_builder.h"
#include "art/procedural_textures.h"
#include "scenes/road_templates.h"
#include "world/ai_car.h"
#include "world/road_layers.h"
#include "world/traffic_tuning.h"

namespace rl {

TemplateScope::TemplateScope() { Engine::BeginTemplates(); }
TemplateScope::~TemplateScope() { Engine::EndTemplates(); }

std::shared_ptr<Material> RoadItemMaterial() {
    static std::shared_ptr<Material> m = [] {
        auto mat = Material::Create(ShaderKind::Lit, "Road items");
        mat->SetColor("_BaseColor", Color(1, 1, 1, 1));
        mat->SetFloat("_Smoothness", 0.45f);
        mat->vertexColors = true;
        // One atlas for every road item, so they all still share this one material.
        mat->mainTexture = ProceduralTextures::RoadItemAtlas();
        return mat;
    }();
    return m;
}

std::shared_ptr<Material> FakeShadowMaterial() {
    static std::shared_ptr<Material> m = [] {
        auto mat = Material::Create(ShaderKind::UnlitTransparent, "Fake shadow");
        mat->SetColor("_BaseColor", Color(0.0f, 0.0f, 0.0f, 0.42f));
        mat->vertexColors = true;  // a blob's rim fades out by its corners' alpha
        return mat;
    }();
    return m;
}

namespace {
std::shared_ptr<Material> LampMaterial(const char* name, const Color& emission) {
    auto mat = Material::Create(ShaderKind::Unlit, name);
    mat->SetColor("_BaseColor", Color(1, 1, 1, 1));
    mat->SetColor("_EmissionColor", emission);
    mat->vertexColors = true;
    return mat;
}
}  // namespace

std::shared_ptr<Material> TailLampMaterial() {
    static std::shared_ptr<Material> m = LampMaterial("Tail lamps", Color(0.6f, 0.04f, 0.02f, 1.0f));
    return m;
}

std::shared_ptr<Material> RoadLampMaterial() {
    static std::shared_ptr<Material> m = [] {
        auto mat = LampMaterial("Road lamps", Color(0.5f, 0.36f, 0.16f, 1.0f));
        mat->SetColor("_BaseColor", Color(1.0f, 0.86f, 0.58f, 1.0f));
        mat->vertexColors = false;
        return mat;
    }();
    return m;
}

std::shared_ptr<Material> GateLampMaterial() {
    static std::shared_ptr<Material> m = LampMaterial("Gate lamps", Color(0.5f, 0.42f, 0.12f, 1.0f));
    return m;
}

// A soft dark patch one unit square on the ground (+y up): full strength in the middle,
// fading to nothing at the rim through its corners' alpha. Eighteen triangles instead of
// the two hundred of a ground plane, and no hard edge.
std::shared_ptr<Mesh> BlobShadowMesh() {
    static std::shared_ptr<Mesh> mesh = [] {
        const float inner = 0.3f, outer = 0.5f;
        std::vector<Vector3> v;
        std::vector<Color> c;
        for (float h : {inner, outer})
            for (Vector2 p : {Vector2(-1, -1), Vector2(1, -1), Vector2(1, 1), Vector2(-1, 1)}) {
                v.emplace_back(p.x * h, 0.0f, p.y * h);
                c.emplace_back(1.0f, 1.0f, 1.0f, h == inner ? 1.0f : 0.0f);
            }
        std::vector<uint32_t> t;
        auto quad = [&](uint32_t a, uint32_t b, uint32_t cc, uint32_t d) {
            // Wound to face up, as the ground it lies on.
            if (glm::cross(v[b] - v[a], v[cc] - v[a]).y < 0.0f) std::swap(b, d);
            t.insert(t.end(), {a, b, cc, a, cc, d});
        };
        quad(0, 1, 2, 3);
        for (uint32_t k = 0; k < 4; ++k) quad(k, 4 + k, 4 + (k + 1) % 4, (k + 1) % 4);
        auto m = std::make_shared<Mesh>();
        m->name = "Blob shadow";
        m->SetVertices(v);
        m->SetNormals(std::vector<Vector3>(v.size(), Vector3(0, 1, 0)));
        m->SetColors(c);
        m->SetTriangles(t);
        m->RecalculateBounds();
        return m;
    }();
    return mesh;
}

namespace {

// Glass is near black with a blue cast: it reads as glass against any paint.
const Color kGlass(0.05f, 0.07f, 0.11f, 1.0f);
const Color kTyre(0.06f, 0.06f, 0.07f, 1.0f);
const Color kRim(0.7f, 0.72f, 0.75f, 1.0f);
const Color kTail(1.0f, 0.1f, 0.06f, 1.0f);
const Color kHead(1.0f, 0.95f, 0.75f, 1.0f);
const Color kTrim(0.16f, 0.16f, 0.18f, 1.0f);
const Color kArch(0.03f, 0.03f, 0.035f, 1.0f);

Color Darker(const Color& c, float f) { return Color(c.r * f, c.g * f, c.b * f, 1.0f); }

// The near form is bevelled; far away a bevel is under a pixel, so the plain box does.
void Panel(ModelBuilder& b, const Vector3& center, const Vector3& size, float bevel, const Color& c, bool far,
           const Vector3& euler = Vector3(0.0f)) {
    if (far) b.Box(center, size, c, euler);
    else b.BevelBox(center, size, bevel, c, euler);
}

// A tyre open on its inner side (no one sees it) with the hub as a disc just proud of
// its outer face: a tenth of the triangles of two full cylinders, the same from the road.
// Near, a dark arch on the body's side sits behind each wheel.
// Far away (`far`) a wheel is a six-sided drum and the hub is left out.
void Wheels(ModelBuilder& b, float halfTrack, float bodySide, float radius, std::initializer_list<float> axles, bool far) {
    for (float z : axles)
        for (float side : {-1.0f, 1.0f}) {
            const Vector3 c(side * halfTrack, radius, z), out(side, 0, 0);
            b.Cylinder(c - out * 0.13f, c + out * 0.13f, radius, kTyre, far ? 6 : 12, false);
            b.Disc(c + out * 0.13f, out, radius, kTyre, far ? 6 : 12);
            if (far) continue;
            b.Disc(c + out * 0.14f, out, radius * 0.55f, kRim, 8);
            b.HalfDisc(Vector3(side * (bodySide + 0.006f), radius, z), out, radius * 1.28f, kArch, 6);
        }
}

// Head lamps go into the body; tail lamps, the ones the player sees, glow on a child of
// their own (see TailLampPair), placed by `lamps`.
struct LampPlacement {
    float halfSpacing = 0.0f, y = 0.0f, back = 0.0f;
};
void Lamps(ModelBuilder& b, LampPlacement& lamps, float halfWidth, float y, float front, float back, bool far) {
    if (far) return;  // a few pixels at most
    lamps = {halfWidth - 0.22f, y, back - 0.02f};
    // Plain boxes: lamps are a few pixels across, and a bevel would triple their triangles.
    for (float side : {-1.0f, 1.0f}) b.Box({side * (halfWidth - 0.22f), y, front + 0.02f}, {0.3f, 0.14f, 0.08f}, kHead);
}

// One pair of tail lamps for every car in the traffic, stretched across each car by its
// object's scale: one mesh and one material, so all of them batch into one draw.
constexpr float kLampPairHalfSpacing = 0.6f;
std::shared_ptr<Mesh> TailLampPair() {
    static std::shared_ptr<Mesh> mesh = [] {
        ModelBuilder b;
        for (float side : {-1.0f, 1.0f})
            b.Box({side * kLampPairHalfSpacing, 0.0f, 0.0f}, {0.34f, 0.15f, 0.08f}, kTail);
        return b.Build("Tail lamps");
    }();
    return mesh;
}

struct CarModel {
    std::string name;
    std::shared_ptr<Mesh> mesh, far;  // near and far (past RoadItemLodDistance) forms
    LampPlacement lamps;              // where its glowing tail lamps go
    Vector3 colliderCenter, colliderSize;
    std::string carId;  // names the model to the audio library: its engine, horns and driver
};

void Hatchback(ModelBuilder& b, LampPlacement& l, const Color& paint, bool far) {
    const float hw = 0.82f;
    Panel(b, {0, 0.58f, 0}, {hw * 2, 0.5f, 3.7f}, 0.12f, paint, far);             // body
    b.Box({0, 0.36f, 0}, {hw * 2 + 0.04f, 0.16f, 3.72f}, kTrim);                   // sill
    Panel(b, {0, 1.04f, -0.35f}, {hw * 2 - 0.14f, 0.46f, 1.9f}, 0.1f, paint, far);  // cabin
    b.Box({0, 1.07f, -0.35f}, {hw * 2 - 0.12f, 0.3f, 1.6f}, kGlass);               // side windows
    if (!far) {
        b.Box({0, 1.05f, 0.66f}, {hw * 2 - 0.2f, 0.42f, 0.06f}, kGlass, {-32, 0, 0});
        b.Box({0, 1.06f, -1.28f}, {hw * 2 - 0.2f, 0.4f, 0.06f}, kGlass, {20, 0, 0});
        b.Box({0, 0.5f, 1.86f}, {hw * 2 - 0.1f, 0.22f, 0.08f}, kTrim);  // bumpers
        b.Box({0, 0.48f, -1.86f}, {hw * 2 - 0.1f, 0.2f, 0.08f}, kTrim);
    }
    Lamps(b, l, hw, 0.7f, 1.85f, -1.85f, far);
    Wheels(b, hw - 0.04f, hw, 0.33f, {1.15f, -1.15f}, far);
}

void Van(ModelBuilder& b, LampPlacement& l, const Color& paint, bool far) {
    const float hw = 0.92f;
    Panel(b, {0, 1.22f, -0.35f}, {hw * 2, 1.6f, 3.9f}, 0.14f, paint, far);         // box body
    Panel(b, {0, 0.74f, 1.95f}, {hw * 2, 0.64f, 0.75f}, 0.12f, paint, far);        // short nose
    b.Box({0, 1.45f, 1.55f}, {hw * 2 - 0.16f, 0.62f, 0.06f}, kGlass, {-24, 0, 0});
    b.Box({0, 1.55f, 0.6f}, {hw * 2 + 0.02f, 0.45f, 1.2f}, kGlass);                // cab side windows
    b.Box({0, 0.42f, 0}, {hw * 2 + 0.04f, 0.2f, 4.9f}, kTrim);
    if (!far) {
        b.Box({0, 1.7f, -2.31f}, {hw * 2 - 0.3f, 0.5f, 0.04f}, kGlass);  // rear windows
        b.Box({0, 1.25f, -2.31f}, {0.04f, 1.4f, 0.03f}, kTrim);          // where the rear doors meet
    }
    Lamps(b, l, hw, 0.75f, 2.33f, -2.31f, far);
    Wheels(b, hw - 0.06f, hw, 0.36f, {1.6f, -1.55f}, far);
}

void Truck(ModelBuilder& b, LampPlacement& l, const Color& cab, const Color& cargo, bool far) {
    const float hw = 0.92f;  // narrow enough to pass a bus in the next lane, which leans towards it
    Panel(b, {0, 1.3f, 2.35f}, {hw * 2, 1.7f, 1.7f}, 0.14f, cab, far);             // cab
    b.Box({0, 1.62f, 3.21f}, {hw * 2 - 0.2f, 0.7f, 0.05f}, kGlass);
    b.Box({0, 1.62f, 2.5f}, {hw * 2 + 0.02f, 0.6f, 1.0f}, kGlass);
    b.Box({0, 0.62f, 3.22f}, {hw * 2, 0.3f, 0.06f}, kTrim);                        // grille
    Panel(b, {0, 1.75f, -1.1f}, {hw * 2 + 0.1f, 2.5f, 4.9f}, 0.06f, cargo, far);   // cargo box
    b.Box({0, 3.02f, -1.1f}, {hw * 2 + 0.12f, 0.06f, 4.92f}, Darker(cargo, 0.7f));
    if (!far)
        for (float z : {-3.0f, -2.0f, -1.0f, 0.0f, 0.8f})
            for (float side : {-1.0f, 1.0f}) b.Box({side * (hw + 0.06f), 1.75f, z}, {0.03f, 2.4f, 0.08f}, Darker(cargo, 0.8f));
    b.Box({0, 0.5f, 0}, {hw * 2 - 0.3f, 0.3f, 6.6f}, kTrim);                       // chassis
    Lamps(b, l, hw + 0.05f, 0.62f, 3.23f, -3.56f, far);
    Wheels(b, hw - 0.1f, hw - 0.15f, 0.45f, {2.3f, -2.2f, -3.1f}, far);
}

void Bus(ModelBuilder& b, LampPlacement& l, const Color& paint, const Color& band, bool far) {
    const float hw = 0.95f;
    Panel(b, {0, 1.65f, 0}, {hw * 2, 2.5f, 8.4f}, 0.16f, paint, far);
    b.Box({0, 1.95f, 0}, {hw * 2 + 0.03f, 0.8f, 7.6f}, kGlass);                    // window band
    if (!far)
        for (int i = 0; i < 6; ++i)  // window pillars
            for (float side : {-1.0f, 1.0f})
                b.Box({side * (hw + 0.02f), 1.95f, -3.2f + 1.28f * static_cast<float>(i)}, {0.03f, 0.8f, 0.1f}, paint);
    b.Box({0, 0.95f, 0}, {hw * 2 + 0.03f, 0.22f, 8.42f}, band);                    // stripe
    b.Box({0, 1.7f, 4.2f}, {hw * 2 - 0.15f, 1.6f, 0.06f}, kGlass);                 // windscreen
    b.Box({0, 2.98f, 0}, {hw * 2 - 0.5f, 0.16f, 6.0f}, Darker(paint, 0.8f));       // roof unit
    if (!far) b.Box({0, 2.7f, 4.22f}, {hw * 2 - 0.4f, 0.28f, 0.05f}, Color(1.0f, 0.6f, 0.1f, 1.0f));  // route sign
    Lamps(b, l, hw, 0.65f, 4.21f, -4.21f, far);
    Wheels(b, hw - 0.1f, hw, 0.48f, {2.9f, -2.7f}, far);
}

// Builds a model's near and far forms with the same shapes function; the near form also
// says where the tail lamps go.
template <typename Shapes>
CarModel Model(const std::string& name, const std::string& carId, Shapes shapes, const Vector3& colliderCenter,
               const Vector3& colliderSize) {
    ModelBuilder nearForm, farForm;
    LampPlacement lamps, unused;
    shapes(nearForm, lamps, false);
    shapes(farForm, unused, true);
    return {name, nearForm.Build(name), farForm.Build(name + " far"), lamps, colliderCenter, colliderSize, carId};
}

GameObject* MakeCarTemplate(const CarModel& model, const TrafficTuning& tuning) {
    GameObject* root = GameObject::Create(model.name);
    root->layer = RoadLayers::Traffic;
    auto* rb = root->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    rb->useGravity = false;
    rb->mass = 1500.0f;
    rb->collisionDetectionMode = CollisionDetectionMode::ContinuousSpeculative;
    auto* box = root->AddComponent<BoxCollider>();
    box->center = model.colliderCenter;
    box->size = model.colliderSize;
    root->AddComponent<Obstacle>();
    // Its engine and its driver are heard near the player, as the model its body shows.
    auto* sound = root->AddComponent<TrafficCarSound>();
    sound->CarId = model.carId;
    sound->audio = Services().audio().Link();  // a template is never enabled: each car placed from it is
    auto* car = root->AddComponent<AICar>();
    car->rb = rb;
    tuning.ApplyTo(*car);
    // A long vehicle turns about its middle, so its tail swings out in a quick lane change:
    // trucks and buses change lanes over a longer stretch and keep a longer gap.
    const float length = model.colliderSize.z;
    if (length > 6.0f) {
        const float k = length / 4.5f;
        car->laneChangeSecondsAtCruise *= k;
        car->minimumLaneChangeDistance *= k;
        car->stoppingGap *= 1.5f;
    }

    GameObject* body = GameObject::Create("Body");
    body->layer = RoadLayers::Traffic;
    body->transform()->SetParent(root->transform(), false);
    body->AddComponent<MeshFilter>()->sharedMesh = model.mesh;
    auto* bodyRenderer = body->AddComponent<MeshRenderer>();
    bodyRenderer->SetSharedMaterial(RoadItemMaterial());
    bodyRenderer->lodMesh = model.far;
    bodyRenderer->lodDistance = RoadItemLodDistance;
    body->AddComponent<CarVisualVariant>()->carId = model.carId;

    // The tail lamps glow: a child of their own with the lamps' material and the one lamp
    // mesh of all the traffic, so they batch across it.
    if (model.lamps.halfSpacing > 0.0f) {
        GameObject* lamps = GameObject::Create("Tail lamps");
        lamps->layer = RoadLayers::Traffic;
        lamps->transform()->SetParent(body->transform(), false);
        lamps->transform()->SetLocalPosition(Vector3(0.0f, model.lamps.y, model.lamps.back));
        lamps->transform()->SetLocalScale(Vector3(model.lamps.halfSpacing / kLampPairHalfSpacing, 1.0f, 1.0f));
        lamps->AddComponent<MeshFilter>()->sharedMesh = TailLampPair();
        auto* lr = lamps->AddComponent<MeshRenderer>();
        lr->SetSharedMaterial(TailLampMaterial());
        lr->receiveShadows = false;
    }

    // A soft dark patch under the car for the low graphics tier.
    GameObject* shadow = GameObject::Create("Fake Shadow");
    shadow->transform()->SetParent(root->transform(), false);
    shadow->transform()->SetLocalPosition(Vector3(0.0f, 0.03f, model.colliderCenter.z));
    shadow->AddComponent<MeshFilter>()->sharedMesh = BlobShadowMesh();
    shadow->transform()->SetLocalScale(Vector3(model.colliderSize.x + 0.6f, 1.0f, model.colliderSize.z + 0.6f));
    auto* sr = shadow->AddComponent<MeshRenderer>();
    sr->SetSharedMaterial(FakeShadowMaterial());
    sr->shadowCastingMode = ShadowCastingMode::Off;
    sr->receiveShadows = false;
    return root;
}

}  // namespace

std::vector<GameObject*> BuildTrafficTemplates(const TrafficTuning& tuning) {
    TemplateScope scope;
    using B = ModelBuilder;
    using L = LampPlacement;
    auto hatch = [](const Color& paint) { return [paint](B& b, L& l, bool far) { Hatchback(b, l, paint, far); }; };
    auto van = [](const Color& paint) { return [paint](B& b, L& l, bool far) { Van(b, l, paint, far); }; };
    auto truck = [](const Color& cab, const Color& cargo) {
        return [cab, cargo](B& b, L& l, bool far) { Truck(b, l, cab, cargo, far); };
    };
    auto bus = [](const Color& paint, const Color& band) { return [paint, band](B& b, L& l, bool far) { Bus(b, l, paint, band, far); }; };
    const float hwCar = 0.82f, hwVan = 0.92f, hwTruck = 0.92f, hwBus = 0.95f;
    const CarModel models[] = {
        Model("Hatchback yellow", "traffic_hatch", hatch(Color(0.98f, 0.78f, 0.12f, 1.0f)), {0, 0.75f, 0}, {hwCar * 2, 1.0f, 3.7f}),
        Model("Hatchback teal", "traffic_hatch", hatch(Color(0.1f, 0.62f, 0.66f, 1.0f)), {0, 0.75f, 0}, {hwCar * 2, 1.0f, 3.7f}),
        Model("Van white", "traffic_van", van(Color(0.93f, 0.93f, 0.9f, 1.0f)), {0, 1.1f, 0}, {hwVan * 2, 2.0f, 4.7f}),
        Model("Van blue", "traffic_van", van(Color(0.32f, 0.52f, 0.86f, 1.0f)), {0, 1.1f, 0}, {hwVan * 2, 2.0f, 4.7f}),
        Model("Truck red", "traffic_truck", truck(Color(0.82f, 0.16f, 0.14f, 1.0f), Color(0.78f, 0.78f, 0.74f, 1.0f)), {0, 1.6f, -0.15f},
              {hwTruck * 2 + 0.1f, 2.9f, 6.8f}),
        Model("Truck blue", "traffic_truck", truck(Color(0.15f, 0.3f, 0.6f, 1.0f), Color(0.95f, 0.55f, 0.12f, 1.0f)), {0, 1.6f, -0.15f},
              {hwTruck * 2 + 0.1f, 2.9f, 6.8f}),
        Model("Bus orange", "traffic_bus", bus(Color(0.96f, 0.6f, 0.1f, 1.0f), Color(0.95f, 0.95f, 0.9f, 1.0f)), {0, 1.55f, 0}, {hwBus * 2, 2.7f, 8.4f}),
        Model("Bus green", "traffic_bus", bus(Color(0.2f, 0.6f, 0.3f, 1.0f), Color(0.98f, 0.85f, 0.2f, 1.0f)), {0, 1.55f, 0}, {hwBus * 2, 2.7f, 8.4f}),
    };
    std::vector<GameObject*> out;
    for (const CarModel& m : models) out.push_back(MakeCarTemplate(m, tuning));
    return out;
}

}  // namespace rl
