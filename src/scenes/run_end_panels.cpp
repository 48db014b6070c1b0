#include "scenes/run_end_panels.h"

#include <string>

#include "audio/button_sound.h"
#include "platform/ui/orientation_layout.h"
#include "platform/render/texture.h"
#include "platform/tween/animator.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rtl_label.h"
#include "platform/ui/ui_kit.h"
#include "platform/ui/ui_tweens.h"
#include "run/game_manager.h"
#include "run/resume_countdown.h"
#include "services/game_services.h"
#include "texts/game_texts.h"

namespace rl {

namespace {

const std::string& T(TextId id) { return GameTexts::Get(id); }

const Color kGold(1.0f, 0.84f, 0.3f, 1.0f);
const Color kCard(0.13f, 0.16f, 0.27f, 0.98f);
const Color kGreen(0.16f, 0.7f, 0.36f, 1.0f);
const Color kGrey(0.4f, 0.42f, 0.52f, 1.0f);
const Color kBlue(0.25f, 0.55f, 0.98f, 1.0f);
// The end panels' buttons keep their words a little further from the edges.
constexpr float kButtonPadding = 12.0f;

// Where a child of a card goes on a landscape screen, anchored at the card's centre.
void Landscape(OrientationLayout* layout, Component* c, Vector2 pos, Vector2 size) {
    if (!layout || !c) return;
    layout->Add(c->GetComponent<RectTransform>(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size});
}

}  // namespace

void BuildGameOverPanel(GameManager* gm, Transform* canvas, OrientationLayout* layout,
                        const std::shared_ptr<Sprite>& rounded) {
    GameObject* over = CreateUiObject("Game Over Panel", canvas);
    EnsureRectTransform(over)->StretchToParent();
    auto* overGroup = over->AddComponent<CanvasGroup>();
    // The backdrop takes the taps that miss the buttons: nothing under the panel answers them.
    Image* dim = ui::Plate("Backdrop", over->transform(), nullptr, Color(0.03f, 0.04f, 0.08f, 0.62f));
    dim->rectTransform()->StretchToParent();
    Image* card = ui::Plate("Card", over->transform(), rounded, kCard);
    ui::Place(card->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 20.0f}, {900.0f, 1440.0f});
    Transform* ct = card->transform();
    Image* header = ui::Plate("Header", ct, rounded, Color(0.9f, 0.22f, 0.16f, 1.0f));
    ui::Place(header->gameObject(), {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -110.0f}, {780.0f, 150.0f});
    ui::Label("Title", header->transform(), T(TextId::GameOverTitle), 80.0f, Color::white(), {0, 0}, {1, 1}, {0, 0},
              {0, 0});
    // Eight lines of summary (nine with a new record) between the header and the bests.
    gm->runSummaryLabel = ui::Label("Summary", ct, "", 44.0f, Color::white(), {0.5f, 0.5f}, {0.5f, 0.5f},
                                    {0.0f, 165.0f}, {780.0f, 700.0f});
    gm->runSummaryLabel->lineSpacing = 0.8f;
    gm->gameOverBestLabel =
        ui::Label("Best", ct, "", 40.0f, kGold, {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 430.0f}, {780.0f, 170.0f});
    gm->gameOverBestLabel->lineSpacing = 0.85f;

    // The buttons, the main one on the right as the screen reads; the coin offer over them.
    RtlLabel* doubleLabel = nullptr;
    Button* doubleCoins =
        ui::TextButton("Double Coins Button", ct, rounded, kBlue, T(TextId::GameOverDoubleCoins), 44.0f, {0.5f, 0.0f},
                       {0.0f, 275.0f}, {760.0f, 120.0f}, &doubleLabel, kButtonPadding);
    Button* again = ui::TextButton("Again Button", ct, rounded, kGreen, T(TextId::GameOverAgain), 60.0f, {0.5f, 0.0f},
                                   {195.0f, 115.0f}, {390.0f, 140.0f}, nullptr, kButtonPadding);
    Button* menu = ui::TextButton("Menu Button", ct, rounded, kGrey, T(TextId::GameOverMenu), 52.0f, {0.5f, 0.0f},
                                  {-215.0f, 115.0f}, {330.0f, 140.0f}, nullptr, kButtonPadding);
    Ref<GameManager> gmRef = gm;
    again->onClick.Subscribe([gmRef] {
        if (GameManager* g = gmRef.get()) g->PlayAgain();
    });
    menu->onClick.Subscribe([gmRef] {
        if (GameManager* g = gmRef.get()) g->BackToMenu();
    });
    doubleCoins->onClick.Subscribe([gmRef] {
        if (GameManager* g = gmRef.get()) g->DoubleRunCoins();
    });
    // Their handlers play their own cues (a restart's click, the menu's back, the offer's result).
    ButtonSound::Set(Services().audio(), again, SoundCue::None);
    ButtonSound::Set(Services().audio(), menu, SoundCue::None);
    ButtonSound::Set(Services().audio(), doubleCoins, SoundCue::Click);
    doubleCoins->gameObject()->SetActive(false);
    gm->doubleCoinsButton = doubleCoins;
    gm->doubleCoinsLabel = doubleLabel;

    // A landscape screen is too short for the tall card: the summary takes its right half,
    // the bests and the buttons its left.
    if (layout) {
        layout->Add(card->rectTransform(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {1700.0f, 960.0f}});
        Landscape(layout, gm->runSummaryLabel.get(), {400.0f, -70.0f}, {780.0f, 700.0f});
        Landscape(layout, gm->gameOverBestLabel.get(), {-420.0f, 150.0f}, {780.0f, 170.0f});
        Landscape(layout, doubleCoins, {-420.0f, -50.0f}, {760.0f, 120.0f});
        Landscape(layout, again, {-230.0f, -235.0f}, {380.0f, 140.0f});
        Landscape(layout, menu, {-620.0f, -235.0f}, {330.0f, 140.0f});
    }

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
}

