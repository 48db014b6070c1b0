// The "MainMenu" scene (build index 0, the first scene): the selected car turning on its
// stand in a small showroom, the balances, the play, garage, missions, sound and profile
// buttons, and the garage, missions, statistics, advertisement-offer and consent panels,
// laid out for a phone in portrait (1080 x 1920 design units).
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "ads/ad_reward_offer_panel.h"
#include "analytics/analytics_initializer.h"
#include "audio/menu_car_honk.h"
#include "garage/daily_mission_card.h"
#include "garage/daily_missions_controller.h"
#include "garage/garage_abilities_row.h"
#include "garage/garage_car_carousel.h"
#include "garage/garage_controller.h"
#include "garage/garage_menu_coin_label.h"
#include "garage/nut_balance_label.h"
#include "garage/purchase_celebration.h"
#include "garage/purchase_confirm_panel.h"
#include "garage/showroom_framing.h"
#include "menu/ad_reward_offer_builder.h"
#include "menu/label_shrink_to_fit.h"
#include "menu/main_menu.h"
#include "menu/main_menu_ui_preset.h"
#include "platform/ui/orientation_layout.h"
#include "menu/profile_stats_controller.h"
#include "menu/replaceable_icon.h"
#include "menu/safe_area_layout.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/particle_system_renderer.h"
#include "platform/render/primitives.h"
#include "platform/render/render_settings.h"
#include "platform/render/texture.h"
#include "platform/tween/animator.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/layout_element.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rtl_label.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_kit.h"
#include "profile/car_catalog.h"
#include "profile/car_definition.h"
#include "art/car_models.h"
#include "art/currency_art.h"
#include "art/icon_art.h"
#include "services/game_services.h"
#include "texts/game_texts.h"
#include "services/game_services.h"

