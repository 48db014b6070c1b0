// The "Game" scene: the tube road, the player's car, a camera behind it, the sun, and
// the run HUD. Tuning comes from assets/Game Tuning.json; anything missing keeps the
// defaults below.
#include <nlohmann/json.hpp>

#include "car/camera_anchor.h"
#include "car/camera_follow.h"
#include "car/speed_lines.h"
#include "car/car.h"
#include "abilities/car_abilities.h"
#include "car/car_ride_monitor.h"
#include "car/car_visual_variant.h"
#include "car/skid_mark.h"
#include "menu/game_over_back_to_menu.h"
#include "world/game_scene_quality.h"
#include "menu/replaceable_icon.h"
#include "menu/safe_area_layout.h"
#include "platform/core/assert.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/primitives.h"
#include "platform/render/render_settings.h"
#include "platform/render/texture.h"
#include "platform/sdk/feedback_player.h"
#include "platform/storage/resources.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rtl_label.h"
#include "platform/ui/ui_kit.h"
#include "profile/car_catalog.h"
#include "profile/car_definition.h"
#include "profile/car_selection_service.h"
#include "run/game_manager.h"
#include "run/point_pickup_feedback.h"
#include "run/pop_up_placement.h"
#include "scenes/ability_hud.h"
#include "art/car_models.h"
#include "art/currency_art.h"
#include "scenes/game_hud.h"
#include "tuning/game_tuning.h"
#include "art/model_builder.h"
#include "scenes/pickup_templates.h"
#include "art/procedural_textures.h"
#include "scenes/road_templates.h"
#include "world/basic_movement.h"
#include "world/ground_color_progress.h"
#include "world/road_layers.h"
#include "world/traffic_tuning.h"
#include "world/world_generator.h"
#include "texts/game_texts.h"
#include "services/game_services.h"

