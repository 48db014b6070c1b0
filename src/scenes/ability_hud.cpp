/*
 * Assembles the ability HUD as a tree of UI objects under a safe-area node and hands the parts
 * that change to the AbilityHud component on the canvas, which is returned. Two generated white
 * sprites, a disc and a ring, are tinted for the buttons and chips. Once its references are set
 * the HUD is hidden, and last the car, if there is one, gets its effects and controller linked to
 * it. A null car still yields a complete HUD.
 */
#include "scenes/ability_hud.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "abilities/ability_hud.h"
#include "abilities/car_abilities.h"
#include "abilities/car_ability_effects.h"
#include "abilities/nitro_button.h"
#include "car/car.h"
#include "platform/ui/orientation_layout.h"
#include "menu/replaceable_icon.h"
#include "platform/render/material.h"
#include "platform/render/texture.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rtl_label.h"
#include "platform/ui/ui_kit.h"
#include "platform/ui/safe_area_fitter.h"
#include "art/icon_art.h"
#include "texts/game_texts.h"

namespace rl {

namespace {

// A soft-edged disc, or a ring when inner > 0 (radii as fractions of the half-size).
std::shared_ptr<Sprite> DiscSprite(int size, float inner) {
    // The pixels are white and only alpha varies, so each image supplies its own colour.
    auto tex = std::make_shared<Texture2D>(size, size);
    tex->name = inner > 0.0f ? "Ring" : "Disc";
    const float h = float(size) * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The half pixel measures from pixel centres, which keeps the shape symmetric about
            // the middle of the texture.
            const float d = std::hypot(float(x) + 0.5f - h, float(y) + 0.5f - h);
            // Alpha falls from 1 to 0 over one pixel and ends a pixel short of the border: at size
            // 128, h is 64, so the disc is solid up to d = 62 and clear from 63.
            float a = std::clamp(h - 1.0f - d, 0.0f, 1.0f);
            // Cuts the hole with the same one-pixel ramp: for inner 0.78 at size 128, alpha rises
            // from 0 at d = 49.92 to 1 at 50.92.
            if (inner > 0.0f) a *= std::clamp(d - inner * h, 0.0f, 1.0f);
            tex->SetPixel(x, y, Color(1, 1, 1, a));
        }
    tex->Apply();
    return Sprite::Create(tex, 0, 0, float(size), float(size));
}

// An image drawn whole (discs and rings, not nine-slices), centred on one anchor.
Image* MakeImage(const char* name, Transform* parent, const std::shared_ptr<Sprite>& sprite, const Color& color,
                 Vector2 anchor, Vector2 pos, Vector2 size) {
    Image* img = ui::Plate(name, parent, sprite, color, Image::Type::Simple);
    ui::Place(img, anchor, anchor, pos, size);
    return img;
}

// Builds one button with its parts as children of a single object, so the whole button moves with
// it. The returned NitroButton serves both abilities; colour, word, icon and keys are what tell
// them apart.
NitroButton* MakeHoldButton(const char* name, Transform* parent, const std::shared_ptr<Sprite>& disc,
                            const std::shared_ptr<Sprite>& ring, const Color& color, const std::string& text,
                            Icon drawing, Vector2 anchor, Vector2 pos, std::initializer_list<KeyCode> keys) {
    GameObject* go = CreateUiObject(name, parent);
    ui::Place(go, anchor, anchor, pos, {230.0f, 230.0f});
    // At 300 units against the face's 230, the ring reaches 35 units past the button on each side.
    Image* glow = MakeImage("Glow", go->transform(), ring, color, {0.5f, 0.5f}, {0, 0}, {300.0f, 300.0f});
    // The face is a darker, slightly see-through version of the button's colour: nitro's (0.3,
    // 0.7, 1, 1) becomes about (0.17, 0.39, 0.6, 0.9).
    MakeImage("Face", go->transform(), disc, color * Color(0.55f, 0.55f, 0.6f, 0.9f), {0.5f, 0.5f}, {0, 0},
              {230.0f, 230.0f});
    // The ability's word stands in until its icon is drawn.
    Image* icon = MakeImage("Icon", go->transform(), nullptr, Color::white(), {0.5f, 0.5f}, {0, 0}, {150.0f, 150.0f});
    RtlLabel* word = ui::OneLine(ui::Label("Label", icon->transform(), text, 58.0f, Color::white(), {0.5f, 0.5f},
                                           {0.5f, 0.5f}, {0.0f, 0.0f}, {220.0f, 100.0f}));
    auto* art = icon->gameObject()->AddComponent<ReplaceableIcon>();
    art->targetImage = icon;
    art->fallbackLabel = word;
    // Comes after the image and the fallback word are assigned, since SetArt is what chooses
    // between them.
    art->SetArt(IconArt::Get(drawing, 150.0f));
    auto* b = go->AddComponent<NitroButton>();
    b->glow = glow;
    // The button gets the icon's transform, and the word is a child of the icon, so whichever of
    // the two is showing follows it.
    b->icon = icon->transform();
    b->keys = keys;
    return b;
}

}  // namespace