namespace rl {

namespace {

const std::string& T(TextId id) { return GameTexts::Get(id); }

// One palette for the panels built here. Prices in coins use kGold and repair prices kNut,
// matching the two balances, while kGreen and kGrey mark the accepting and refusing buttons of a
// pair, so a change to one colour shows in several panels at once.
const Color kInk(0.09f, 0.1f, 0.17f, 1.0f);
const Color kCard(0.13f, 0.15f, 0.26f, 1.0f);
const Color kCardLight(0.19f, 0.22f, 0.36f, 1.0f);
const Color kGold(1.0f, 0.827f, 0.282f, 1.0f);
const Color kNut(0.267f, 0.784f, 0.918f, 1.0f);
const Color kGreen(0.16f, 0.7f, 0.36f, 1.0f);
const Color kBlue(0.25f, 0.55f, 0.98f, 1.0f);
const Color kGrey(0.36f, 0.38f, 0.5f, 1.0f);
const Color kSoft(1.0f, 1.0f, 1.0f, 0.8f);

// The three plate shapes, made once in BuildMainMenu and passed to the builders by reference, so
// their plates share the same sprites. A plate given nullptr instead has no sprite, as the
// backdrops do.
struct Kit {
    std::shared_ptr<Sprite> rounded, round, pill;
};

// The menu canvas's layout for a screen on its side (set while the scene is built).
OrientationLayout* g_layout = nullptr;

// Where a rectangle goes on a landscape screen; it keeps the placement it has for an upright one.
void Landscape(Component* c, Vector2 anchorMin, Vector2 anchorMax, Vector2 pos, Vector2 size,
               Vector2 pivot = {0.5f, 0.5f}) {
    // Does nothing unless a menu is being built, since g_layout is set only during BuildMainMenu.
    // Callers give the rectangle its portrait placement first and add the landscape one after it.
    if (!g_layout || !c) return;
    g_layout->Add(EnsureRectTransform(c->gameObject()), {anchorMin, anchorMax, pivot, pos, size});
}
void Landscape(GameObject* go, Vector2 anchorMin, Vector2 anchorMax, Vector2 pos, Vector2 size,
               Vector2 pivot = {0.5f, 0.5f}) {
    if (!g_layout || !go) return;
    g_layout->Add(EnsureRectTransform(go), {anchorMin, anchorMax, pivot, pos, size});
}

// Long texts shrink (down to a floor) rather than overflow their box.
void ShrinkToFit(RtlLabel* label, float minSize) {
    auto* fit = label->gameObject()->AddComponent<LabelShrinkToFit>();
    fit->label = label;
    // The size the label has now becomes the ceiling, so call this after the label got its final
    // font size. The garage's car name, for example, starts at 64 and may go down to 36.
    fit->maxFontSize = label->fontSize;
    fit->minFontSize = minSize;
}

// The display model: the car's own body and four wheels, as on the road.
GameObject* BuildDisplayModel(const CarDefinition& car, Transform* parent) {
    // Handed to the carousel as its modelFactory. The root hangs under the given parent without
    // keeping a world position, so the model takes the parent's place and turns with it.
    GameObject* root = GameObject::Create("Display Model");
    root->transform()->SetParent(parent, false);
    CarModels::Build(car.displayTemplate, root->transform());
    static std::shared_ptr<Material> tyre, rim;
    // Both materials are static and shared by the wheels of every display model. They are created
    // together on the first call, so testing the tyre alone is enough; recolouring one would
    // recolour all cars.
    if (!tyre) {
        tyre = Material::Create(ShaderKind::Lit, "Tyre");
        tyre->SetColor("_BaseColor", Color(0.06f, 0.06f, 0.07f));
        rim = Material::Create(ShaderKind::Lit, "Rim");
        rim->SetColor("_BaseColor", Color(0.75f, 0.76f, 0.8f));
    }
    const float r = 0.36f, y = 0.25f;
    for (int i = 0; i < 4; ++i) {
        // The lowest bit of i picks the side and i < 2 the axle: 0 and 1 sit at z 1.3 with x 0.82
        // and -0.82, then 2 and 3 repeat the two sides at z -1.3.
        const Vector3 p(i % 2 ? -0.82f : 0.82f, y, i < 2 ? 1.3f : -1.3f);
        for (int part = 0; part < 2; ++part) {
            GameObject* w = Primitives::Create(PrimitiveType::Cylinder, part ? "Rim" : "Tyre");
            w->transform()->SetParent(root->transform(), false);
            // A diameter, as it goes straight into the cylinder's scale: 0.72 for the tyre and
            // 0.432 for the rim.
            const float d = part ? r * 1.2f : r * 2.0f;
            // The rim moves 0.02 away from the car's middle, whichever side it is on, so its face
            // stands proud of the tyre. At the same depth the two faces would flicker against each
            // other.
            w->transform()->SetLocalPosition(p + Vector3(part ? (p.x > 0 ? 0.02f : -0.02f) : 0.0f, 0.0f, 0.0f));
            w->transform()->SetLocalScale(Vector3(d, part ? 0.145f : 0.14f, d));
            // Turns the cylinder's upright axis onto the car's x, the direction of the axle. That
            // is why the y scale set just before is the width of the wheel and not its height.
            w->transform()->SetLocalEulerAngles(Vector3(0.0f, 0.0f, 90.0f));
            w->GetComponent<MeshRenderer>()->SetSharedMaterial(part ? rim : tyre);
        }
    }
    return root;
}

// The effect templates a car of the catalogue can name as its brokenEffectTemplate.
constexpr const char* kBrokenCarSmoke = "Broken Car Smoke";

// Grey smoke rising from a broken car. The instance stands unrotated under the car's view,
// so the emitter inside it is turned to send its cone up rather than along the car.
GameObject* BuildSmoke(Transform* parent) {
    GameObject* go = GameObject::Create("Smoke");
    go->transform()->SetParent(parent, false);
    GameObject* emitter = GameObject::Create("Emitter");
    emitter->transform()->SetParent(go->transform(), false);
    emitter->transform()->SetLocalEulerAngles(Vector3(-90.0f, 0.0f, 0.0f));
    auto* ps = emitter->AddComponent<ParticleSystem>();
    ps->main.loop = true;
    ps->main.duration = 2.0f;
    ps->main.startLifetime = MinMaxCurve(1.2f, 2.0f);
    ps->main.startSpeed = MinMaxCurve(0.5f, 0.9f);
    ps->main.startSize = MinMaxCurve(0.45f, 0.85f);
    ps->main.startColor = MinMaxGradient(Color(0.25f, 0.25f, 0.27f, 0.9f), Color(0.45f, 0.45f, 0.48f, 0.75f));
    // Room to spare: 16 particles a second living at most 2 seconds make about 32 alive at once.
    // Raising the rate or the lifetime needs a look at this cap, or emission will stall when it is
    // reached.
    ps->main.maxParticles = 48;
    // Runs on real time, so the smoke keeps rising even while the game's time scale is changed or
    // zero.
    ps->main.useUnscaledTime = true;
    ps->emission.rateOverTime = MinMaxCurve(16.0f);
    ps->shape.shapeType = ParticleSystemShapeType::Cone;
    ps->shape.angle = 12.0f;
    ps->shape.radius = 0.25f;
    ps->sizeOverLifetime.enabled = true;
    // A factor on the start size, growing from 0.6 to 1.8 over the particle's life: one that
    // starts at 0.5 appears at 0.3 and ends at 0.9.
    ps->sizeOverLifetime.size = MinMaxCurve(1.0f, AnimationCurve::Linear(0.0f, 0.6f, 1.0f, 1.8f));
    ps->colorOverLifetime.enabled = true;
    Gradient g;
    // The second list is alpha over life: it climbs from 0 to 0.8 in the first 15 percent and
    // falls back to 0 at the end, so particles neither pop in nor vanish abruptly. For a life of 2
    // seconds the peak comes at 0.3 seconds.
    g.SetKeys({{Color(0.5f, 0.5f, 0.52f, 1.0f), 0.0f}, {Color(0.7f, 0.7f, 0.72f, 1.0f), 1.0f}},
              {{0.0f, 0.0f}, {0.8f, 0.15f}, {0.0f, 1.0f}});
    ps->colorOverLifetime.color = MinMaxGradient(g);
    auto mat = Material::Create(ShaderKind::AlphaParticles, "Smoke");
    ps->renderer()->SetSharedMaterial(mat);
    return go;
}

void BuildShowroom(GarageCarCarousel*& carousel) {
    // Comes before the ambient and fog settings, which it would otherwise wipe. These settings are
    // global, so without the reset values left by an earlier scene could show in the menu.
    RenderSettings::Reset();
    RenderSettings::ambientLight = Color(0.42f, 0.43f, 0.52f);
    RenderSettings::fog = false;

    // BuildMainMenu looks this object up by name for ShowroomFraming, so a new name here has to be
    // used there too.
    GameObject* camGo = GameObject::Create("Main Camera");
    camGo->tag = "MainCamera";
    auto* cam = camGo->AddComponent<Camera>();
    cam->fieldOfView = 50.0f;
    cam->nearClipPlane = 0.3f;
    cam->farClipPlane = 80.0f;
    cam->backgroundColor = Color(0.11f, 0.13f, 0.24f, 1.0f);
    // The camera aims 1.6 below the origin, where the stand is, which lifts the front car above
    // the middle of the picture and leaves the lower part to the buttons and the garage card.
    const Vector3 camPos(0.0f, 3.2f, -10.5f), lookAt(0.0f, -1.6f, 0.0f);
    camGo->transform()->SetPositionAndRotation(camPos, LookRotation(lookAt - camPos));

    GameObject* sunGo = GameObject::Create("Sun");
    sunGo->transform()->SetRotation(Euler(48.0f, -35.0f, 0.0f));
    auto* sun = sunGo->AddComponent<Light>();
    sun->type = LightType::Directional;
    sun->color = Color(1.0f, 0.96f, 0.9f, 1.0f);
    sun->intensity = 1.15f;
    sun->shadows = LightShadows::Soft;
    RenderSettings::sun = sun;

    // The floor and the turntable the front car stands on.
    auto floorMat = Material::Create(ShaderKind::Lit, "Showroom Floor");
    floorMat->SetColor("_BaseColor", Color(0.2f, 0.22f, 0.34f));
    GameObject* floor = Primitives::Create(PrimitiveType::Plane, "Floor");
    floor->transform()->SetPosition(Vector3(0.0f, -0.02f, 20.0f));
    floor->transform()->SetLocalScale(Vector3(12.0f, 1.0f, 6.0f));
    floor->GetComponent<MeshRenderer>()->SetSharedMaterial(floorMat);
    auto standMat = Material::Create(ShaderKind::Lit, "Stand");
    standMat->SetColor("_BaseColor", Color(0.32f, 0.35f, 0.52f));
    GameObject* stand = Primitives::Create(PrimitiveType::Cylinder, "Stand");
    stand->transform()->SetPosition(Vector3(0.0f, -0.1f, 0.0f));
    stand->transform()->SetLocalScale(Vector3(4.6f, 0.1f, 4.6f));
    stand->GetComponent<MeshRenderer>()->SetSharedMaterial(standMat);

    GameObject* showroom = GameObject::Create("Showroom");
    carousel = showroom->AddComponent<GarageCarCarousel>();
    carousel->catalog = CarCatalog::Load();
    // The carousel receives its models and broken-car effects through these two callbacks, so it
    // needs to know nothing about how either is put together.
    carousel->modelFactory = BuildDisplayModel;
    // The return type is spelled out because one path returns a GameObject pointer and the other
    // nullptr; the compiler could not deduce a common type from the two. A null result means the
    // car shows no effect.
    carousel->brokenEffectFactory = [](const CarDefinition& car, Transform* parent) -> GameObject* {
        if (car.brokenEffectTemplate == kBrokenCarSmoke) return BuildSmoke(parent);
        // Said once per name: the showroom asks again whenever the car comes into view.
        static std::vector<std::string> warned;
        // The list is static and so outlives the scene: coming back to the menu does not repeat a
        // warning either.
        if (std::find(warned.begin(), warned.end(), car.brokenEffectTemplate) == warned.end()) {
            warned.push_back(car.brokenEffectTemplate);
            Log::Warning("Car Catalog: car \"" + car.id + "\" names the broken effect \"" + car.brokenEffectTemplate +
                         "\", which the showroom does not have; it shows no smoke");
        }
        return nullptr;
    };
    auto* honk = showroom->AddComponent<MenuCarHonk>();
    // Captures its own Ref by value, since carousel is a reference to the caller's local variable
    // and must not be used after the build. Each call checks the carousel again and answers false
    // if it is gone, the garage is open or there is no front car; bounds and car are left alone
    // unless TryGetFrontCar is reached.
    honk->frontCar = [shown = Ref<GarageCarCarousel>(carousel)](Bounds& bounds, const CarDefinition*& car) {
        const GarageCarCarousel* c = shown.get();
        return c && !c->IsGarageOpen() && c->TryGetFrontCar(bounds, car);
    };
    honk->SetAudio(Services().audio());
}

// Builds one currency pill of the top bar and returns the label that shows the amount; the panel
// and icon go out through optional pointers. x counts from the left edge: the two callers use 175
// and 465, which are 290 apart, so pills 270 wide keep a gap of 20.
RtlLabel* Balance(const std::string& name, Transform* parent, const Kit& kit, const Color& iconColor,
                  const std::string& glyph, const std::shared_ptr<Sprite>& artwork, float x, Image** panelOut,
                  Image** iconOut) {
    Image* panel = ui::Plate(name, parent, kit.pill, Color(0.0f, 0.0f, 0.0f, 0.35f));
    ui::Place(panel->gameObject(), {0, 1}, {0, 1}, {x, -90}, {270, 96});
    panel->raycastTarget = false;
    Image* icon = ui::Plate("Icon", panel->transform(), kit.round, iconColor);
    ui::Place(icon->gameObject(), {0, 0.5f}, {0, 0.5f}, {48, 0}, {76, 76});
    icon->raycastTarget = false;
    RtlLabel* g = ui::Label("Glyph", icon->transform(), glyph, 40, kInk, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    g->wrap = false;
    // The tinted disc and its letter stand in until the currency has art of its own.
    auto* art = icon->gameObject()->AddComponent<ReplaceableIcon>();
    art->targetImage = icon;
    art->placeholderSprite = kit.round;
    art->fallbackLabel = g;
    if (artwork) art->SetArt(artwork);
    // Stretched over the pill, then narrowed by 100 and moved right by 40 to keep off the icon.
    // With centred pivots the text runs from 90 to 260 of the pill's 270 units, and the icon ends
    // at 86.
    RtlLabel* value =
        ui::Label("Value", panel->transform(), "0", 50, Color::white(), {0, 0}, {1, 1}, {40, 0}, {-100, 0});
    value->wrap = false;
    if (panelOut) *panelOut = panel;
    if (iconOut) *iconOut = icon;
    return value;
}

// Creates the whole garage panel, hands its widgets to the controller and leaves the panel hidden.
// The labels that depend on the chosen car are created empty, as their text is not known while the
// scene is built.
GarageController* BuildGarage(Transform* canvas, const Kit& kit, GarageCarCarousel* carousel, Button* openButton,
                              AdRewardOfferPanel* offer) {
    GameObject* panel = CreateUiObject("Garage Panel", canvas);
    EnsureRectTransform(panel)->StretchToParent();
    panel->AddComponent<SafeAreaLayout>();  // no backdrop; its buttons reach the screen's edges
    // The controller stays awake while its panel is hidden.
    auto* garage = GameObject::Create("Garage")->AddComponent<GarageController>();
    Transform* p = panel->transform();

    Button* close =
        ui::TextButton("Close Garage Button", p, kit.round, kGrey, "×", 70, {1, 1}, {-80, -210}, {110, 110});
    Landscape(close, {1, 1}, {1, 1}, {-70, -65}, {110, 110});
    // The arrows side by side under the front car, so one spotlight shows both.
    Button* prev = ui::TextButton("Previous Car Button", p, kit.round, Color(1, 1, 1, 0.16f), "‹", 90, {0.5f, 0},
                                  {-90, 1060}, {120, 120});
    Button* next = ui::TextButton("Next Car Button", p, kit.round, Color(1, 1, 1, 0.16f), "›", 90, {0.5f, 0},
                                  {90, 1060}, {120, 120});
    // Icons, not text: a right-to-left paragraph would mirror them.
    for (Button* arrow : {prev, next})
        arrow->GetComponentInChildren<RtlLabel>()->direction = TextDirection::LeftToRight;
    Landscape(prev, {0, 0}, {0, 0}, {350, 190}, {120, 120});
    Landscape(next, {0, 0}, {0, 0}, {530, 190}, {120, 120});

    // The card: stats from its top, price and buttons from its bottom, so the speed
    // block of a modern car can open between them. Its holder takes it to the right of a
    // landscape screen (the controller moves the card itself when the speed block opens).
    GameObject* holder = CreateUiObject("Car Card Holder", p);
    EnsureRectTransform(holder)->StretchToParent();
    // Takes 880 units off the width and shifts the rest by 440, so the holder runs from x 880 to
    // the right edge. On a canvas 1920 wide that leaves 1040, enough for the card's 1000, with the
    // showroom free on the left.
    Landscape(holder, {0, 0}, {1, 1}, {440, -30}, {-880, 0});
    Image* card = ui::Plate("Car Card", holder->transform(), kit.rounded, kCard);
    // With a centred pivot the card covers 130 to 930 above the bottom edge. The arrows at 1060
    // begin at 1000, so a taller card would soon run into them.
    RectTransform* cardRt = ui::Place(card->gameObject(), {0.5f, 0}, {0.5f, 0}, {0, 530}, {1000, 800});
    Transform* c = card->transform();
    // Pivots at the top edge make these offsets plain distances from the card's top: the name
    // takes 20 to 104, the status 108 to 156, the stat rows 160 to 322 and the health bar ends at
    // 418. Widgets with a bottom anchor further down count up from the lower edge instead.
    RtlLabel* name = ui::Label("Car Name", c, "", 64, Color::white(), {0, 1}, {1, 1}, {0, -20}, {-60, 84},
                               TextAlignH::Center, {0.5f, 1});
    name->wrap = false;
    ShrinkToFit(name, 36);
    RtlLabel* status =
        ui::Label("Status", c, "", 34, kGold, {0, 1}, {1, 1}, {0, -108}, {-60, 48}, TextAlignH::Center, {0.5f, 1});
    ShrinkToFit(status, 24);

    // Makes one stat line, with the bar on the left 54 percent and the caption from 56 percent on.
    // The slider is the return value and the caption goes out through labelOut, because the
    // controller needs both.
    auto statRow = [&](const char* rowName, float top, const Color& color, RtlLabel*& labelOut) {
        GameObject* row = CreateUiObject(rowName, c);
        ui::Place(row, {0, 1}, {1, 1}, {0, -top}, {-80, 52}, {0.5f, 1});
        labelOut =
            ui::Label("Title", row->transform(), "", 34, kSoft, {0.56f, 0}, {1, 1}, {0, 0}, {0, 0}, TextAlignH::Right);
        labelOut->wrap = false;
        return ui::DisplayBar("Bar", row->transform(), kit.pill, color, {0, 0.5f}, {0.54f, 0.5f}, {0, 0}, {0, 22});
    };
    RtlLabel *speedLabel = nullptr, *rangeLabel = nullptr, *steerLabel = nullptr;
    Slider* speed = statRow("Speed Row", 160, kBlue, speedLabel);
    Slider* range = statRow("Collection Row", 215, kGold, rangeLabel);
    Slider* steer = statRow("Steering Row", 270, kGreen, steerLabel);
    // A gap over the health caption, so a lesson's spotlight on it stays clear of the stats.
    RtlLabel* health = ui::Label("Health", c, "", 34, Color::white(), {0, 1}, {1, 1}, {0, -345}, {-80, 46},
                                 TextAlignH::Right, {0.5f, 1});
    health->wrap = false;
    Slider* healthBar = ui::DisplayBar("Health Bar", c, kit.pill, Color(0.92f, 0.3f, 0.3f, 1), {0, 1}, {1, 1},
                                       {0, -394}, {-80, 24}, {0.5f, 1});

    // Ability chips, one line from the right or two when there are many.
    GameObject* row = CreateUiObject("Abilities Row", c);
    // Counted from the bottom, the row covers 280 to 360. In the 800-high card that is 440 to 520
    // from the top, 22 units under the health bar, so the two groups nearly meet while the card
    // has its normal height.
    ui::Place(row, {0, 0}, {1, 0}, {0, 280}, {-80, 80}, {0.5f, 0});
    auto* layout = row->AddComponent<HorizontalLayoutGroup>();
    layout->spacing = 12;
    layout->childAlignment = TextAnchor::MiddleRight;
    // Without forced expansion the chips stay together at the right instead of spreading out. All
    // four fit one line: four times 210 plus three gaps of 12 make 876 of the row's 920 units.
    layout->childForceExpandWidth = false;
    layout->childForceExpandHeight = false;
    // Children are laid out in reverse, which puts the first one made, the nitro chip, at the
    // right end, where a right-to-left reader starts.
    layout->reverseArrangement = true;
    auto* abilities = row->AddComponent<GarageAbilitiesRow>();
    auto chip = [&](const char* chipName, const std::string& text, const Color& color, Icon ability) {
        Image* bg = ui::Plate(chipName, row->transform(), kit.pill, Color(color.r, color.g, color.b, 0.25f));
        ui::Place(bg->gameObject(), {1, 0.5f}, {1, 0.5f}, {0, 0}, {210, 64});
        bg->raycastTarget = false;
        Image* icon = ui::Plate("Icon", bg->transform(), nullptr, Color::white());
        icon->SetSprite(IconArt::Get(ability, 56));
        icon->SetPreserveAspect(true);
        ui::Place(icon->gameObject(), {1, 0.5f}, {1, 0.5f}, {-36, 0}, {48, 48});
        icon->raycastTarget = false;
        icon->gameObject()->AddComponent<LayoutElement>();
        RtlLabel* l = ui::Label("Label", bg->transform(), text, 30, Color::white(), {0, 0}, {1, 1}, {-34, 0}, {-84, 0});
        l->wrap = false;
        return bg->gameObject();
    };
    abilities->nitroChip = chip("Nitro Chip", T(TextId::AbilityNitro), Color(1.0f, 0.55f, 0.2f, 1), Icon::Nitro);
    abilities->shieldChip = chip("Shield Chip", T(TextId::AbilityShield), kNut, Icon::Shield);
    abilities->reviveChip = chip("Revive Chip", T(TextId::AbilityRevive), kGreen, Icon::Revive);
    abilities->flyChip = chip("Fly Chip", T(TextId::AbilityFly), Color(0.75f, 0.5f, 1.0f, 1), Icon::Fly);

    RtlLabel* price =
        ui::Label("Price", c, "", 42, kGold, {0, 0}, {1, 0}, {0, 220}, {-80, 56}, TextAlignH::Center, {0.5f, 0});
    price->wrap = false;
    RtlLabel* repairPrice =
        ui::Label("Repair Price", c, "", 34, kNut, {0, 0}, {1, 0}, {0, 176}, {-80, 46}, TextAlignH::Center, {0.5f, 0});
    repairPrice->wrap = false;
    RtlLabel* actionText = nullptr;
    Button* action =
        ui::TextButton("Action Button", c, kit.rounded, kGreen, "", 52, {0.5f, 0}, {200, 95}, {440, 120}, &actionText);
    Image* tick = ui::Plate("Selected Icon", action->transform(), kit.round, Color::white());
    ui::Place(tick->gameObject(), {1, 0.5f}, {1, 0.5f}, {-40, 0}, {40, 40});
    tick->raycastTarget = false;
    RtlLabel* repairText = nullptr;
    // The two buttons share one line: repair, 380 wide around -250, ends at -60, and action, 440
    // wide around 200, begins at -20. That leaves 40 units between them.
    Button* repair =
        ui::TextButton("Repair Button", c, kit.rounded, kBlue, "", 46, {0.5f, 0}, {-250, 95}, {380, 120}, &repairText);

    for (Selectable* s : {static_cast<Selectable*>(action), static_cast<Selectable*>(repair),
                          static_cast<Selectable*>(close), static_cast<Selectable*>(prev),
                          static_cast<Selectable*>(next)})
        s->navigation.mode = Navigation::Mode::Vertical;  // left and right turn the showroom

    // Shares the showroom's catalogue so that both work on the same list of cars. A separate load
    // happens only when there is no carousel.
    garage->catalog = carousel ? carousel->catalog : CarCatalog::Load();
    garage->garagePanel = panel;
    garage->openButton = openButton;
    garage->closeButton = close;
    garage->previousButton = prev;
    garage->nextButton = next;
    garage->actionButton = action;
    garage->actionLabel = actionText;
    garage->actionSelectedIcon = tick->gameObject();
    garage->carNameLabel = name;
    garage->speedLabel = speedLabel;
    garage->collectionRangeLabel = rangeLabel;
    garage->steeringLabel = steerLabel;
    garage->speedSlider = speed;
    garage->collectionRangeSlider = range;
    garage->steeringSlider = steer;
    garage->healthLabel = health;
    garage->healthSlider = healthBar;
    garage->priceLabel = price;
    garage->repairButton = repair;
    garage->repairLabel = repairText;
    garage->repairPriceLabel = repairPrice;
    garage->statusLabel = status;
    garage->showroom = carousel;
    garage->abilitiesRow = abilities;
    garage->adOfferPanel = offer;
    (void)cardRt;
    panel->SetActive(false);
    return garage;
}

// The badge and its label sit on the missions button in the menu, not in this panel, and are
// passed in so that the controller can still change them while the panel is closed.
DailyMissionsController* BuildMissions(Transform* canvas, const Kit& kit, Button* openButton, GameObject* badge,
                                       RtlLabel* badgeLabel) {
    GameObject* panel = CreateUiObject("Missions Panel", canvas);
    EnsureRectTransform(panel)->StretchToParent();
    Image* dim = ui::Plate("Backdrop", panel->transform(), nullptr, Color(0.02f, 0.03f, 0.07f, 0.72f));
    dim->rectTransform()->StretchToParent();
    Image* card = ui::Plate("Card", panel->transform(), kit.rounded, kCard);
    ui::Place(card->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -20}, {1000, 1560});
    Landscape(card, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1840, 900});
    Transform* c = card->transform();
    ui::Label("Title", c, T(TextId::MissionsTitle), 66, Color::white(), {0, 1}, {1, 1}, {0, -40}, {-240, 90},
              TextAlignH::Center, {0.5f, 1})
        ->wrap = false;
    Button* close =
        ui::TextButton("Close Missions Button", c, kit.round, kGrey, "×", 70, {0, 1}, {90, -85}, {110, 110});
    RtlLabel* completion = ui::Label("Completion", c, "", 38, kGold, {0.5f, 1}, {1, 1}, {0, -160}, {-60, 54},
                                     TextAlignH::Right, {0.5f, 1});
    RtlLabel* streak =
        ui::Label("Streak", c, "", 38, kSoft, {0, 1}, {0.5f, 1}, {0, -160}, {-60, 54}, TextAlignH::Left, {0.5f, 1});
    RtlLabel* timer =
        ui::Label("Reset Timer", c, "", 36, kNut, {0, 1}, {1, 1}, {0, -222}, {-60, 50}, TextAlignH::Center, {0.5f, 1});
    for (RtlLabel* l : {completion, streak, timer}) l->wrap = false;

