// "UiDemo": a Persian panel with a score, a record line, a button and a slider, to look
// at the UI in a window (roadloom --scene UiDemo).
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/render/texture.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/rtl_label.h"
#include "platform/ui/safe_area_fitter.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_kit.h"
#include "platform/ui/ui_tweens.h"

namespace rl {
namespace {

// Counts presses and shows the slider's value, in Persian.
class UiDemoController final : public Component {
public:
    // Filled in by BuildUiDemo once the widgets exist. Each one is tested before use, so a part
    // left unset only leaves its own piece of the demo idle.
    Ref<RtlLabel> scoreLabel, volumeLabel, recordLabel;
    Ref<Button> button;
    Ref<Slider> slider;
    // Has to agree with the number written into the Score label's first text, because nothing here
    // rewrites that label until a press: the first press then shows 1260.
    int score = 1250;

protected:
    // BuildUiDemo assigns the references after AddComponent returns, so the subscriptions belong
    // here and not in a constructor, where the references would still be empty and be skipped.
    void Start() override {
        // The trailing `this` is the key that OnDestroy unsubscribes with.
        if (button) button->onClick.Subscribe([this] { Press(); }, this);
        if (slider) slider->onValueChanged.Subscribe([this](float v) { ShowVolume(v); }, this);
        // The slider got its value while the scene was built, before this subscription, so the
        // label is brought up to date by hand: 0.6 shows as 60.
        if (slider) ShowVolume(slider->value());
    }
    // The handlers capture a raw `this`; removing them by key keeps a later press or drag from
    // calling into a destroyed component.
    void OnDestroy() override {
        if (button) button->onClick.Unsubscribe(this);
        if (slider) slider->onValueChanged.Unsubscribe(this);
    }

private:
    void Press() {
        score += 10;
        if (scoreLabel) scoreLabel->SetText("امتیاز: " + std::to_string(score));
        if (recordLabel) {
            // Ends a punch still running from the last press, so quick presses within 0.35 s do
            // not pile one scale change on another.
            Tweens::Kill(recordLabel->transform(), true);
            Tweens::PunchScale(recordLabel->transform(), Vector3(0.2f), 0.35f, 6, 0.6f).SetUpdate(true);
        }
    }
    void ShowVolume(float v) {
        // Rounded and not cut off: 0.456 shows as 46, where a plain cast to int would give 45.
        if (volumeLabel) volumeLabel->SetText("صدا: " + std::to_string(int(std::lround(v * 100))) + "٪");
    }
};

// Builds the tree from the top down, since each object needs its parent's transform when it is
// made: canvas, safe area, panel, then the panel's rows. The controller comes last, when there are
// widgets to hand it.
void BuildUiDemo() {
    GameObject* camGo = GameObject::Create("Main Camera");
    camGo->tag = "MainCamera";
    Camera* cam = camGo->AddComponent<Camera>();
    cam->backgroundColor = Color(0.10f, 0.12f, 0.20f, 1);

    GameObject* root = CreateUiObject("Canvas");
    root->AddComponent<Canvas>();
    root->AddComponent<CanvasScaler>();
    auto rounded = Sprite::RoundedRect(32, "rounded");

    // The panel hangs from this rect and not from the canvas, so an adjustment of the safe area
    // carries the whole panel with it.
    RectTransform* safe = CreateUiObject("Safe Area", root->transform())->GetComponent<RectTransform>();
    safe->gameObject()->AddComponent<SafeAreaFitter>();

    // The panel fades and slides in.
    Image* panel = ui::Plate("Panel", safe->transform(), rounded, Color(0.13f, 0.16f, 0.27f, 0.96f));
    RectTransform* prt = panel->rectTransform();
    // Fractions of the parent: 84% of its width and 40% of its height. The zero size delta below
    // adds nothing to that box.
    prt->SetAnchors({0.08f, 0.3f}, {0.92f, 0.7f});
    prt->SetSizeDelta({0, 0});
    CanvasGroup* group = panel->gameObject()->AddComponent<CanvasGroup>();
    // Hidden before the fade begins, and faded as a group so that the panel's children appear
    // together with it.
    group->SetAlpha(0.0f);
    UiTweens::Fade(group, 1.0f, 0.4f).SetUpdate(true);
    // Starts 80 units under its resting place; OutBack carries it slightly past {0, 0} before it
    // settles.
    prt->SetAnchoredPosition({0, -80});
    UiTweens::AnchorPos(prt, {0, 0}, 0.5f).SetEase(Ease::OutBack).SetUpdate(true);

    Image* header = ui::Plate("Header", panel->transform(), rounded, Color(1.0f, 0.82f, 0.2f, 1));
    // Anchored along the panel's top edge with the pivot on its own top: it hangs 30 under the
    // edge, 150 tall and 60 narrower than the panel.
    ui::Place(header, {0, 1}, {1, 1}, {0, -30}, {-60, 150}, {0.5f, 1});
    RtlLabel* score = ui::Label("Score", header->transform(), "امتیاز: 1250", 72, Color(0.12f, 0.1f, 0.2f, 1), {0, 0},
                                {1, 1}, {0, 0}, {0, 0}, TextAlignH::Right);

    RectTransform* recordBox =
        ui::Place(CreateUiObject("Record", panel->transform()), {0, 1}, {1, 1}, {0, -260}, {-80, 110});
    RtlLabel* record = ui::Label("Record Label", recordBox->transform(), "رکورد جدید ثبت شد!", 60,
                                 Color(0.55f, 0.95f, 0.6f, 1), {0, 0}, {1, 1}, {0, 0}, {0, 0}, TextAlignH::Right);

    RectTransform* volumeBox =
        ui::Place(CreateUiObject("Volume", panel->transform()), {0, 0.5f}, {1, 0.5f}, {0, -40}, {-80, 80});
    RtlLabel* volume = ui::Label("Volume Label", volumeBox->transform(), "صدا", 48, Color(0.9f, 0.92f, 1, 1), {0, 0},
                                 {1, 1}, {0, 0}, {0, 0}, TextAlignH::Right);

    // Slider: a track, a fill from the right (a Persian screen reads right to left) and a handle.
    Image* track = ui::Plate("Slider", panel->transform(), rounded, Color(0.3f, 0.34f, 0.5f, 1));
    ui::Place(track, {0.1f, 0.5f}, {0.9f, 0.5f}, {0, -140}, {0, 36});
    Slider* slider = track->gameObject()->AddComponent<Slider>();
    RectTransform* fillArea =
        ui::Place(CreateUiObject("Fill Area", track->transform()), {0, 0}, {1, 1}, {0, 0}, {0, 0});
    Image* fill = ui::Plate("Fill", fillArea->transform(), rounded, Color(1.0f, 0.55f, 0.25f, 1));
    fill->rectTransform()->SetSizeDelta({0, 0});
    // Leaves presses over the fill to the track, whose object carries the Slider.
    fill->raycastTarget = false;
    RectTransform* handleArea =
        ui::Place(CreateUiObject("Handle Area", track->transform()), {0, 0}, {1, 1}, {0, 0}, {0, 0});
    Image* handle = ui::Plate("Handle", handleArea->transform(), rounded, Color::white());
    handle->rectTransform()->SetSizeDelta({64, 64});
    slider->fillRect = fill->rectTransform();
    slider->handleRect = handle->rectTransform();
    slider->direction = Slider::Direction::RightToLeft;
    // Set after the rects and the direction, so the value is applied to a slider that already has
    // its parts.
    slider->SetValue(0.6f);

    Image* buttonImage = ui::Plate("Button", panel->transform(), rounded, Color(0.25f, 0.65f, 1.0f, 1));
    ui::Place(buttonImage, {0.5f, 0}, {0.5f, 0}, {0, 50}, {520, 140}, {0.5f, 0});
    Button* button = buttonImage->gameObject()->AddComponent<Button>();
    ui::Label("Button Label", buttonImage->transform(), "10 امتیاز بیشتر", 56, Color::white(), {0, 0}, {1, 1}, {0, 0},
              {0, 0});

    auto* ctl = root->AddComponent<UiDemoController>();
    ctl->scoreLabel = score;
    ctl->recordLabel = record;
    ctl->volumeLabel = volume;
    ctl->button = button;
    ctl->slider = slider;
}

// The comma expression calls Register while the program's statics are initialized and yields true,
// only to give the constant a value; nothing reads it.
[[maybe_unused]] const bool registered = (SceneManager::Register("UiDemo", BuildUiDemo), true);

}  // namespace
}  // namespace rl