namespace rl {

namespace {

GameObject* Part(PrimitiveType type, const std::string& name, Transform* parent, const Vector3& pos, const Vector3& size,
                 const std::shared_ptr<Material>& mat, const Vector3& euler = Vector3(0.0f)) {
    GameObject* go = Primitives::Create(type, name);
    go->transform()->SetParent(parent, false);
    go->transform()->SetLocalPosition(pos);
    go->transform()->SetLocalScale(size);
    go->transform()->SetLocalEulerAngles(euler);
    auto* r = go->GetComponent<MeshRenderer>();
    RL_ASSERT(r, "every primitive is made with a renderer");
    r->SetSharedMaterial(mat);
    return go;
}

// Makes a new material on each call. Parts that should share one must be given the same returned
// pointer, as the wheels are.
std::shared_ptr<Material> Lit(const Color& c, const std::string& name) {
    auto m = Material::Create(ShaderKind::Lit, name);
    m->SetColor("_BaseColor", c);
    return m;
}

// The light at the tube's far end, where the road comes from: a soft glow on the tube's
// axis just inside the fog's end. The fog there leaves little of any colour, so the glow's
// colour is raised to give `brightness` after the fog has mixed in.
void BuildFarGlow(const GameTuning& t) {
    const float distance = t.world.fogEnd - 14.0f;
    const float cameraZ = t.car.z - t.camera.distance;
    const float span = std::max(t.world.fogEnd - t.world.fogStart, 1.0f);
    const float kept = std::clamp((t.world.fogEnd - distance) / span, 0.02f, 1.0f);
    const float brightness = 1.0f;
    const Color& fog = t.world.fogColor;
    auto lift = [&](float f, float warm) { return std::clamp((brightness * warm - f * (1.0f - kept)) / kept, 0.0f, 24.0f); };
    auto mat = Material::Create(ShaderKind::UnlitTransparent, "Far glow");
    mat->SetColor("_BaseColor", Color(lift(fog.r, 1.0f), lift(fog.g, 0.94f), lift(fog.b, 0.82f), 1.0f));
    mat->mainTexture = ProceduralTextures::FarGlow();
    const float radius = t.road.scale * static_cast<float>(t.road.lanes) / 2.0f;
    GameObject* glow = Part(PrimitiveType::Quad, "Far Glow", nullptr, Vector3(0.0f, 0.0f, cameraZ + distance),
                            Vector3(radius * 2.6f, radius * 2.6f, 1.0f), mat);
    auto* r = glow->GetComponent<MeshRenderer>();
    r->shadowCastingMode = ShadowCastingMode::Off;
    r->receiveShadows = false;
}

// Rubber on asphalt: dark, soft at the sides, with faint tread lines along it.
GameObject* BuildSkidMarkTemplate() {
    const int w = 16, h = 8;
    auto tex = std::make_shared<Texture2D>(w, h, TextureFormat::RGBA8, false);
    tex->name = "Skid mark";
    tex->wrapMode = WrapMode::Clamp;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Runs from near 0 at the sides to near 1 in the middle. Multiplied by 3 and capped,
            // it softens only the outer texels: column 0 gives 0.19, column 2 gives 0.94, and from
            // column 3 on the mark is full.
            const float across = 1.0f - std::fabs((static_cast<float>(x) + 0.5f) / w * 2.0f - 1.0f);
            const float edge = std::min(1.0f, across * 3.0f);
            // Columns 1, 5, 9 and 13 are thinner, which draws the tread lines.
            const float tread = x % 4 == 1 ? 0.7f : 1.0f;
            // The texture holds white with the shape in its alpha; the dark rubber colour comes
            // from the material below.
            tex->SetPixel(x, y, Color(1.0f, 1.0f, 1.0f, edge * tread));
        }
    tex->Apply();
    auto mat = Material::Create(ShaderKind::UnlitTransparent, "Skid mark");
    mat->SetColor("_BaseColor", Color(0.05f, 0.05f, 0.06f, 1.0f));
    mat->mainTexture = tex;
    // Visible from both sides, so the direction in which the strip's triangles wind does not
    // matter.
    mat->doubleSided = true;
    // Declared before the object is created and alive until the return, so the mark and its
    // components are all made inside the scope. The car keeps the result as its pattern for skid
    // marks.
    TemplateScope scope;
    GameObject* mark = GameObject::Create("Skid Mark");
    // No mesh is set here; the filter and the renderer are in place before SkidMark is added.
    mark->AddComponent<MeshFilter>();
    auto* r = mark->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(mat);
    r->shadowCastingMode = ShadowCastingMode::Off;
    r->receiveShadows = false;
    mark->AddComponent<SkidMark>();
    return mark;
}

Car* BuildCar(const GameTuning& t, float roadBottomY) {
    GameObject* root = GameObject::Create("Car");
    root->tag = "Player";
    const float rideHeight = -(t.car.wheelCenterY - (t.car.wheelRadius + t.car.suspensionDistance * (1.0f - t.car.targetPosition)));
    root->transform()->SetPosition(Vector3(0.0f, roadBottomY + rideHeight + 0.4f, t.car.z));

    auto* rb = root->AddComponent<Rigidbody>();
    rb->mass = t.car.mass;
    rb->constraints = RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezePositionZ |
                      RigidbodyConstraints::FreezeRotationY;
    rb->interpolation = RigidbodyInterpolation::Interpolate;
    rb->angularDrag = 2.0f;
    auto* body = root->AddComponent<BoxCollider>();
    body->center = Vector3(0.0f, 0.62f, 0.0f);
    body->size = Vector3(1.7f, 0.55f, 3.9f);

    auto* car = root->AddComponent<Car>();
    car->rb = rb;
    car->rotateSpeed = t.car.rotateSpeed;
    car->rotationAngle = t.car.rotationAngle;
    car->grassEffectOffset = t.car.grassEffectOffset;
    car->constantBackForce = t.car.constantBackForce;
    car->minRotationDifference = t.car.minRotationDifference;

    // Wheels: front right, front left, rear right, rear left.
    const Vector3 wheelPos[4] = {{0.82f, t.car.wheelCenterY, 1.3f},
                                 {-0.82f, t.car.wheelCenterY, 1.3f},
                                 {0.82f, t.car.wheelCenterY, -1.3f},
                                 {-0.82f, t.car.wheelCenterY, -1.3f}};
    const char* wheelNames[4] = {"Wheel FR", "Wheel FL", "Wheel RR", "Wheel RL"};
    // The built-in cylinder has 32 sides; the wheels are small on screen and drawn again
    // for the shadow, so 16 do (its size: 2 tall and 1 wide, white, the materials colour it).
    std::shared_ptr<Mesh> wheelCylinder = [] {
        ModelBuilder b;
        b.Cylinder(Vector3(0.0f, -1.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f), 0.5f, Color(1, 1, 1, 1), 16);
        return b.Build("Wheel cylinder");
    }();
    const float restY = t.car.wheelCenterY - t.car.suspensionDistance * (1.0f - t.car.targetPosition);
    for (int i = 0; i < 4; ++i) {
        GameObject* w = GameObject::Create(wheelNames[i]);
        w->transform()->SetParent(root->transform(), false);
        w->transform()->SetLocalPosition(wheelPos[i]);
        auto* wc = w->AddComponent<WheelCollider>();
        wc->radius = t.car.wheelRadius;
        wc->suspensionDistance = t.car.suspensionDistance;
        wc->suspensionSpring.spring = t.car.spring;
        wc->suspensionSpring.damper = t.car.damper;
        wc->suspensionSpring.targetPosition = t.car.targetPosition;
        wc->mass = 20.0f;
        car->wheelColliders.emplace_back(wc);
    }

    // One body per catalogue car, each with its own wheels; the car switches on the
    // selected one before the first frame.
    auto dark = Lit(Color(0.06f, 0.06f, 0.07f), "Tyre");
    auto chrome = Lit(Color(0.75f, 0.76f, 0.8f), "Rim");
    auto hub = Lit(Color(0.2f, 0.21f, 0.24f), "Hub");
    const CarDefinition* selected = Services().carSelection().EnsureUsableSelection();
    auto buildVariant = [&](const CarDefinition* def) {
        GameObject* body = GameObject::Create("Body");
        body->transform()->SetParent(root->transform(), false);
        auto* variant = body->AddComponent<CarVisualVariant>();
        variant->carId = def ? def->id : std::string("default");
        Transform* vt = body->transform();
        GameObject* model = CarModels::Build(def, vt);
        // Nitro flames come out at the back: from a nozzle where the model has one, else
        // from two pipes under the rear bumper.
        Transform* nozzle = nullptr;
        float rear = 0.0f;
        std::vector<MeshRenderer*> parts;
        model->GetComponentsInChildren<MeshRenderer>(parts, true);
        for (MeshRenderer* r : parts) {
            rear = std::min(rear, vt->InverseTransformPoint(r->bounds().min()).z);
            if (r->gameObject()->name == "Nozzle") nozzle = r->transform();
        }
        auto exhaust = [&](const char* name, const Vector3& at) {
            GameObject* ex = GameObject::Create(name);
            ex->transform()->SetParent(vt, false);
            ex->transform()->SetLocalPosition(at);
            variant->exhausts.emplace_back(ex->transform());
        };
        if (nozzle) {
            exhaust("Exhaust", vt->InverseTransformPoint(nozzle->position()) + Vector3(0.0f, 0.0f, -0.15f));
        } else {
            exhaust("Exhaust L", {-0.45f, 0.36f, rear - 0.02f});
            exhaust("Exhaust R", {0.45f, 0.36f, rear - 0.02f});
        }
        for (int i = 0; i < 4; ++i) {
            // Each tyre, rim and spokes under one root: the wheel that turns, and one loose
            // piece of the wreck.
            GameObject* wheel = GameObject::Create(std::string(wheelNames[i]) + " mesh");
            wheel->transform()->SetParent(vt, false);
            wheel->transform()->SetLocalPosition(Vector3(wheelPos[i].x, restY, wheelPos[i].z));
            Transform* wt = wheel->transform();
            const float d = t.car.wheelRadius * 2.0f;
            const float out = wheelPos[i].x > 0 ? 1.0f : -1.0f;
            GameObject* tyre = Part(PrimitiveType::Cylinder, std::string(wheelNames[i]) + " tyre", wt, Vector3(0.0f),
                                    {d, 0.14f, d}, dark, {0.0f, 0.0f, 90.0f});
            GameObject* rim = Part(PrimitiveType::Cylinder, std::string(wheelNames[i]) + " rim", wt,
                                   Vector3(0.02f * out, 0.0f, 0.0f), {d * 0.6f, 0.145f, d * 0.6f}, chrome,
                                   {0.0f, 0.0f, 90.0f});
            RL_ASSERT(tyre->GetComponent<MeshFilter>() && rim->GetComponent<MeshFilter>(),
                      "every primitive is made with a mesh filter");
            tyre->GetComponent<MeshFilter>()->sharedMesh = wheelCylinder;
            rim->GetComponent<MeshFilter>()->sharedMesh = wheelCylinder;
            // Two crossed spokes, so the turning reads.
            for (int k = 0; k < 2; ++k)
                Part(PrimitiveType::Cube, std::string(wheelNames[i]) + " spoke", wt, Vector3(0.08f * out, 0.0f, 0.0f),
                     {0.03f, d * 0.56f, 0.07f}, hub, {static_cast<float>(45 + 90 * k), 0.0f, 0.0f});
            variant->wheels.emplace_back(wt);
        }
        body->SetActive(def == selected);
        if (def == selected) {
            car->visualRoot = vt;
            car->wheelMeshes = variant->wheels;
        }
    };
    const CarCatalog* catalog = Services().carSelection().Catalog();
    const int count = catalog ? catalog->Count() : 0;
    for (int i = 0; i < count; ++i) buildVariant(catalog->GetAt(i));
    if (!car->visualRoot) buildVariant(selected);  // no catalogue: the selected (or default) body alone

    // Rear-wheel effect anchors and the point where the back force pushes.
    for (int i = 0; i < 2; ++i) {
        GameObject* g = GameObject::Create(i == 0 ? "Grass RR" : "Grass RL");
        g->transform()->SetParent(root->transform(), false);
        g->transform()->SetLocalPosition(Vector3(wheelPos[2 + i].x, restY - t.car.wheelRadius, wheelPos[2 + i].z));
        car->grassEffects[i] = g->transform();
        GameObject* s = GameObject::Create(i == 0 ? "Skid RR" : "Skid RL");
        s->transform()->SetParent(root->transform(), false);
        s->transform()->SetLocalPosition(g->transform()->localPosition());
        car->skidMarkPivots[i] = s->transform();
    }
    // A soft dark patch on the road under the car, for the tier whose sun casts no shadow
    // (the scene's quality settings show it there and hide it elsewhere).
    GameObject* blob = GameObject::Create("Fake Shadow");
    blob->transform()->SetParent(root->transform(), false);
    // A little behind the car, where the camera sees it, as the low tier's sun throws its shadow.
    blob->transform()->SetLocalPosition(Vector3(0.0f, restY - t.car.wheelRadius + 0.03f, -0.6f));
    blob->transform()->SetLocalScale(Vector3(body->size.x + 1.2f, 1.0f, body->size.z + 1.8f));
    blob->AddComponent<MeshFilter>()->sharedMesh = BlobShadowMesh();
    auto* blobRenderer = blob->AddComponent<MeshRenderer>();
    blobRenderer->SetSharedMaterial(FakeShadowMaterial());
    blobRenderer->shadowCastingMode = ShadowCastingMode::Off;
    blobRenderer->receiveShadows = false;

    GameObject* back = GameObject::Create("Back");
    back->transform()->SetParent(root->transform(), false);
    back->transform()->SetLocalPosition(Vector3(0.0f, 0.5f, -1.9f));
    car->back = back->transform();
    car->skidMark = BuildSkidMarkTemplate();
    car->skidMarkSize = 0.3f;
    car->skidMarkDelay = 0.05f;
    car->wheelRotateSpeed = 1500;
    root->AddComponent<CarRideMonitor>()->car = car;
    return car;
}

void BuildHud(GameManager* gm, Camera* viewCamera) {
    GameObject* canvasGo = CreateUiObject("HUD");
    canvasGo->AddComponent<Canvas>();
    auto* scaler = canvasGo->AddComponent<CanvasScaler>();
    scaler->referenceResolution = Vector2(1080.0f, 1920.0f);
    scaler->matchWidthOrHeight = 0.5f;
    // Everything on the run HUD keeps clear of notches and rounded corners.
    GameObject* safeArea = CreateUiObject("Safe Area", canvasGo->transform());
    safeArea->AddComponent<SafeAreaLayout>();
    Transform* c = safeArea->transform();
    const Color white(1, 1, 1, 1), soft(1, 1, 1, 0.8f), gold(1.0f, 0.84f, 0.3f, 1.0f);

    // Plates behind the numbers, so they read over a bright wall or a passing car.
    auto plate = Sprite::RoundedRect(36, "HUD Plate");
    const Color plateColor(0.05f, 0.06f, 0.11f, 0.42f);
    const auto plateAt = [&](const char* name, Vector2 anchor, Vector2 pos, Vector2 size) {
        Image* img = ui::Plate(name, c, plate, plateColor);
        ui::Place(img, anchor, anchor, pos, size);
        img->raycastTarget = false;
    };
    plateAt("Score plate", {0.5f, 1.0f}, {0.0f, -118.0f}, {380.0f, 176.0f});
    plateAt("Distance plate", {1.0f, 1.0f}, {-170.0f, -100.0f}, {300.0f, 136.0f});
    plateAt("Coin plate", {0.0f, 1.0f}, {170.0f, -100.0f}, {300.0f, 136.0f});

    ui::OneLine(ui::Label("Score caption", c, GameTexts::Get(TextId::HudScore), 40.0f, soft, {0.5f, 1.0f}, {0.5f, 1.0f},
                          {0.0f, -70.0f}, {400.0f, 60.0f}));
    gm->scoreLabel = ui::OneLine(
        ui::Label("Score", c, "", 96.0f, white, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -150.0f}, {500.0f, 110.0f}));
    ui::OneLine(ui::Label("Distance caption", c, GameTexts::Get(TextId::HudDistance), 36.0f, soft, {1.0f, 1.0f},
                          {1.0f, 1.0f}, {-170.0f, -70.0f}, {300.0f, 60.0f}));
    gm->distanceLabel = ui::OneLine(
        ui::Label("Distance", c, "", 50.0f, white, {1.0f, 1.0f}, {1.0f, 1.0f}, {-170.0f, -130.0f}, {320.0f, 70.0f}));
    RtlLabel* coinCaption = ui::OneLine(ui::Label("Coin caption", c, GameTexts::Get(TextId::HudCoins), 36.0f, soft,
                                                  {0.0f, 1.0f}, {0.0f, 1.0f}, {170.0f, -70.0f}, {300.0f, 60.0f}));
    // The coin itself in the caption's place; the word stands in without its art.
    GameObject* coinIconGo = CreateUiObject("Coin Icon", coinCaption->transform());
    EnsureRectTransform(coinIconGo)->SetSizeDelta(Vector2(64.0f, 64.0f));
    auto* coinArt = coinIconGo->AddComponent<ReplaceableIcon>();
    coinArt->targetImage = coinIconGo->AddComponent<Image>();
    coinArt->fallbackLabel = coinCaption;
    coinArt->SetArt(CurrencyArt::Coin(64.0f));
    gm->coinLabel = ui::OneLine(
        ui::Label("Coins", c, "", 50.0f, gold, {0.0f, 1.0f}, {0.0f, 1.0f}, {170.0f, -130.0f}, {320.0f, 70.0f}));