    // Lives on an object of its own, as the garage's controller does, so that hiding the panel
    // does not switch off the component that has to open it again.
    auto* ctl = GameObject::Create("Daily Missions")->AddComponent<DailyMissionsController>();
    for (int i = 0; i < 3; ++i) {
        Image* cardBg = ui::Plate("Mission " + std::to_string(i + 1), c, kit.rounded, kCardLight);
        // Upright, the cards are stacked 400 apart and 380 high: 300 to 680, 700 to 1080 and 1100
        // to 1480 from the top of a panel card of 1560. A fourth would not fit.
        ui::Place(cardBg->gameObject(), {0, 1}, {1, 1}, {0, -300.0f - 400.0f * float(i)}, {-60, 380}, {0.5f, 1});
        // Side by side on a landscape screen, the first on the right.
        const float x0 = float(2 - i) / 3.0f;
        // x0 is the left edge of the column: 2/3 for the first card, then 1/3 and 0. In the
        // 1840-wide landscape card a column is about 613 units, less 40 for the gap between
        // neighbours.
        Landscape(cardBg, {x0, 1}, {x0 + 1.0f / 3.0f, 1}, {0, -290}, {-40, 560}, {0.5f, 1});
        Transform* m = cardBg->transform();
        auto* mc = cardBg->gameObject()->AddComponent<DailyMissionCard>();
        // Anchored from 30 percent on to leave the corner to the reward pill. In the upright card,
        // 940 wide, the title begins at about 267 and the pill ends at 250.
        mc->titleLabel = ui::Label("Title", m, "", 46, Color::white(), {0.3f, 1}, {1, 1}, {-30, -24}, {-30, 62},
                                   TextAlignH::Right, {0.5f, 1});
        mc->descriptionLabel = ui::Label("Description", m, "", 34, kSoft, {0.0f, 1}, {1, 1}, {-30, -96}, {-60, 56},
                                         TextAlignH::Right, {0.5f, 1});
        Image* rewardBg = ui::Plate("Reward", m, kit.pill, Color(0, 0, 0, 0.3f));
        ui::Place(rewardBg->gameObject(), {0, 1}, {0, 1}, {140, -56}, {220, 72});
        Image* coin = ui::Plate("Coin", rewardBg->transform(), nullptr, Color::white());
        coin->SetSprite(CurrencyArt::Coin(52));
        ui::Place(coin->gameObject(), {0, 0.5f}, {0, 0.5f}, {40, 0}, {52, 52});
        mc->rewardLabel = ui::Label("Amount", rewardBg->transform(), "", 40, kGold, {0, 0}, {1, 1}, {30, 0}, {-70, 0});
        Image* track = ui::Plate("Progress Track", m, kit.pill, Color(1, 1, 1, 0.14f));
        ui::Place(track->gameObject(), {0, 1}, {1, 1}, {0, -214}, {-60, 30}, {0.5f, 1});
        Image* fill = ui::Plate("Progress Fill", track->transform(), kit.pill, kGreen);
        fill->rectTransform()->StretchToParent();
        mc->progressFill = fill;
        mc->progressLabel = ui::Label("Progress", m, "", 34, Color::white(), {0.5f, 1}, {1, 1}, {-30, -158}, {-30, 46},
                                      TextAlignH::Right, {0.5f, 1});
        RtlLabel* claimText = nullptr;
        mc->claimButton =
            ui::TextButton("Claim Button", m, kit.rounded, kGreen, "", 40, {0, 0}, {190, 70}, {320, 100}, &claimText);
        mc->claimLabel = claimText;
        mc->feedbackLabel = ui::Label("Feedback", m, "", 32, kGold, {0.4f, 0}, {1, 0}, {-30, 70}, {-40, 60},
                                      TextAlignH::Right, {0.5f, 0.5f});
        // A narrow card has no room beside the button: the message goes above it.
        Landscape(mc->feedbackLabel.get(), {0, 0}, {1, 0}, {0, 175}, {-60, 60});
        for (RtlLabel* l : {mc->titleLabel.get(), mc->progressLabel.get(), mc->rewardLabel.get(), claimText})
            l->wrap = false;
        // Both texts are filled in later and vary in length. The title stays on one line and may
        // shrink from 46 to 30, the description from 34 to 24.
        ShrinkToFit(mc->titleLabel.get(), 30);
        ShrinkToFit(mc->descriptionLabel.get(), 24);
        // The order of this list is the order on screen: index 0 is the top card upright and the
        // rightmost one in landscape.
        ctl->cards.emplace_back(mc);
    }
    ctl->missionsPanel = panel;
    ctl->openButton = openButton;
    ctl->closeButton = close;
    ctl->resetTimerLabel = timer;
    ctl->streakLabel = streak;
    ctl->completionLabel = completion;
    ctl->claimBadge = badge;
    ctl->claimBadgeLabel = badgeLabel;
    panel->SetActive(false);
    return ctl;
}

ProfileStatsController* BuildStats(Transform* canvas, const Kit& kit, Button* openButton) {
    GameObject* panel = CreateUiObject("Profile Panel", canvas);
    EnsureRectTransform(panel)->StretchToParent();
    Image* dim = ui::Plate("Backdrop", panel->transform(), nullptr, Color(0.02f, 0.03f, 0.07f, 0.72f));
    dim->rectTransform()->StretchToParent();
    Image* card = ui::Plate("Card", panel->transform(), kit.rounded, kCard);
    ui::Place(card->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -20}, {1000, 1640});
    // On a landscape screen the lifetime totals stand on the right, the last run on the left.
    Landscape(card, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1840, 1040});
    Transform* c = card->transform();
    ui::Label("Title", c, T(TextId::StatsTitle), 66, Color::white(), {0, 1}, {1, 1}, {0, -40}, {-240, 90},
              TextAlignH::Center, {0.5f, 1})
        ->wrap = false;
    Button* close = ui::TextButton("Close Profile Button", c, kit.round, kGrey, "×", 70, {0, 1}, {90, -85}, {110, 110});

    auto* ctl = GameObject::Create("Profile Stats")->AddComponent<ProfileStatsController>();
    // Three records side by side, each with its caption.
    const TextId captions[3] = {TextId::StatsBestScore, TextId::StatsLongestRun, TextId::StatsBestDistance};
    RtlLabel* records[3];
    for (int i = 0; i < 3; ++i) {
        Image* box = ui::Plate(std::string("Record ") + std::to_string(i + 1), c, kit.rounded, kCardLight);
        // Each box hangs 170 units left of the right edge of its third. In the upright card of
        // 1000 the centres fall near 830, 497 and 163, so boxes 300 wide keep about 33 units
        // apart.
        ui::Place(box->gameObject(), {1.0f - float(i) / 3.0f, 1}, {1.0f - float(i) / 3.0f, 1}, {-170, -250},
                  {300, 170});
        // The centre of each of three equal columns, from right to left: 5/6, 3/6 and 1/6.
        const float x = float(5 - 2 * i) / 6.0f;
        Landscape(box, {x, 1}, {x, 1}, {0, -205}, {360, 130});
        ui::Label("Caption", box->transform(), T(captions[i]), 30, kSoft, {0, 1}, {1, 1}, {0, -40}, {-20, 44})->wrap =
            false;
        records[i] = ui::Label("Value", box->transform(), "", 46, kGold, {0, 0}, {1, 0}, {0, 55}, {-20, 64});
        records[i]->wrap = false;
    }
    RtlLabel* lifeHeading = ui::Label("Lifetime Heading", c, T(TextId::StatsLifetimeHeading), 40, Color::white(),
                                      {0, 1}, {1, 1}, {0, -350}, {-80, 56}, TextAlignH::Right, {0.5f, 1});
    lifeHeading->wrap = false;
    Landscape(lifeHeading, {0.5f, 1}, {1, 1}, {0, -280}, {-80, 56}, {0.5f, 1});
    // Upright, the blocks follow one another down the card: the lifetime columns take 415 to 1115,
    // the next heading 1125 to 1181 and the last-run columns 1190 to 1610 of 1640. A taller block
    // has to push the ones below it.
    RtlLabel* lifeRight = ui::Label("Lifetime Right", c, "", 26, kSoft, {0.5f, 1}, {1, 1}, {0, -415}, {-50, 700},
                                    TextAlignH::Right, {0.5f, 1});
    RtlLabel* lifeLeft = ui::Label("Lifetime Left", c, "", 26, kSoft, {0, 1}, {0.5f, 1}, {0, -415}, {-50, 700},
                                   TextAlignH::Right, {0.5f, 1});
    RtlLabel* lastHeading = ui::Label("Last Run Heading", c, T(TextId::StatsLastRunHeading), 40, Color::white(), {0, 1},
                                      {1, 1}, {0, -1125}, {-80, 56}, TextAlignH::Right, {0.5f, 1});
    lastHeading->wrap = false;
    Landscape(lastHeading, {0, 1}, {0.5f, 1}, {0, -280}, {-80, 56}, {0.5f, 1});
    RtlLabel* lastRight = ui::Label("Last Run Right", c, "", 28, kSoft, {0.5f, 1}, {1, 1}, {0, -1190}, {-50, 420},
                                    TextAlignH::Right, {0.5f, 1});
    RtlLabel* lastLeft = ui::Label("Last Run Left", c, "", 28, kSoft, {0, 1}, {0.5f, 1}, {0, -1190}, {-50, 420},
                                   TextAlignH::Right, {0.5f, 1});
    // In landscape the four text columns take a quarter of the card each, lifetime in the right
    // half and last run in the left. The longer lifetime columns run from 338 to 1028, just inside
    // the card's 1040.
    Landscape(lifeRight, {0.75f, 1}, {1, 1}, {0, -338}, {-50, 690}, {0.5f, 1});
    Landscape(lifeLeft, {0.5f, 1}, {0.75f, 1}, {0, -338}, {-50, 690}, {0.5f, 1});
    Landscape(lastRight, {0.25f, 1}, {0.5f, 1}, {0, -338}, {-50, 420}, {0.5f, 1});
    Landscape(lastLeft, {0, 1}, {0.25f, 1}, {0, -338}, {-50, 420}, {0.5f, 1});
    for (RtlLabel* l : {lifeRight, lifeLeft, lastRight, lastLeft}) {
        // Top alignment lets neighbouring columns start on the same line even when one has fewer
        // rows. The tighter line spacing helps the long lists fit their fixed height.
        l->verticalAlignment = TextAlignV::Top;
        l->lineSpacing = 0.72f;
    }
    ctl->profilePanel = panel;
    ctl->openButton = openButton;
    ctl->closeButton = close;
    ctl->bestScoreLabel = records[0];
    ctl->longestRunLabel = records[1];
    ctl->bestDistanceLabel = records[2];
    ctl->lifetimeStatsRightLabel = lifeRight;
    ctl->lifetimeStatsLeftLabel = lifeLeft;
    ctl->lastRunRightLabel = lastRight;
    ctl->lastRunLeftLabel = lastLeft;
    panel->SetActive(false);
    return ctl;
}