void BuildReviveOffer(GameManager* gm, Transform* canvas, OrientationLayout* layout,
                      const std::shared_ptr<Sprite>& rounded, Button*& close, Button*& watch) {
    Image* reviveBg = ui::Plate("Revive Backdrop", canvas, nullptr, Color(0.02f, 0.03f, 0.06f, 0.7f));
    reviveBg->rectTransform()->StretchToParent();
    Image* reviveCard = ui::Plate("Revive Card", canvas, rounded, kCard);
    ui::Place(reviveCard->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {880.0f, 1120.0f});
    Transform* rt = reviveCard->transform();
    RtlLabel* title = ui::Label("Title", rt, T(TextId::ReviveTitle), 84.0f, kGold, {0.5f, 0.5f}, {0.5f, 0.5f},
                                {0.0f, 450.0f}, {780.0f, 140.0f});

    // The time left: a ring that empties clockwise round the seconds, in the card's gold.
    auto disc = Sprite::RoundedRect(64, "Disc");
    Image* track = ui::Plate("Countdown", rt, disc, Color(1.0f, 1.0f, 1.0f, 0.14f), Image::Type::Simple);
    ui::Place(track->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 250.0f}, {210.0f, 210.0f});
    track->raycastTarget = false;
    Image* ring = ui::Plate("Ring", track->transform(), disc, kGold, Image::Type::Filled);
    ring->rectTransform()->StretchToParent();
    ring->SetFillMethod(Image::FillMethod::Radial360);
    ring->SetFillOrigin(Image::Radial360Top);
    ring->SetFillClockwise(false);  // it empties clockwise, as a clock's hand goes
    ring->SetFillAmount(1.0f);
    ring->raycastTarget = false;
    Image* hole = ui::Plate("Hole", track->transform(), disc, kCard, Image::Type::Simple);
    ui::Place(hole->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {164.0f, 164.0f});
    hole->raycastTarget = false;
    RtlLabel* seconds = ui::Label("Seconds", track->transform(), "", 88.0f, Color::white(), {0.5f, 0.5f}, {0.5f, 0.5f},
                                  {0.0f, 0.0f}, {150.0f, 130.0f});
    seconds->wrap = false;
    seconds->raycastTarget = false;
    gm->reviveCountdownRing = ring;
    gm->reviveCountdownLabel = seconds;

    RtlLabel* offer = ui::Label("Offer", rt, T(TextId::ReviveOffer), 54.0f, Color::white(), {0.5f, 0.5f}, {0.5f, 0.5f},
                                {0.0f, 20.0f}, {760.0f, 240.0f});
    watch = ui::TextButton("Watch Ad Button", rt, rounded, kGreen, T(TextId::OfferWatch), 54.0f, {0.5f, 0.5f},
                           {0.0f, -210.0f}, {620.0f, 150.0f}, nullptr, kButtonPadding);
    close = ui::TextButton("Close Revive Button", rt, rounded, kGrey, T(TextId::ReviveDecline), 54.0f, {0.5f, 0.5f},
                           {0.0f, -410.0f}, {460.0f, 120.0f}, nullptr, kButtonPadding);
    // On its side the card is wide and low: the ring on the left, the offer on the right.
    if (layout) {
        Landscape(layout, reviveCard, {0.0f, 0.0f}, {1500.0f, 900.0f});
        Landscape(layout, title, {170.0f, 320.0f}, {1000.0f, 140.0f});
        Landscape(layout, track, {-500.0f, 40.0f}, {300.0f, 300.0f});
        Landscape(layout, hole, {0.0f, 0.0f}, {236.0f, 236.0f});
        Landscape(layout, offer, {170.0f, 110.0f}, {1000.0f, 240.0f});
        Landscape(layout, watch, {170.0f, -130.0f}, {620.0f, 150.0f});
        Landscape(layout, close, {170.0f, -320.0f}, {460.0f, 120.0f});
    }
    // The button controller wires both; closing the offer is silent (the game-over panel
    // that follows has its own cue).
    ButtonSound::Set(Services().audio(), watch, SoundCue::Click);
    gm->ReviveBGPanel = reviveBg;
    gm->ReviveMainPanel = reviveCard;
    reviveBg->gameObject()->SetActive(false);
    reviveCard->gameObject()->SetActive(false);
}

ResumeCountdown* BuildResumeCountdown(Transform* canvas, const std::shared_ptr<Sprite>& rounded) {
    GameObject* holder = CreateUiObject("Resume Countdown", canvas);
    EnsureRectTransform(holder)->StretchToParent();
    auto* count = holder->AddComponent<ResumeCountdown>();
    // A round plate keeps the digit readable over any road.
    Image* plate = ui::Plate("Plate", holder->transform(), rounded, Color(0.05f, 0.06f, 0.12f, 0.6f));
    // Over the middle of the tube, clear of the score and the distance bar.
    ui::Place(plate->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 40.0f}, {300.0f, 300.0f});
    plate->raycastTarget = false;
    RtlLabel* digit = ui::Label("Digit", plate->transform(), "", 200.0f, kGold, {0.5f, 0.5f}, {0.5f, 0.5f},
                                {0.0f, 0.0f}, {260.0f, 260.0f});
    digit->wrap = false;
    digit->raycastTarget = false;
    count->label = digit;
    count->plate = plate->gameObject();
    plate->gameObject()->SetActive(false);
    return count;
}

}  // namespace rl