    // The pop-ups keep off the road ahead: the praise above the tube's far centre (beside it
    // on a wide screen), the points beside it, and the praise tilts a little, not across it.
    gm->goodJobText = ui::OneLine(
        ui::Label("Good job", c, "", 68.0f, gold, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {700.0f, 120.0f}));
    gm->closeCallPointText = ui::OneLine(ui::Label("Close call points", c, "", 72.0f, white, {0.5f, 0.5f}, {0.5f, 0.5f},
                                                   {0.0f, 0.0f}, {300.0f, 100.0f}));
    gm->closeCallPointTextBig = ui::OneLine(ui::Label("Close call points big", c, "", 320.0f, white, {0.5f, 0.5f},
                                                      {0.5f, 0.5f}, {0.0f, 0.0f}, {600.0f, 400.0f}));
    gm->goodJobTiltScale = 0.2f;
    auto* placement = canvasGo->AddComponent<PopUpPlacement>();
    placement->viewCamera = viewCamera;
    placement->area = EnsureRectTransform(safeArea);
    placement->praise = gm->goodJobText->rectTransform();
    placement->points = gm->closeCallPointText->rectTransform();
    placement->bigPoints = gm->closeCallPointTextBig->rectTransform();
    for (RtlLabel* pop : {gm->goodJobText.get(), gm->closeCallPointText.get(), gm->closeCallPointTextBig.get()}) {
        pop->SetAlpha(0.0f);
        pop->gameObject()->SetActive(false);
    }
    // A small punch of the score when points land.
    auto* feedback = canvasGo->AddComponent<FeedbackPlayer>();
    FeedbackPlayer::Feedback punch;
    punch.kind = FeedbackPlayer::Kind::PunchScale;
    punch.target = gm->scoreLabel->transform();
    punch.amount = Vector3(0.35f);
    punch.duration = 0.3f;
    feedback->feedbacks.push_back(punch);
    gm->pointFeedBack = feedback;
}