// The question before a purchase, over the garage: the car, its price, the balance after.
PurchaseConfirmPanel* BuildPurchaseConfirm(Transform* canvas, const Kit& kit) {
    GameObject* root = CreateUiObject("Purchase Confirm", canvas);
    root->GetComponent<RectTransform>()->StretchToParent();
    Image* dim = ui::Plate("Dim", root->transform(), nullptr, Color(0, 0, 0, 0.6f));
    dim->rectTransform()->StretchToParent();
    // Makes the dimmed area itself a button, handed over as backgroundButton, so the panel can
    // tell a tap beside the card from one on Yes or No.
    Button* background = dim->gameObject()->AddComponent<Button>();
    Image* card = ui::Plate("Card", root->transform(), kit.rounded, kCard);
    ui::Place(card->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {840, 820});
    Transform* c = card->transform();
    RtlLabel* title = ui::Label("Title", c, T(TextId::PurchaseConfirmTitle), 58, Color::white(), {0, 1}, {1, 1},
                                {0, -85}, {-60, 100});
    title->wrap = false;
    RtlLabel* name = ui::Label("Car Name", c, "", 54, kGold, {0, 1}, {1, 1}, {0, -205}, {-60, 90});
    name->wrap = false;
    ShrinkToFit(name, 36);
    RtlLabel* price = ui::Label("Price", c, "", 46, Color::white(), {0, 1}, {1, 1}, {0, -318}, {-60, 70});
    price->wrap = false;
    RtlLabel* balance = ui::Label("Balance After", c, "", 38, kSoft, {0, 1}, {1, 1}, {0, -418}, {-60, 60});
    balance->wrap = false;
    // Yes on the right, as the screen reads; no beside it.
    Button* yes = ui::TextButton("Yes Button", c, kit.rounded, kGreen, T(TextId::PurchaseConfirmYes), 56, {0.5f, 0},
                                 {185, 110}, {350, 130});
    Button* no = ui::TextButton("No Button", c, kit.rounded, kGrey, T(TextId::PurchaseConfirmNo), 56, {0.5f, 0},
                                {-185, 110}, {350, 130});
    // The root is switched off before the component is added and its fields are filled, so the
    // panel is fully wired by the time something first shows it.
    root->SetActive(false);
    auto* panel = root->AddComponent<PurchaseConfirmPanel>();
    panel->dim = dim;
    panel->card = card->transform();
    panel->titleLabel = title;
    panel->carNameLabel = name;
    panel->priceLabel = price;
    panel->balanceLabel = balance;
    panel->yesButton = yes;
    panel->noButton = no;
    panel->backgroundButton = background;
    return panel;
}

