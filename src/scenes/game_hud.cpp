#include "scenes/game_hud.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "abilities/car_abilities.h"
#include "audio/button_sound.h"
#include "car/car.h"
#include "platform/ui/orientation_layout.h"
#include "platform/physics/box_collider.h"
#include "platform/render/texture.h"
#include "platform/tween/animator.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rtl_label.h"
#include "platform/ui/ui_kit.h"
#include "run/button_controller.h"
#include "run/car_game_over_trigger.h"
#include "run/distance_progress_bar.h"
#include "run/resume_countdown.h"
#include "run/game_manager.h"
#include "scenes/run_end_panels.h"
#include "world/road_layers.h"
#include "texts/game_texts.h"

namespace rl {

namespace {

const std::string& T(TextId id) { return GameTexts::Get(id); }

void RigCar(GameManager* gm, Car* car) {
    // The run controller asks it first whether an ability survives a hit.
    if (!car->GetComponent<CarAbilities>()) car->gameObject()->AddComponent<CarAbilities>();
    car->obstacleMask = RoadLayers::HazardMask();
    // A near miss is a risk taken: the sweep is as wide as the body, so its reach is the gap
    // between the sides. Lanes are pi m apart, and on the tube's curve the low inner edge of
    // a barrier (the widest hazard) driven past straight in the next lane comes within
    // 0.74 m of the sweep: 0.65 m stays short of it and of every car there. Beside a car the
    // sweep meets its lower edge about 0.15 m before its side, so this is a gap of about 0.8 m.
    if (auto* body = car->GetComponent<BoxCollider>()) car->sideBoxHalfWidth = body->size.x * 0.5f;
    car->sideBoxCastDistance = 0.65f;
    // Around the cabin and the upper body: it meets the road only when the car has rolled
    // over or been thrown against the road, never on a bump the wheels ride.
    GameObject* go = GameObject::Create("Crash Trigger");
    go->transform()->SetParent(car->transform(), false);
    auto* box = go->AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->center = Vector3(0.0f, 1.05f, -0.1f);
    box->size = Vector3(1.5f, 0.55f, 3.4f);
    go->AddComponent<CarGameOverTrigger>()->manager = gm;
}

// Two bars on a round button.
Button* PauseButton(Transform* hud, const std::shared_ptr<Sprite>& rounded) {
    Image* bg = ui::Plate("Pause Button", hud, rounded, Color(0.08f, 0.09f, 0.15f, 0.55f));
    ui::Place(bg->gameObject(), {1.0f, 1.0f}, {1.0f, 1.0f}, {-90.0f, -250.0f}, {120.0f, 120.0f});
    for (float x : {-17.0f, 17.0f}) {
        Image* bar = ui::Plate("Bar", bg->transform(), nullptr, Color::white());
        ui::Place(bar->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {x, 0.0f}, {18.0f, 56.0f});
        bar->raycastTarget = false;
    }
    return bg->gameObject()->AddComponent<Button>();
}

// The bar under the score: a track, its fill, the best-distance marker and the car icon.
void BuildProgressBar(Transform* hud, const std::shared_ptr<Sprite>& rounded) {
    GameObject* root = CreateUiObject("Distance Progress", hud);
    ui::Place(root, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -262.0f}, {560.0f, 60.0f});
    // Mirrored, so the car runs from the right towards the record as the screen reads, like
    // every other bar of the game; its caption is mirrored back.
    root->transform()->SetLocalScale(Vector3(-1.0f, 1.0f, 1.0f));
    Image* track = ui::Plate("Track", root->transform(), rounded, Color(1.0f, 1.0f, 1.0f, 0.28f));
    ui::Place(track->gameObject(), {0.0f, 0.5f}, {1.0f, 0.5f}, {0.0f, 0.0f}, {0.0f, 14.0f});
    track->raycastTarget = false;
    Image* fill = ui::Plate("Fill", track->transform(), nullptr, Color(1.0f, 0.84f, 0.3f, 0.9f));
    RectTransform* frt = ui::Place(fill->gameObject(), {0.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, 0.0f}, {0.0f, 0.0f});
    frt->SetPivot({0.0f, 0.5f});
    fill->raycastTarget = false;
    Image* marker = ui::Plate("Best Marker", track->transform(), nullptr, Color(1.0f, 0.84f, 0.3f, 1.0f));
    RectTransform* mrt = ui::Place(marker->gameObject(), {0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.0f}, {8.0f, 44.0f});
    marker->raycastTarget = false;
    ui::Label("Best", marker->transform(), T(TextId::HudBest), 28.0f, Color(1.0f, 0.84f, 0.3f, 1.0f), {0.5f, 1.0f},
              {0.5f, 1.0f}, {0.0f, 20.0f}, {140.0f, 36.0f})
        ->transform()
        ->SetLocalScale(Vector3(-1.0f, 1.0f, 1.0f));
    Image* icon = ui::Plate("Car Icon", track->transform(), rounded, Color(0.95f, 0.3f, 0.2f, 1.0f));
    RectTransform* irt = ui::Place(icon->gameObject(), {0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.0f}, {46.0f, 28.0f});
    icon->raycastTarget = false;
    Image* glass = ui::Plate("Glass", icon->transform(), nullptr, Color(0.1f, 0.12f, 0.2f, 1.0f));
    ui::Place(glass->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {-4.0f, 0.0f}, {16.0f, 18.0f});
    glass->raycastTarget = false;
    auto* bar = root->AddComponent<DistanceProgressBar>();
    bar->track = track->rectTransform();
    bar->fill = fill;
    bar->carIcon = irt;
    bar->bestMarker = mrt;
}

void BuildPauseControls(GameManager* gm, Transform* overlayCanvas, const std::shared_ptr<Sprite>& rounded,
                        Button* closeRevive, Button* watchAd) {
    // The pause button and the bar sit on the run HUD, under the score.
    Transform* hud = gm->scoreLabel ? gm->scoreLabel->transform()->parent() : nullptr;
    if (!hud) hud = overlayCanvas;
    Button* pause = PauseButton(hud, rounded);
    BuildProgressBar(hud, rounded);

    // The overlay dims everything, the end panels included, and stops the game under it.
    Image* overlay = ui::Plate("Pause Panel", overlayCanvas, nullptr, Color(0.02f, 0.03f, 0.07f, 0.72f));
    overlay->rectTransform()->StretchToParent();
    Image* card = ui::Plate("Pause Card", overlay->transform(), rounded, Color(0.13f, 0.16f, 0.27f, 0.98f));
    ui::Place(card->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {800.0f, 700.0f});
    ui::Label("Title", card->transform(), T(TextId::PauseTitle), 80.0f, Color(1.0f, 0.84f, 0.3f, 1.0f), {0.5f, 1.0f},
              {0.5f, 1.0f}, {0.0f, -130.0f}, {720.0f, 130.0f});
    Button* resume =
        ui::TextButton("Resume Button", card->transform(), rounded, Color(0.16f, 0.7f, 0.36f, 1.0f),
                       T(TextId::PauseResume), 54.0f, {0.5f, 0.5f}, {0.0f, -10.0f}, {560.0f, 150.0f}, nullptr, 0.0f);
    Button* back = ui::TextButton("Back To Menu Button", card->transform(), rounded, Color(0.4f, 0.42f, 0.52f, 1.0f),
                                  T(TextId::PauseBackToMenu), 54.0f, {0.5f, 0.5f}, {0.0f, -200.0f}, {460.0f, 120.0f},
                                  nullptr, 0.0f);
    auto* controller = gm->gameObject()->AddComponent<ButtonController>();
    controller->manager = gm;
    controller->pauseButton = pause;
    controller->resumeButton = resume;
    controller->BackToMenuButton = back;
    controller->CloseRevivePanelButton = closeRevive;
    controller->AdReviveButton = watchAd;
    controller->pausePanel = overlay;
    overlay->gameObject()->SetActive(false);
}

}  // namespace