void BuildGameScene() {
    GameTuning t = GameTuning::Load();
    // The road's speed as this car drives it, worked out once: the road moves at it and the
    // traffic is capped below it. The selection is made usable first, as the car built
    // below will be, so both read the same car.
    Services().carSelection().EnsureUsableSelection();
    const float roadSpeed = t.road.speed * Services().carSelection().SelectedSpeedMultiplier();

    RenderSettings::Reset();
    RenderSettings::fog = true;
    RenderSettings::fogMode = FogMode::Linear;
    RenderSettings::fogStartDistance = t.world.fogStart;
    RenderSettings::fogEndDistance = t.world.fogEnd;
    RenderSettings::fogColor = t.world.fogColor;
    RenderSettings::ambientLight = t.world.ambient;

    const float radius = t.road.scale * static_cast<float>(t.road.lanes) / 2.0f;
    const float roadBottomY = -radius + t.road.waveHeight * 0.7f;

    // The lamp's mover sets how fast the road turns with the car's yaw.
    GameObject* lampGo = GameObject::Create("Lamp");
    auto* lamp = lampGo->AddComponent<BasicMovement>();
    lamp->lamp = true;
    lamp->rotateSpeed = t.road.turnRate;
    // The lamp hangs on the tube's axis above the car and lights the walls the sun cannot reach.
    lampGo->transform()->SetPosition(Vector3(0.0f, 0.0f, t.car.z + 6.0f));
    auto* lampLight = lampGo->AddComponent<Light>();
    lampLight->type = LightType::Point;
    lampLight->color = Color(1.0f, 0.9f, 0.75f, 1.0f);
    lampLight->intensity = 1.4f;
    lampLight->range = 45.0f;

    GameObject* sunGo = GameObject::Create("Sun");
    sunGo->transform()->SetRotation(Euler(52.0f, -28.0f, 0.0f));
    auto* sun = sunGo->AddComponent<Light>();
    sun->type = LightType::Directional;
    sun->color = t.world.sunColor;
    sun->intensity = t.world.sunIntensity;
    sun->shadows = LightShadows::Soft;
    RenderSettings::sun = sun;
    auto* sunMover = sunGo->AddComponent<BasicMovement>();
    sunMover->rotateSpeed = t.road.turnRate;
    // The graphics tier sets the sun's angle, strength and shadows, whether it turns with
    // the world, and whether the lamp is paid for at all.
    auto* sceneQuality = GameObject::Create("Scene Quality")->AddComponent<GameSceneQuality>();
    sceneQuality->sun = sun;
    sceneQuality->sunMovement = sunMover;
    sceneQuality->pointLight = lampLight;

    GameObject* worldGo = GameObject::Create("World");
    auto* gen = worldGo->AddComponent<WorldGenerator>();
    InstallCoinSpawner(gen);
    auto roadMat = Lit(t.road.color, "Road");
    roadMat->mainTexture = ProceduralTextures::Asphalt();
    // The texture spans a few lanes and rows, so its grain repeats less often. Lanes are
    // centred on the rings of the road's grid; the dashes run between them.
    roadMat->mainTextureScale = Vector2(1.0f / ProceduralTextures::AsphaltLanes, 1.0f / ProceduralTextures::AsphaltRows);
    roadMat->mainTextureOffset = Vector2(0.5f / ProceduralTextures::AsphaltLanes, 0.0f);
    gen->meshMaterial = roadMat;
    gen->roadLampMaterial = RoadLampMaterial();
    gen->scale = t.road.scale;
    gen->dimensions = Vector2(static_cast<float>(t.road.lanes), static_cast<float>(t.road.rows));
    gen->perlinScale = t.road.perlinScale;
    gen->waveHeight = t.road.waveHeight;
    gen->offset = t.road.offset;
    gen->randomness = t.road.randomness;
    gen->globalSpeed = roadSpeed;
    gen->startTransitionLength = t.road.startTransitionLength;
    gen->lampMovement = lamp;
    // What the road carries: traffic, obstacles and gates, tuned by "Traffic Tuning".
    RoadLayers::Register();
    const TrafficTuning traffic = TrafficTuning::Load(roadSpeed);
    traffic.ApplyTo(*gen);
    for (GameObject* tpl : BuildTrafficTemplates(traffic)) gen->AICars.emplace_back(tpl);
    for (GameObject* tpl : BuildObstacleTemplates()) gen->obstacles.emplace_back(tpl);
    gen->gate = BuildGateTemplate();
    auto* ground = worldGo->AddComponent<GroundColorProgress>();
    ground->worldGenerator = gen;
    ground->stepDistance = t.world.stepDistance;
    ground->darkestTone = t.world.darkestTone;
    gen->groundTone = ground;
    sceneQuality->ground = ground;

    Car* car = BuildCar(t, roadBottomY);
    // The lamp and the sun turn with the car's yaw, as the road does.
    lamp->player = car;
    car->groundTone = ground;
    sunMover->player = car;
    BuildFarGlow(t);
    if (Transform* blob = car->transform()->Find("Fake Shadow")) sceneQuality->carBlobShadow = blob->gameObject();

    GameObject* camGo = GameObject::Create("Main Camera");
    camGo->tag = "MainCamera";
    auto* cam = camGo->AddComponent<Camera>();
    cam->fieldOfView = t.camera.fieldOfView;
    cam->nearClipPlane = 0.3f;
    cam->farClipPlane = t.world.fogEnd + 40.0f;
    cam->backgroundColor = t.world.fogColor;
    Vector3 carPos = car->transform()->position();
    Vector3 camPos(0.0f, roadBottomY + t.camera.height, carPos.z - t.camera.distance);
    Vector3 lookAt(0.0f, roadBottomY + 0.9f, carPos.z + t.camera.lookAhead);
    camGo->transform()->SetPositionAndRotation(camPos, LookRotation(lookAt - camPos));
    auto* follow = camGo->AddComponent<CameraFollow>();
    // The camera follows a point above the car, which turns with the car's yaw alone.
    auto* anchor = GameObject::Create("Camera Target")->AddComponent<CameraAnchor>();
    anchor->car = car->transform();
    anchor->height = t.camera.targetHeight;
    follow->camTarget = anchor->transform();
    follow->distance = t.camera.distance;
    follow->height = std::max(0.0f, t.camera.height - t.camera.targetHeight);
    follow->world = gen;
    follow->referenceSpeed = t.road.speed;

    GameObject* gmGo = GameObject::Create("Game Manager");
    auto* gm = gmGo->AddComponent<GameManager>();
    gm->car = car;
    gm->worldGenerator = gen;
    BuildHud(gm, cam);
    // The gate celebration: sparks and a flash over the car, speed lines under the score.
    auto* pickup = gmGo->AddComponent<PointPickupFeedback>();
    pickup->manager = gm;
    pickup->particleMaterial = Material::Create(ShaderKind::AlphaParticles, "Gate Particles");
    // The car's pivot is low, between its wheels: the burst starts just over the roof.
    pickup->burstHeight = 1.5f;
    RtlLabel* score = gm->scoreLabel.get();
    RL_ASSERT(score, "the HUD built above always makes the score label");
    pickup->drawUnder = score->transform();
    if (Transform* hud = score->transform()->parent()) pickup->hudCanvas = hud->gameObject()->GetComponent<RectTransform>();
    pickup->cameraFollow = follow;
    gm->pickupFeedback = pickup;
    // Wind streaks past the screen while nitro runs, under the score like the gate's lines.
    auto* streaks = gmGo->AddComponent<SpeedLines>();
    streaks->cameraFollow = follow;
    streaks->viewCamera = cam;
    streaks->hudCanvas = pickup->hudCanvas;
    streaks->drawUnder = pickup->drawUnder;
    BuildRunEndHud(gm, car);
    BuildAbilityHud(car, 0.0f);  // the tube's axis is at world height 0
    // A flight is not a ride: the monitor leaves the steps in the air out.
    if (auto* monitor = car->GetComponent<CarRideMonitor>()) {
        Ref<CarAbilities> abilities = car->GetComponent<CarAbilities>();
        monitor->inFlight = [abilities] {
            const CarAbilities* a = abilities.get();
            return a && a->Flying();
        };
    }
    gmGo->AddComponent<GameOverBackToMenu>()->manager = gm;
}

// Build index 1: the menu ("MainMenu", index 0) comes first and loads this scene by name.
[[maybe_unused]] const bool registered = (SceneManager::Register("Game", BuildGameScene, 1), true);

}  // namespace
}  // namespace rl