// Confetti and a cheer over the car just bought; nothing in it catches a touch.
PurchaseCelebration* BuildCelebration(Transform* canvas, const Kit& kit, GarageCarCarousel* carousel) {
    GameObject* root = CreateUiObject("Purchase Celebration", canvas);
    root->GetComponent<RectTransform>()->StretchToParent();
    // The burst stands where the front car does: above the card upright, left of it on its side.
    GameObject* burst = CreateUiObject("Burst", root->transform());
    ui::Place(burst, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 360}, {10, 10});
    Landscape(burst, {0.5f, 0.5f}, {0.5f, 0.5f}, {-430, 40}, {10, 10});
    auto* party = GameObject::Create("Celebration")->AddComponent<PurchaseCelebration>();
    const Color colors[] = {kGold, kNut, kGreen, Color(0.95f, 0.35f, 0.45f, 1), Color(0.75f, 0.5f, 1.0f, 1), Color::white()};
    // Of the 18 pieces every third is a disc, which makes 6 discs and 12 strips. The colour index
    // wraps at 6, the length of the colour array, so both must change together; each colour comes
    // up three times.
    for (int i = 0; i < 18; ++i) {
        Image* piece = ui::Plate("Piece", burst->transform(), i % 3 == 0 ? kit.round : nullptr, colors[i % 6]);
        ui::Place(piece->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0},
                  i % 3 == 0 ? Vector2(26, 26) : Vector2(16, 34));
        piece->raycastTarget = false;
        party->pieces.push_back(piece);
    }
    // Created after the pieces and under the same parent, so the words are drawn over the confetti
    // and move with it when the layout changes.
    RtlLabel* cheer = ui::Label("Cheer", burst->transform(), T(TextId::PurchaseCelebration), 96, kGold, {0.5f, 0.5f},
                                {0.5f, 0.5f}, {0, 0}, {520, 140});
    cheer->wrap = false;
    cheer->raycastTarget = false;
    party->cheerLabel = cheer;
    party->root = root;
    party->showroom = carousel;
    root->SetActive(false);
    return party;
}