// A null car skips the car's part at the end. Each call creates a new canvas, while components
// already on the car are reused.
AbilityHud* BuildAbilityHud(Car* car, float flyCenterHeight) {
    // Buttons read this frame's touches before the ability controller asks them.
    SetExecutionOrder<NitroButton>(-50);

    GameObject* canvasGo = CreateUiObject("Ability HUD");
    auto* canvas = canvasGo->AddComponent<Canvas>();
    canvas->sortingOrder = 5;  // over the run HUD, under the run's end panels
    auto* scaler = canvasGo->AddComponent<CanvasScaler>();
    scaler->referenceResolution = Vector2(1080.0f, 1920.0f);
    scaler->matchWidthOrHeight = 0.5f;
    // The widgets hang from this node rather than from the canvas, so their corner anchors refer
    // to the fitted area and stay clear of notches and rounded corners.
    GameObject* safe = CreateUiObject("Safe Area", canvasGo->transform());
    EnsureRectTransform(safe)->StretchToParent();
    safe->AddComponent<SafeAreaFitter>();
    Transform* s = safe->transform();
    // Added before the widgets because several of them take their starting colours from its
    // fields.
    auto* hud = canvasGo->AddComponent<AbilityHud>();

    // One disc and one ring are shared by both buttons and both chips.
    auto disc = DiscSprite(128, 0.0f);
    auto ring = DiscSprite(128, 0.78f);
    const Color nitroBlue(0.3f, 0.7f, 1.0f, 1.0f), flyGreen(0.45f, 0.95f, 0.7f, 1.0f);

    // Thumbs rest in the bottom corners: nitro on the right, fly with its gas bar on the left.
    hud->nitroButton = MakeHoldButton("Nitro Button", s, disc, ring, nitroBlue, GameTexts::Get(TextId::AbilityNitro),
                                      Icon::Nitro, {1.0f, 0.0f}, {-175.0f, 250.0f}, {KeyCode::Space, KeyCode::LeftShift});
    hud->flyButton = MakeHoldButton("Fly Button", s, disc, ring, flyGreen, GameTexts::Get(TextId::AbilityFly),
                                    Icon::Fly, {0.0f, 0.0f}, {175.0f, 250.0f}, {KeyCode::UpArrow, KeyCode::W});
    // Stands just right of the fly button: the button's glow ends at 175 + 150 = 325, and the bar,
    // 46 wide about x = 350, begins at 327.
    Image* bar = MakeImage("Fly Gas Bar", s, nullptr, Color(0.05f, 0.07f, 0.12f, 0.6f), {0.0f, 0.0f},
                           {350.0f, 250.0f}, {46.0f, 270.0f});
    hud->flyGasBar = bar->rectTransform();
    Image* fill = MakeImage("Fill", bar->transform(), nullptr, hud->flyGasColor, {0.5f, 0.5f}, {0, 0}, {0, 0});
    fill->rectTransform()->SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    // With the anchors stretched to the bar's corners, the size is relative to the bar: -10 leaves
    // a 5-unit margin on each side, so the fill is 36 by 260.
    fill->rectTransform()->SetSizeDelta({-10.0f, -10.0f});
    // A filled image is cut by its fill amount instead of being resized, so the level rises from
    // the bottom while the rect stays as it is.
    fill->SetType(Image::Type::Filled);
    fill->SetFillMethod(Image::FillMethod::Vertical);
    fill->SetFillOrigin(Image::Bottom);
    hud->flyGasFill = fill;
    // Starts 0.3 of the way up, 81 of the bar's 270 units, and at 66 wide sticks out 10 units on
    // each side of the 46-unit bar. The HUD keeps its rect so that the mark can be moved.
    Image* mark = MakeImage("Min Mark", bar->transform(), nullptr, Color(1, 1, 1, 0.9f), {0.5f, 0.3f}, {0, 0},
                            {66.0f, 5.0f});
    hud->flyGasMinMark = mark->rectTransform();

    // Chips down the left side, under the coin counter and the distance bar.
    GameObject* shieldChip = CreateUiObject("Shield Chip", s);
    // Measured from the top left corner. The shield chip spans x from 35 to 165 and the revive
    // chip from 185 to 315, which leaves 20 units between them.
    ui::Place(shieldChip, {0.0f, 1.0f}, {0.0f, 1.0f}, {100.0f, -400.0f}, {130.0f, 130.0f});
    MakeImage("Back", shieldChip->transform(), disc, Color(0.05f, 0.07f, 0.12f, 0.55f), {0.5f, 0.5f}, {0, 0},
              {130.0f, 130.0f});
    Image* sRing = MakeImage("Ring", shieldChip->transform(), ring, hud->shieldActiveColor, {0.5f, 0.5f}, {0, 0},
                             {130.0f, 130.0f});
    // The ring is a radial fill starting at the top, so it can show a fraction as an arc; the disc
    // behind it stays whole.
    sRing->SetType(Image::Type::Filled);
    sRing->SetFillMethod(Image::FillMethod::Radial360);
    sRing->SetFillOrigin(Image::Radial360Top);
    Image* sIcon = MakeImage("Icon", shieldChip->transform(), IconArt::Get(Icon::Shield, 84.0f, IconStyle::Tintable),
                             hud->shieldActiveColor, {0.5f, 0.5f}, {0, 0}, {84.0f, 84.0f});
    hud->shieldChip = EnsureRectTransform(shieldChip);
    hud->shieldRing = sRing;
    hud->shieldIcon = sIcon;

    GameObject* reviveChip = CreateUiObject("Revive Chip", s);
    ui::Place(reviveChip, {0.0f, 1.0f}, {0.0f, 1.0f}, {250.0f, -400.0f}, {130.0f, 130.0f});
    MakeImage("Back", reviveChip->transform(), disc, Color(0.05f, 0.07f, 0.12f, 0.55f), {0.5f, 0.5f}, {0, 0},
              {130.0f, 130.0f});
    // Drawn in the tintable style, like the shield's icon, so that the colour given here and later
    // changes to it show. This chip has no ring.
    Image* rIcon = MakeImage("Icon", reviveChip->transform(), IconArt::Get(Icon::Revive, 90.0f, IconStyle::Tintable),
                             hud->reviveReadyColor, {0.5f, 0.5f}, {0, 0}, {90.0f, 90.0f});
    hud->reviveChip = EnsureRectTransform(reviveChip);
    hud->reviveIcon = rIcon;

    // Just over the car, under the praise and the points of the run HUD so that a revive's
    // "second chance" and a praise never cover each other; under the car on a landscape
    // screen, where the praise comes down.
    RtlLabel* popup = ui::OneLine(ui::Label("Ability Popup", s, "", 84.0f, Color::white(), {0.5f, 0.5f}, {0.5f, 0.5f},
                                            {0.0f, 0.0f}, {960.0f, 150.0f}));
    popup->rectTransform()->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    popup->rectTransform()->SetAnchoredPosition({0.0f, 80.0f});
    // The base placement is 80 units above the middle; this entry is the landscape alternative,
    // 400 below it, with the same anchors and size.
    canvasGo->AddComponent<OrientationLayout>()->Add(
        popup->rectTransform(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, -400.0f}, {960.0f, 150.0f}});
    hud->popupText = popup;
    // Needs to come after the references above are assigned, because it works through them.
    hud->HideAll();  // the controller shows what the selected car has

    if (car) {
        // Looks for an existing component first, so a car that already has its effects or
        // controller does not end up with two.
        auto* fx = car->GetComponent<CarAbilityEffects>();
        if (!fx) fx = car->gameObject()->AddComponent<CarAbilityEffects>();
        // Glowing particles add to what is behind them, whereas smoke is alpha-blended so that it
        // can also darken the picture.
        fx->particleMaterial = Material::Create(ShaderKind::AdditiveParticles, "Ability Particles");
        fx->smokeMaterial = Material::Create(ShaderKind::AlphaParticles, "Fly Smoke");
        fx->shieldMaterial = Material::Create(ShaderKind::Shield, "Shield");
        fx->shieldMaterial->SetColor(Color(0.45f, 0.8f, 1.0f, 0.7f));
        auto* abilities = car->GetComponent<CarAbilities>();
        if (!abilities) abilities = car->gameObject()->AddComponent<CarAbilities>();
        // The controller receives its effects and HUD directly, and both are complete by this
        // point.
        abilities->effects = fx;
        abilities->hud = hud;
        abilities->flyCenterHeight = flyCenterHeight;
    }
    return hud;
}

}  // namespace rl
