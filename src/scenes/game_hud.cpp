#include "scenes/game_hud.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "abilities/car_abilities.h"
#include "audio/button_sound.h"
#include "car/car.h"
#include "platform/physics/box_collider.h"
#include "platform/render/texture.h"
#include "platform/tween/animator.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rtl_label.h"
#include "platform/ui/ui_tweens.h"
#include "run/car_game_over_trigger.h"
#include "run/game_manager.h"
#include "world/road_layers.h"

namespace rl {

namespace {

// A white rounded rectangle, nine-sliced so one small texture makes every card and button.
std::shared_ptr<Sprite> RoundedSprite(int radius) {
    const int size = radius * 2 + 2;
    auto tex = std::make_shared<Texture2D>(size, size);
    tex->name = "Rounded";
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float cx = std::clamp(float(x) + 0.5f, float(radius), float(size - radius));
            const float cy = std::clamp(float(y) + 0.5f, float(radius), float(size - radius));
            const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy);
            tex->SetPixel(x, y, Color(1, 1, 1, std::clamp(float(radius) - d + 0.5f, 0.0f, 1.0f)));
        }
    tex->Apply();
    auto s = Sprite::Create(tex, 0, 0, float(size), float(size));
    s->borderL = s->borderR = s->borderB = s->borderT = float(radius);
    return s;
}

RectTransform* Place(GameObject* go, Vector2 anchorMin, Vector2 anchorMax, Vector2 pos, Vector2 size) {
    RectTransform* rt = EnsureRectTransform(go);
    rt->SetAnchors(anchorMin, anchorMax);
    rt->SetPivot({0.5f, 0.5f});
    rt->SetAnchoredPosition(pos);
    rt->SetSizeDelta(size);
    return rt;
}

Image* Panel(const char* name, Transform* parent, const std::shared_ptr<Sprite>& sprite, const Color& color) {
    Image* img = CreateUiObject(name, parent)->AddComponent<Image>();
    if (sprite) {
        img->SetSprite(sprite);
        img->SetType(Image::Type::Sliced);
    }
    img->SetColor(color);
    return img;
}

RtlLabel* Text(const char* name, Transform* parent, const std::string& text, float size, const Color& color,
               Vector2 anchorMin, Vector2 anchorMax, Vector2 pos, Vector2 box) {
    GameObject* go = CreateUiObject(name, parent);
    Place(go, anchorMin, anchorMax, pos, box);
    auto* l = go->AddComponent<RtlLabel>();
    l->fontSize = size;
    l->alignment = TextAlignH::Center;
    l->SetColor(color);
    l->SetText(text);
    return l;
}