// Builds the scene from back to front. The showroom comes first because the garage, the
// celebration and the framing need its carousel; the canvas and its panels follow, and the menu,
// preset and framing are wired once the widgets they point to exist.
void BuildMainMenu() {
    GarageCarCarousel* carousel = nullptr;
    BuildShowroom(carousel);
    GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    // The analytics service is used here and the audio service already in BuildShowroom, so both
    // have to be available before this scene is built.
    GameObject::Create("Analytics Initializer")->AddComponent<AnalyticsInitializer>(Services().analytics());

    GameObject* canvasGo = CreateUiObject("Menu Canvas");
    canvasGo->AddComponent<Canvas>();
    // Has to be set before the first builder that calls Landscape; with a null pointer those calls
    // return quietly and the widgets would keep their upright placement on a wide screen.
    g_layout = canvasGo->AddComponent<OrientationLayout>();
    auto* scaler = canvasGo->AddComponent<CanvasScaler>();
    scaler->referenceResolution = Vector2(1080.0f, 1920.0f);
    // Width and height weigh the same, so a 1080 x 1920 screen turned on its side keeps its scale
    // and gives a canvas 1920 units wide. The landscape cards, 1840 wide, are sized for that.
    scaler->matchWidthOrHeight = 0.5f;
    Transform* canvas = canvasGo->transform();
    // The bar and the menu's buttons keep clear of notches and rounded corners; the panels'
    // backdrops and the fade still cover the whole screen.
    GameObject* safeArea = CreateUiObject("Safe Area", canvas);
    safeArea->AddComponent<SafeAreaLayout>();
    Transform* safe = safeArea->transform();
    // Fills Kit in the order of its members: rounded 36, round 64, pill 48. All three have the
    // same type, so reordering the members would swap the shapes without a compile error.
    Kit kit{Sprite::RoundedRect(36, "Rounded"), Sprite::RoundedRect(64, "Rounded"), Sprite::RoundedRect(48, "Rounded")};

    auto* menu = GameObject::Create("Main Menu")->AddComponent<MainMenu>();
    auto* preset = canvasGo->AddComponent<MainMenuUIPreset>();
    preset->menuController = menu;

    // ---- the top bar: balances, always in view ----
    Image* coinPanel = nullptr, *coinIcon = nullptr, *nutPanel = nullptr, *nutIcon = nullptr;
    RtlLabel* coins = Balance("Coin Balance", safe, kit, kGold, T(TextId::CoinGlyph), CurrencyArt::Coin(76), 175,
                              &coinPanel, &coinIcon);
    RtlLabel* nuts = Balance("Nut Balance", safe, kit, kNut, T(TextId::NutGlyph), CurrencyArt::Nut(76), 465, &nutPanel,
                             &nutIcon);
    coinPanel->gameObject()->AddComponent<GarageMenuCoinLabel>()->label = coins;
    nutPanel->gameObject()->AddComponent<NutBalanceLabel>()->label = nuts;

    // ---- the menu's own buttons, hidden while a panel is open ----
    GameObject* buttons = CreateUiObject("Menu Buttons", safe);
    EnsureRectTransform(buttons)->StretchToParent();
    Transform* b = buttons->transform();
    Image* title = ui::Plate("Title", b, kit.rounded, Color(0, 0, 0, 0.28f));
    ui::Place(title->gameObject(), {0.5f, 1}, {0.5f, 1}, {0, -250}, {720, 124});
    // On its side the screen is low: the title joins the top bar, between the balances and
    // the statistics button, and leaves the space over the car to the car.
    Landscape(title, {1, 1}, {1, 1}, {-500, -90}, {600, 110});
    title->raycastTarget = false;
    ui::Label("Title Text", title->transform(), T(TextId::MenuTitle), 68, Color::white(), {0, 0}, {1, 1}, {0, 0},
              {-20, 0})
        ->wrap = false;
    Button* profile = ui::TextButton("Profile Button", b, kit.round, Color(1, 1, 1, 0.16f), T(TextId::MenuStatsButton),
                                     36, {1, 1}, {-95, -90}, {130, 130});

    RtlLabel* playText = nullptr;
    Button* play = ui::TextButton("Play Button", b, kit.rounded, kGreen, T(TextId::MenuPlay), 70, {0.5f, 0}, {0, 410},
                                  {640, 170}, &playText);
    // The lower row has three buttons of 300 at -310, 0 and 310, which leaves gaps of 10 and uses
    // 920 of the 1080 units. Their tops are at 270, below the play button's lower edge at 325.
    Button* garageButton = ui::TextButton("Garage Button", b, kit.rounded, kBlue, T(TextId::MenuGarage), 50, {0.5f, 0},
                                          {310, 200}, {300, 140});
    Button* missionsButton = ui::TextButton("Missions Button", b, kit.rounded, Color(0.85f, 0.45f, 0.2f, 1),
                                            T(TextId::MenuMissions), 46, {0.5f, 0}, {0, 200}, {300, 140});
    RtlLabel* soundText = nullptr;
    Button* sound = ui::TextButton("Sound Button", b, kit.rounded, kGrey, T(TextId::MenuSound), 50, {0.5f, 0},
                                   {-310, 200}, {300, 140}, &soundText);
    // A speaker with its waves while the sound is on, crossed out while it is off; the
    // word stands in for whichever has no art.
    auto soundIcon = [&](const char* name, Icon drawing) {
        Image* img = ui::Plate(name, sound->transform(), nullptr, Color::white());
        ui::Place(img->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {116, 116});
        img->raycastTarget = false;
        auto* art = img->gameObject()->AddComponent<ReplaceableIcon>();
        art->targetImage = img;
        art->fallbackLabel = soundText;
        art->SetArt(IconArt::Get(drawing, 116));
        return img;
    };
    Image* soundOn = soundIcon("Sound On", Icon::SoundOn);
    Image* muteLine = soundIcon("Mute Line", Icon::SoundOff);
    Image* badge = ui::Plate("Mission Badge", missionsButton->transform(), kit.round, Color(0.92f, 0.2f, 0.25f, 1));
    ui::Place(badge->gameObject(), {1, 1}, {1, 1}, {-14, -10}, {64, 64});
    badge->raycastTarget = false;
    RtlLabel* badgeLabel =
        ui::Label("Count", badge->transform(), "", 36, Color::white(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
    badgeLabel->wrap = false;

    // ---- panels, over the menu in this order ----
    AdRewardOfferPanel* offer = nullptr;
    // No offer panel exists yet: it is built last of this group so that it appears over the
    // garage, and is assigned to the garage a few lines down. Building it first would fill the
    // argument but put it underneath.
    GarageController* garage = BuildGarage(canvas, kit, carousel, garageButton, nullptr);
    DailyMissionsController* missions = BuildMissions(canvas, kit, missionsButton, badge->gameObject(), badgeLabel);
    ProfileStatsController* stats = BuildStats(canvas, kit, profile);
    // Comes before the purchase question and the offer, so both of those lie above the confetti if
    // they are open at the same time.
    garage->celebration = BuildCelebration(canvas, kit, carousel);
    garage->confirmPanel = BuildPurchaseConfirm(canvas, kit);
    offer = BuildAdRewardOfferPanel(canvas, {kit.rounded, kit.round, CurrencyArt::Coin(160), CurrencyArt::Nut(160)});
    garage->adOfferPanel = offer;

    // ---- the consent question, asked once ----
    Image* consentBg = ui::Plate("Consent Backdrop", canvas, nullptr, Color(0.01f, 0.02f, 0.05f, 0.9f));
    consentBg->rectTransform()->StretchToParent();
    Image* consent = ui::Plate("Consent Card", consentBg->transform(), kit.rounded, kCard);
    ui::Place(consent->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {920, 820});
    Transform* cc = consent->transform();
    ui::Label("Title", cc, T(TextId::ConsentTitle), 62, Color::white(), {0, 1}, {1, 1}, {0, -110}, {-80, 100})->wrap =
        false;
    ui::Label("Question", cc, T(TextId::ConsentQuestion), 42, kSoft, {0, 0.5f}, {1, 0.5f}, {0, 60}, {-110, 300});
    Button* agree = ui::TextButton("Consent True Button", cc, kit.rounded, kGreen, T(TextId::ConsentAgree), 52,
                                   {0.5f, 0}, {190, 120}, {340, 130});
    Button* decline = ui::TextButton("Consent False Button", cc, kit.rounded, kGrey, T(TextId::ConsentDecline), 52,
                                     {0.5f, 0}, {-190, 120}, {340, 130});
    consentBg->gameObject()->SetActive(false);

    // ---- the leaving transition ----
    Animator* anim = ui::LeavingFade(canvas, "Menu");

    menu->UIAnimator = anim;
    // The menu has a play button: a tap on the showroom or the background starts nothing.
    menu->startOnBackgroundInput = false;
    menu->muteButtonLine = muteLine->gameObject();
    menu->soundOnIcon = soundOn->gameObject();
    menu->personalizedADBG = consentBg;
    menu->personalizedADPanel = consent;
    menu->ConsentTrueButton = agree;
    menu->ConsentFalseButton = decline;
    menu->menuButtons = buttons;
    menu->garage = garage;
    menu->missions = missions;
    menu->stats = stats;
    menu->adOfferPanel = offer;
    menu->firstSelected = play;

    preset->playButton = play;
    preset->garageButton = garageButton;
    preset->missionsButton = missionsButton;
    preset->soundButton = sound;
    preset->coinBalanceLabel = coins;
    preset->nutBalanceLabel = nuts;
    preset->missionBadgeLabel = badgeLabel;
    preset->missionBadge = badge->gameObject();
    preset->muteLine = muteLine->gameObject();
    preset->titlePanelImage = title;
    preset->coinPanelImage = coinPanel;
    preset->coinIconImage = coinIcon;
    preset->nutPanelImage = nutPanel;
    preset->nutIconImage = nutIcon;
    // Despite the field names, these four take the image on the button's own object, which is its
    // background plate, and not a picture placed inside it.
    preset->soundIconImage = sound->GetComponent<Image>();
    preset->garageIconImage = garageButton->GetComponent<Image>();
    preset->missionsIconImage = missionsButton->GetComponent<Image>();
    preset->playIconImage = play->GetComponent<Image>();

    // The front car stays clear of the garage's card on a landscape screen.
    auto* framing = canvasGo->AddComponent<ShowroomFraming>();
    // Finds the camera made in BuildShowroom by its name. If there is none, showroomCamera simply
    // keeps its initial value.
    if (GameObject* cam = GameObject::Find("Main Camera")) framing->showroomCamera = cam->GetComponent<Camera>();
    framing->showroom = carousel ? carousel->transform() : nullptr;
    framing->garage = garage;
    // The layout belongs to this scene's canvas and goes away with it, so the global pointer must
    // not outlive the build. From here on Landscape does nothing until the next menu sets it
    // again.
    g_layout = nullptr;
    (void)playText;
}

// Registers the scene while static objects are initialised, before main is entered in the usual
// case. The comma expression discards the call's result and yields true for the variable;
// BuildMainMenu is only handed over here, not run. Nothing in this namespace can be referenced
// from outside, so a linker may drop the whole object file if it is moved into a static library,
// and the scene would then go unregistered.
[[maybe_unused]] const bool registered = (SceneManager::Register("MainMenu", BuildMainMenu, 0), true);

}  // namespace
}  // namespace rl