void BuildRunEndHud(GameManager* gm, Car* car) {
    if (car) RigCar(gm, car);

    GameObject* canvasGo = CreateUiObject("Run End HUD");
    auto* canvas = canvasGo->AddComponent<Canvas>();
    canvas->sortingOrder = 10;  // over the run HUD
    auto* scaler = canvasGo->AddComponent<CanvasScaler>();
    scaler->referenceResolution = Vector2(1080.0f, 1920.0f);
    scaler->matchWidthOrHeight = 0.5f;
    Transform* c = canvasGo->transform();
    auto rounded = Sprite::RoundedRect(40, "Rounded");

    // ---- the game-over panel and the revive offer ----
    auto* layout = canvasGo->AddComponent<OrientationLayout>();
    BuildGameOverPanel(gm, c, layout, rounded);
    Button* close = nullptr;
    Button* watch = nullptr;
    BuildReviveOffer(gm, c, layout, rounded, close, watch);

    // ---- the leaving transition before a restart ----
    Animator* uiAnim = ui::LeavingFade(c, "Running");
    gm->UIAnimator = uiAnim;

    BuildPauseControls(gm, c, rounded, close, watch);
    // Over the pause overlay's place: the 3-2-1 when the game resumes.
    if (auto* controller = gm->GetComponent<ButtonController>()) controller->resumeCountdown = BuildResumeCountdown(c, rounded);
}

}  // namespace rl
