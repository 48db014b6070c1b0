// "RenderDemo": a look at the renderer until the game scene exists. A lit,
// bumpy tube seen from near its floor, a few boxes and a primitive car casting
// shadows, fog into the distance and a spark burst that repeats.
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/particle_system_renderer.h"
#include "platform/render/primitives.h"
#include "platform/render/render_settings.h"
#include "platform/render/texture.h"

namespace rl {
namespace {

// Registers one scene builder by name during static initialisation; everything here is private to
// the file. When the builder runs, it resets the shared render settings, then makes the camera,
// lights, tube, crates and car, with the tube's mesh and texture computed in code. From then on
// two small components do the per-frame work: one turns a crate, the other feeds particles by hand
// into two systems that emit nothing on their own. Many numbers depend on each other, such as tube
// length and fog, or burst interval and particle limits.
constexpr int kLanes = 20;
constexpr int kRows = 60;
constexpr float kScale = 0.5f;  // ring radius = kScale * kLanes / 2 = 5
constexpr float kWave = 0.55f;
constexpr float kNoiseScale = 0.18f;

// The inside of a tube along +z, faces towards the axis, pushed inwards by noise.
std::shared_ptr<Mesh> BuildTube() {
    const float radius = kScale * kLanes * 0.5f;
    std::vector<Vector3> v;
    std::vector<Vector2> uv;
    std::vector<uint32_t> t;
    // Both loops include their end value, so lane 20 repeats the positions of lane 0 but with u =
    // 10 instead of 0. Sharing those vertices would squeeze the whole texture backwards into the
    // last lane.
    for (int i = 0; i <= kLanes; ++i) {
        float a = 2.0f * Mathf::PI * static_cast<float>(i) / kLanes;
        for (int j = 0; j <= kRows; ++j) {
            // A row is kScale * PI = 1.57 long, the same as a lane's arc (2 * PI * 5 / 20), so
            // cells are square before the noise moves them.
            Vector3 p(radius * std::cos(a), radius * std::sin(a), kScale * Mathf::PI * static_cast<float>(j));
            // Sampled by x and z, which match at the first and last lane but for rounding, so the
            // seam stays closed. Sampling by lane number would tear it open.
            float n = Mathf::PerlinNoise(kNoiseScale * p.x + 3.1f, 3.1f + kNoiseScale * p.z);
            Vector3 d = SafeNormalize(Vector3(-p.x, -p.y, 0.0f));
            v.push_back(p + d * n * kWave);
            uv.push_back({kScale * static_cast<float>(i), kScale * static_cast<float>(j)});
        }
    }
    for (int i = 0; i < kLanes; ++i)
        for (int j = 0; j < kRows; ++j) {
            // Here w is the same row's vertex in the next lane: i = 1, j = 0 gives a = 61 and w =
            // 122. The order a, a + 1, w turns the face inwards: at angle 0 the edges run along z
            // and y, and z cross y is -x, towards the axis.
            uint32_t a = static_cast<uint32_t>(i * (kRows + 1) + j), w = a + kRows + 1;
            t.insert(t.end(), {a, a + 1, w, a + 1, w + 1, w});
        }
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "MESH";
    mesh->SetVertices(v);
    mesh->SetUVs(uv);
    mesh->SetTriangles(t);
    mesh->RecalculateNormals();
    return mesh;
}

// One lane per texture repeat: a soft dashed line at the lane's edge.
std::shared_ptr<Texture2D> BuildLaneTexture() {
    auto tex = std::make_shared<Texture2D>(64, 64, TextureFormat::RGBA8, true);
    tex->name = "Lane";
    tex->wrapMode = WrapMode::Repeat;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // One full sine wave over the 64 rows, between 0.84 and 0.92, so the shade meets
            // itself where the texture repeats.
            float shade = 0.88f + 0.04f * std::sin(static_cast<float>(y) * Mathf::PI / 32.0f);
            // Two texels at each side join across the repeat into a line four wide. It covers 36
            // of the 64 rows, and the other 28 are the gap between dashes.
            bool line = (x < 2 || x > 61) && y < 36;
            tex->SetPixel(x, y, line ? Color(1.0f, 0.97f, 0.9f) : Color(shade, shade, shade));
        }
    tex->Apply();
    return tex;
}

// Repeats a ring of sparks and a soft flash above the car, as a gate pickup does.
class DemoBurst final : public Component {
public:
    Ref<ParticleSystem> sparks, flash;
    float interval = 0.8f;
    void Start() override { Emit(); }
    void Update() override {
        timer += Time::deltaTime();
        if (timer >= interval) {
            // Subtracting keeps the time left over, so the average rate holds at uneven frame
            // rates. After a long frame the missed bursts follow one per frame: a 2 second step
            // leaves 1.2, which fires again on the next update.
            timer -= interval;
            Emit();
        }
    }

private:
    // Positions and velocities are in world space, to match the systems MakeSystem sets up. Either
    // system may be unset; its part of the burst is then left out.
    void Emit() {
        Vector3 center = transform()->position();
        Vector3 drift(0.0f, 0.0f, -4.0f);
        if (sparks) {
            const int count = 32;
            for (int i = 0; i < count; ++i) {
                float th = 2.0f * Mathf::PI * static_cast<float>(i) / count + rng.Range(-0.15f, 0.15f);
                // The upward part is at least 0.35, so sparks start out rising from the ring and
                // the vector never has zero length to normalize.
                Vector3 dir = glm::normalize(Vector3(std::cos(th), rng.Range(0.35f, 1.0f), 0.6f * std::sin(th)));
                EmitParams p;
                p.position = center + dir * 0.4f;
                p.velocity = drift + dir * rng.Range(5.0f, 9.0f);
                p.startSize = rng.Range(0.1f, 0.2f);
                p.startLifetime = rng.Range(0.45f, 0.75f);
                // Indices 0, 5, 10 and so on up to 30 are white: 7 sparks of the 32.
                p.startColor = i % 5 == 0 ? Color::white() : Color(1.0f, 0.62f, 0.12f, 1.0f);
                sparks->Emit(p, 1);
            }
        }
        if (flash) {
            EmitParams p;
            p.position = center;
            p.velocity = Vector3(0, 0, -2.5f);
            p.startSize = 3.2f;
            p.startLifetime = 0.22f;
            p.startColor = Color(1.0f, 0.6f, 0.15f, 0.6f);
            flash->Emit(p, 1);
        }
    }
    float timer = 0.0f;
    Rng rng{7};
};

// Turns an object slowly so the picture is alive in a window.
class DemoSpin final : public Component {
public:
    Vector3 degreesPerSecond{0.0f, 40.0f, 0.0f};
    // Scaled by frame time, so the speed does not depend on frame rate: 40 degrees per second is a
    // full turn in 9 seconds.
    void Update() override { transform()->Rotate(degreesPerSecond * Time::deltaTime()); }
};

// Makes a system that shows just what is passed to its Emit. Looping, automatic start, emission
// and shape are all off, so nothing adds particles or alters the given positions and directions.
ParticleSystem* MakeSystem(const char* name, Transform* parent, int maxParticles, std::shared_ptr<Material> material) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetParent(parent, false);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->main.playOnAwake = false;
    ps->main.loop = false;
    ps->main.duration = 1.0f;
    ps->main.maxParticles = maxParticles;
    // DemoBurst passes world positions. In local space the parent's offset would be added a second
    // time.
    ps->main.simulationSpace = ParticleSystemSimulationSpace::World;
    ps->emission.enabled = false;
    ps->shape.enabled = false;
    ParticleSystemRenderer* r = ps->renderer();
    r->SetSharedMaterial(std::move(material));
    r->shadowCastingMode = ShadowCastingMode::Off;
    r->receiveShadows = false;
    return ps;
}