Button* MakeButton(const char* name, Transform* parent, const std::shared_ptr<Sprite>& sprite, const Color& color,
                   const std::string& text, Vector2 pos, Vector2 size) {
    Image* img = Panel(name, parent, sprite, color);
    Place(img->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
    auto* b = img->gameObject()->AddComponent<Button>();
    RtlLabel* l = Text("Label", img->transform(), text, 54.0f, Color::white(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
    l->wrap = false;
    return b;
}

// Wheels: each tyre and its rim under one root, so the wreck gets one loose piece per wheel.
void GroupWheelMeshes(Car* car) {
    Transform* visual = car->VisualRoot();
    static const char* kWheels[4] = {"Wheel FR", "Wheel FL", "Wheel RR", "Wheel RL"};
    car->wheelMeshes.clear();
    for (const char* name : kWheels) {
        Transform* tyre = nullptr;
        Transform* rim = nullptr;
        for (Transform* child : visual->children()) {
            if (child->gameObject()->name == std::string(name) + " tyre") tyre = child;
            if (child->gameObject()->name == std::string(name) + " rim") rim = child;
        }
        if (!tyre) continue;
        GameObject* root = GameObject::Create(std::string(name) + " mesh");
        root->transform()->SetParent(visual, false);
        root->transform()->SetLocalPosition(tyre->localPosition());
        tyre->SetParent(root->transform(), true);
        if (rim) rim->SetParent(root->transform(), true);
        car->wheelMeshes.emplace_back(root->transform());
    }
}

void RigCar(Car* car) {
    GroupWheelMeshes(car);
    // The run controller asks it first whether an ability survives a hit.
    if (!car->GetComponent<CarAbilities>()) car->gameObject()->AddComponent<CarAbilities>();
    car->obstacleMask = RoadLayers::HazardMask();
    car->sideBoxCastDistance = 3.0f;
    // Around the cabin and the upper body: it meets the road only when the car has rolled
    // over or been thrown against the road, never on a bump the wheels ride.
    GameObject* go = GameObject::Create("Crash Trigger");
    go->transform()->SetParent(car->transform(), false);
    auto* box = go->AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->center = Vector3(0.0f, 1.05f, -0.1f);
    box->size = Vector3(1.5f, 0.55f, 3.4f);
    go->AddComponent<CarGameOverTrigger>();
}

}  // namespace

void BuildRunEndHud(GameManager* gm, Car* car) {
    if (car) RigCar(car);

    GameObject* canvasGo = CreateUiObject("Run End HUD");
    auto* canvas = canvasGo->AddComponent<Canvas>();
    canvas->sortingOrder = 10;  // over the run HUD
    auto* scaler = canvasGo->AddComponent<CanvasScaler>();
    scaler->referenceResolution = Vector2(1080.0f, 1920.0f);
    scaler->matchWidthOrHeight = 0.5f;
    Transform* c = canvasGo->transform();
    auto rounded = RoundedSprite(40);
    const Color ink(0.1f, 0.11f, 0.18f, 1.0f), gold(1.0f, 0.84f, 0.3f, 1.0f), soft(1, 1, 1, 0.85f);

    // ---- the game-over panel ----
    GameObject* over = CreateUiObject("Game Over Panel", c);
    EnsureRectTransform(over)->StretchToParent();
    auto* overGroup = over->AddComponent<CanvasGroup>();
    Image* dim = Panel("Backdrop", over->transform(), nullptr, Color(0.03f, 0.04f, 0.08f, 0.62f));
    dim->rectTransform()->StretchToParent();
    Image* card = Panel("Card", over->transform(), rounded, Color(0.13f, 0.16f, 0.27f, 0.97f));
    Place(card->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 40.0f}, {900.0f, 1240.0f});
    Transform* ct = card->transform();
    Image* header = Panel("Header", ct, rounded, Color(0.9f, 0.22f, 0.16f, 1.0f));
    Place(header->gameObject(), {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -110.0f}, {780.0f, 150.0f});
    Text("Title", header->transform(), "تصادف کردی!", 80.0f, Color::white(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
    // Eight lines of summary (nine with a new record) between the header and the bests.
    gm->runSummaryLabel = Text("Summary", ct, "", 44.0f, Color::white(), {0.5f, 0.5f}, {0.5f, 0.5f},
                               {0.0f, 70.0f}, {780.0f, 700.0f});
    gm->runSummaryLabel->lineSpacing = 0.8f;
    gm->gameOverBestLabel = Text("Best", ct, "", 40.0f, gold, {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 280.0f},
                                 {780.0f, 170.0f});
    gm->gameOverBestLabel->lineSpacing = 0.85f;
    RtlLabel* hint = Text("Restart hint", ct, "برای دور بعد، صفحه رو لمس کن", 46.0f, soft, {0.5f, 0.0f},
                          {0.5f, 0.0f}, {0.0f, 110.0f}, {800.0f, 90.0f});
    (void)hint;
    auto* overAnim = over->AddComponent<Animator>();
    overAnim->AddState("Hidden");
    Ref<CanvasGroup> groupRef = overGroup;
    Ref<Transform> cardRef = ct;
    overAnim->AddState("Shown", [groupRef, cardRef](GameObject&) {
        CanvasGroup* g = groupRef.get();
        Transform* t = cardRef.get();
        Sequence s = Tweens::CreateSequence();
        if (g) {
            g->SetAlpha(0.0f);
            s.Insert(0.0f, UiTweens::Fade(g, 1.0f, 0.3f));
        }
        if (t) {
            t->SetLocalScale(Vector3(0.7f));
            s.Insert(0.0f, Tweens::Scale(t, Vector3(1.0f), 0.45f).SetEase(Ease::OutBack));
        }
        return Tween(s);
    });
    overAnim->AddTransition("Game over", "Shown");
    overAnim->defaultState = "Hidden";
    gm->gameOverAnimator = overAnim;
    over->SetActive(false);

    // ---- the revive offer ----
    Image* reviveBg = Panel("Revive Backdrop", c, nullptr, Color(0.02f, 0.03f, 0.06f, 0.7f));
    reviveBg->rectTransform()->StretchToParent();
    Image* reviveCard = Panel("Revive Card", c, rounded, Color(0.13f, 0.16f, 0.27f, 0.98f));
    Place(reviveCard->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {880.0f, 900.0f});
    Transform* rt = reviveCard->transform();
    Text("Title", rt, "یه شانس دیگه!", 84.0f, gold, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -130.0f}, {780.0f, 140.0f});
    Text("Offer", rt, "یه تبلیغ کوتاه ببین و\nاز همین‌جا ادامه بده", 54.0f, Color::white(), {0.5f, 0.5f}, {0.5f, 0.5f},
         {0.0f, 110.0f}, {760.0f, 220.0f});
    Button* watch = MakeButton("Watch Ad Button", rt, rounded, Color(0.16f, 0.7f, 0.36f, 1.0f), "دیدن تبلیغ",
                               {0.0f, -130.0f}, {620.0f, 150.0f});
    Button* close = MakeButton("Close Revive Button", rt, rounded, Color(0.4f, 0.42f, 0.52f, 1.0f), "نه، ممنون",
                               {0.0f, -320.0f}, {460.0f, 120.0f});
    Ref<GameManager> gmRef = gm;
    Ref<Button> watchRef = watch;
    watch->onClick.Subscribe([gmRef, watchRef] {
        if (GameManager* g = gmRef.get()) g->WatchAdToRevive(watchRef.get());
    }, watch);
    close->onClick.Subscribe([gmRef] {
        if (GameManager* g = gmRef.get()) g->CloseRevivePanel();
    }, close);
    // Closing the offer is silent: the game-over panel that follows has its own cue.
    ButtonSound::Set(close, SoundCue::None);
    ButtonSound::Set(watch, SoundCue::Click);
    gm->ReviveBGPanel = reviveBg;
    gm->ReviveMainPanel = reviveCard;
    reviveBg->gameObject()->SetActive(false);
    reviveCard->gameObject()->SetActive(false);

    // ---- the leaving transition before a restart ----
    Image* fade = Panel("Leaving Fade", c, nullptr, Color(0.0f, 0.0f, 0.0f, 0.0f));
    fade->rectTransform()->StretchToParent();
    fade->raycastTarget = false;
    auto* uiAnim = fade->gameObject()->AddComponent<Animator>();
    uiAnim->AddState("Running");
    Ref<Image> fadeRef = fade;
    uiAnim->AddState("Leaving", [fadeRef](GameObject&) {
        Image* f = fadeRef.get();
        return f ? UiTweens::Fade(f, 1.0f, 0.5f) : Tween();
    });
    uiAnim->AddTransition("Start", "Leaving", "Running");
    gm->UIAnimator = uiAnim;
}

}  // namespace rl