// The position is the box's centre, so callers add half the height to stand it on the floor. Each
// box gets a material of its own, so changing one colour leaves the others alone.
GameObject* Box(const char* name, const Vector3& pos, const Vector3& scale, const Color& color, float yaw) {
    GameObject* go = Primitives::Create(PrimitiveType::Cube, name);
    go->transform()->SetPosition(pos);
    go->transform()->SetLocalScale(scale);
    go->transform()->SetRotation(Euler(0.0f, yaw, 0.0f));
    auto mat = Material::Create(ShaderKind::Lit, name);
    mat->SetColor(color);
    mat->SetFloat("_Smoothness", 0.45f);
    go->GetComponent<MeshRenderer>()->SetSharedMaterial(mat);
    return go;
}

void BuildRenderDemo() {
    const Color sky(0.10f, 0.13f, 0.24f, 1.0f);
    // These settings are global, so this clears what an earlier scene left. It has to come before
    // the assignments below or it would wipe them.
    RenderSettings::Reset();
    RenderSettings::ambientLight = Color(0.30f, 0.30f, 0.40f);
    RenderSettings::fog = true;
    RenderSettings::fogMode = FogMode::Linear;
    RenderSettings::fogStartDistance = 18.0f;
    // The tube ends at z = -4 + 94.2 = 90.2, about 91 from the camera. Fog is complete at 85 and
    // has the background's colour, so the open end is not seen. A shorter tube needs a nearer fog
    // end.
    RenderSettings::fogEndDistance = 85.0f;
    RenderSettings::fogColor = sky;
    RenderSettings::shadowDistance = 40.0f;

    GameObject* camGo = GameObject::Create("Main Camera");
    camGo->tag = "MainCamera";
    auto* cam = camGo->AddComponent<Camera>();
    cam->fieldOfView = 60.0f;
    cam->nearClipPlane = 0.1f;
    cam->farClipPlane = 200.0f;
    cam->backgroundColor = sky;
    camGo->transform()->SetPosition(Vector3(0.0f, -2.6f, -1.0f));
    camGo->transform()->SetRotation(Euler(14.0f, 0.0f, 0.0f));

    GameObject* sunGo = GameObject::Create("Sun");
    auto* sun = sunGo->AddComponent<Light>();
    sun->type = LightType::Directional;
    sun->color = Color(1.0f, 0.95f, 0.86f);
    sun->intensity = 0.9f;
    sun->shadows = LightShadows::Soft;
    sun->shadowStrength = 0.8f;
    sunGo->transform()->SetRotation(Euler(60.0f, -35.0f, 0.0f));

    GameObject* lamp = GameObject::Create("Lamp");
    auto* point = lamp->AddComponent<Light>();
    point->type = LightType::Point;
    point->color = Color(1.0f, 0.55f, 0.2f);
    point->intensity = 1.1f;
    // Reaches the car and crates A to C; crate D, 10 further along, stays outside.
    point->range = 7.0f;
    lamp->transform()->SetPosition(Vector3(0.0f, -2.8f, 9.0f));

    GameObject* tube = GameObject::Create("World piece");
    tube->AddComponent<MeshFilter>()->sharedMesh = BuildTube();
    auto* tubeRenderer = tube->AddComponent<MeshRenderer>();
    auto road = Material::Create(ShaderKind::Lit, "Road");
    road->SetColor(Color(0.86f, 0.52f, 0.32f));
    road->mainTexture = BuildLaneTexture();
    // Undoes the kScale in the mesh's u, giving one repeat per lane. Along the tube v grows by 0.5
    // * 0.5 = 0.25 a row, so a dash and its gap span four rows.
    road->mainTextureScale = Vector2(1.0f / kScale, 0.5f);
    road->SetFloat("_Smoothness", 0.15f);
    tubeRenderer->SetSharedMaterial(road);
    // The tube encloses the whole scene, so as a caster it could shut the sun out from everything
    // inside.
    tubeRenderer->shadowCastingMode = ShadowCastingMode::Off;
    // Starts 3 units behind the camera, which keeps the near rim out of view.
    tube->transform()->SetPosition(Vector3(0.0f, 0.0f, -4.0f));

    const float floor = -4.6f;
    Box("Crate A", {-1.6f, floor + 0.5f, 6.0f}, {1.0f, 1.0f, 1.0f}, Color(0.25f, 0.62f, 0.95f), 20.0f);
    Box("Crate B", {1.9f, floor + 0.7f, 10.5f}, {1.2f, 1.4f, 1.2f}, Color(0.35f, 0.85f, 0.45f), -15.0f);
    Box("Crate C", {-0.4f, floor + 0.35f, 15.0f}, {2.2f, 0.7f, 0.8f}, Color(0.95f, 0.85f, 0.3f), 5.0f);
    GameObject* spinner = Box("Crate D", {2.6f, floor + 0.9f, 19.0f}, {1.0f, 1.8f, 1.0f}, Color(0.85f, 0.3f, 0.75f), 30.0f);
    spinner->AddComponent<DemoSpin>();

    // A car built from primitives, as the car bodies will be.
    GameObject* car = GameObject::Create("Car");
    car->tag = "Player";
    car->transform()->SetPosition(Vector3(0.0f, floor + 0.05f, 2.8f));
    auto paint = Material::Create(ShaderKind::Lit, "Car Paint");
    paint->SetColor(Color(0.9f, 0.12f, 0.16f));
    paint->SetFloat("_Smoothness", 0.7f);
    auto tyre = Material::Create(ShaderKind::Lit, "Tyre");
    tyre->SetColor(Color(0.08f, 0.08f, 0.09f));
    auto glass = Material::Create(ShaderKind::Lit, "Glass");
    glass->SetColor(Color(0.15f, 0.25f, 0.35f));
    glass->SetFloat("_Smoothness", 0.9f);
    auto part = [&](PrimitiveType type, const char* name, Vector3 pos, Vector3 scale, Vector3 euler, std::shared_ptr<Material> m) {
        GameObject* go = Primitives::Create(type, name);
        go->transform()->SetParent(car->transform(), false);
        go->transform()->SetLocalPosition(pos);
        go->transform()->SetLocalScale(scale);
        go->transform()->SetLocalRotation(Euler(euler));
        go->GetComponent<MeshRenderer>()->SetSharedMaterial(std::move(m));
    };
    part(PrimitiveType::Cube, "Body", {0, 0.42f, 0}, {1.0f, 0.42f, 2.1f}, {0, 0, 0}, paint);
    part(PrimitiveType::Cube, "Cabin", {0, 0.78f, -0.15f}, {0.8f, 0.34f, 1.0f}, {0, 0, 0}, glass);
    for (int i = 0; i < 4; ++i) {
        float x = i % 2 ? 0.5f : -0.5f, z = i < 2 ? 0.68f : -0.68f;
        // The cylinder is 2 tall and 1 wide, so this is a wheel 0.18 thick and 0.44 across, tipped
        // 90 degrees to put its axle along x. Its centre at 0.22 sets the tread on the car's
        // origin height.
        part(PrimitiveType::Cylinder, "Wheel", {x, 0.22f, z}, {0.44f, 0.09f, 0.44f}, {0, 0, 90}, tyre);
    }

    // The burst, with an additive spark material and a soft flash.
    GameObject* effects = GameObject::Create("Gate Pickup Effects");
    effects->transform()->SetPosition(Vector3(0.0f, floor + 1.4f, 4.0f));
    auto additive = Material::Create(ShaderKind::AdditiveParticles, "Sparks");
    // Room for two bursts of 32. Sparks live at most 0.75 seconds, less than the 0.8 between
    // bursts, so one burst is alive at a time; an interval of 0.3 would overlap three and need 96.
    ParticleSystem* sparks = MakeSystem("Gate Sparks", effects->transform(), 64, additive);
    sparks->main.gravityModifier = 1.4f;
    sparks->sizeOverLifetime.enabled = true;
    sparks->sizeOverLifetime.size = MinMaxCurve(1.0f, AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 0.0f));
    auto* sparkRenderer = sparks->renderer();
    sparkRenderer->renderMode = ParticleSystemRenderMode::Stretch;
    sparkRenderer->lengthScale = 1.5f;
    sparkRenderer->velocityScale = 0.05f;
    ParticleSystem* flash = MakeSystem("Gate Flash", effects->transform(), 4, additive);
    flash->colorOverLifetime.enabled = true;
    // The colour keys stay white so the start colour shows unchanged, while alpha falls to zero
    // and the flash fades from 0.6 instead of vanishing abruptly.
    flash->colorOverLifetime.color = MinMaxGradient(Gradient({{Color::white(), 0.0f}, {Color::white(), 1.0f}}, {{1.0f, 0.0f}, {0.0f, 1.0f}}));
    flash->sizeOverLifetime.enabled = true;
    // Multiplies the start size of 3.2, so the flash swells from 1.28 to 4.16 as it fades.
    flash->sizeOverLifetime.size = MinMaxCurve(1.0f, AnimationCurve::EaseInOut(0.0f, 0.4f, 1.0f, 1.3f));
    auto* burst = effects->AddComponent<DemoBurst>();
    burst->sparks = sparks;
    burst->flash = flash;
}

// The comma expression calls Register and yields true, giving the call a variable to run from
// before main. No other file can refer to anything here, so a linker may drop this object from a
// static library, and the scene with it.
[[maybe_unused]] const bool registered = (SceneManager::Register("RenderDemo", BuildRenderDemo), true);

}  // namespace
}  // namespace rl
