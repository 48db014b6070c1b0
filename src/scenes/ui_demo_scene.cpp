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
#include "platform/ui/ui_tweens.h"

namespace rl {
namespace {

// Makes a bare layout rectangle with no graphic of its own, for rows and slider areas that only
// position their children. With anchors apart the size is added to the anchored span, so a width
// of -80 between anchors 0 and 1 gives the parent's width less 80.
RectTransform* Box(Transform* parent, const char* name, Vector2 anchorMin, Vector2 anchorMax, Vector2 pos,
                   Vector2 size) {
    RectTransform* rt = CreateUiObject(name, parent)->GetComponent<RectTransform>();
    rt->SetAnchors(anchorMin, anchorMax);
    rt->SetAnchoredPosition(pos);
    rt->SetSizeDelta(size);
    return rt;
}

// Adds a tinted sliced image. All cards of the scene share one rounded sprite, and slicing keeps
// its corners from stretching with a card's size. The caller sets the rectangle afterwards.
Image* Card(Transform* parent, const char* name, const std::shared_ptr<Sprite>& sprite, Color color) {
    Image* img = CreateUiObject(name, parent)->AddComponent<Image>();
    img->SetSprite(sprite);
    img->SetType(Image::Type::Sliced);
    img->SetColor(color);
    return img;
}

// The label fills its parent, so a text's place and size are set on the object around it.
RtlLabel* Label(Transform* parent, const char* name, const std::string& text, float size, Color color) {
    RtlLabel* l = CreateUiObject(name, parent)->AddComponent<RtlLabel>();
    l->rectTransform()->StretchToParent();
    l->fontSize = size;
    l->SetColor(color);
    l->SetText(text);
    return l;
}

// Counts presses and shows the slider's value, in Persian.
class UiDemoController final : public Component {
public:
    // Filled by BuildUiDemo. Each reference is tested before use, so a widget that is absent turns
    // off its own part and leaves the rest working.
    Ref<RtlLabel> scoreLabel, volumeLabel, recordLabel;
    Ref<Button> button;
    Ref<Slider> slider;
    // Must agree with the number written into the score label by BuildUiDemo, since the controller
    // rewrites that label only on a press: the first one turns 1250 into 1260.
    int score = 1250;

protected:
    void Start() override {
        if (button) button->onClick.Subscribe([this] { Press(); }, this);
        if (slider) slider->onValueChanged.Subscribe([this](float v) { ShowVolume(v); }, this);
        // The slider got its value before this subscription existed, so the first text is written
        // by hand here.
        if (slider) ShowVolume(slider->value());
    }
    // The handlers capture this, so they have to leave the events before the controller is gone.
    // The owner passed to Subscribe is the key that finds them again.
    void OnDestroy() override {
        if (button) button->onClick.Unsubscribe(this);
        if (slider) slider->onValueChanged.Unsubscribe(this);
    }

private:
    void Press() {
        score += 10;
        if (scoreLabel) scoreLabel->SetText("امتیاز: " + std::to_string(score));
        if (recordLabel) {
            // Ends the punch of an earlier press first, so quick presses don't leave two tweens
            // working on the same scale.
            Tweens::Kill(recordLabel->transform(), true);
            Tweens::PunchScale(recordLabel->transform(), Vector3(0.2f), 0.35f, 6, 0.6f).SetUpdate(true);
        }
    }
    void ShowVolume(float v) {
        // Rounds rather than truncates: 0.6 shows as 60, and 0.299 as 30 instead of 29.
        if (volumeLabel) volumeLabel->SetText("صدا: " + std::to_string(int(std::lround(v * 100))) + "٪");
    }
};

// Builds the whole scene in code: camera, canvas, safe area, then the panel with its parts, and
// last the controller that ties the widgets together.
void BuildUiDemo() {
    GameObject* camGo = GameObject::Create("Main Camera");
    camGo->tag = "MainCamera";
    Camera* cam = camGo->AddComponent<Camera>();
    cam->backgroundColor = Color(0.10f, 0.12f, 0.20f, 1);

    GameObject* root = CreateUiObject("Canvas");
    root->AddComponent<Canvas>();
    root->AddComponent<CanvasScaler>();
    auto rounded = Sprite::RoundedRect(32, "rounded");

    RectTransform* safe = CreateUiObject("Safe Area", root->transform())->GetComponent<RectTransform>();
    safe->gameObject()->AddComponent<SafeAreaFitter>();

    // The panel fades and slides in.
    Image* panel = Card(safe->transform(), "Panel", rounded, Color(0.13f, 0.16f, 0.27f, 0.96f));
    RectTransform* prt = panel->rectTransform();
    // The panel takes 84% of the safe area's width and 40% of its height. The zero size delta
    // below adds nothing to that, so it scales with the screen.
    prt->SetAnchors({0.08f, 0.3f}, {0.92f, 0.7f});
    prt->SetSizeDelta({0, 0});
    CanvasGroup* group = panel->gameObject()->AddComponent<CanvasGroup>();
    // Both start states are set before their tweens: alpha 0 fades to 1, while the panel climbs
    // from 80 units below its resting place and overshoots slightly through OutBack.
    group->SetAlpha(0.0f);
    UiTweens::Fade(group, 1.0f, 0.4f).SetUpdate(true);
    prt->SetAnchoredPosition({0, -80});
    UiTweens::AnchorPos(prt, {0, 0}, 0.5f).SetEase(Ease::OutBack).SetUpdate(true);

    Image* header = Card(panel->transform(), "Header", rounded, Color(1.0f, 0.82f, 0.2f, 1));
    RectTransform* hrt = header->rectTransform();
    hrt->SetAnchors({0, 1}, {1, 1});
    hrt->SetPivot({0.5f, 1});
    hrt->SetAnchoredPosition({0, -30});
    // Stretched between the panel's sides with a centred pivot, -60 leaves 30 units free at each
    // side.
    hrt->SetSizeDelta({-60, 150});
    RtlLabel* score = Label(header->transform(), "Score", "امتیاز: 1250", 72, Color(0.12f, 0.1f, 0.2f, 1));

    RectTransform* recordBox = Box(panel->transform(), "Record", {0, 1}, {1, 1}, {0, -260}, {-80, 110});
    RtlLabel* record = Label(recordBox->transform(), "Record Label", "رکورد جدید ثبت شد!", 60,
                             Color(0.55f, 0.95f, 0.6f, 1));

    RectTransform* volumeBox = Box(panel->transform(), "Volume", {0, 0.5f}, {1, 0.5f}, {0, -40}, {-80, 80});
    // A placeholder text; the controller's Start replaces it with the slider's percentage.
    RtlLabel* volume = Label(volumeBox->transform(), "Volume Label", "صدا", 48, Color(0.9f, 0.92f, 1, 1));

    // Slider: a track, a fill from the right (a Persian screen reads right to left) and a handle.
    Image* track = Card(panel->transform(), "Slider", rounded, Color(0.3f, 0.34f, 0.5f, 1));
    RectTransform* trt = track->rectTransform();
    trt->SetAnchors({0.1f, 0.5f}, {0.9f, 0.5f});
    trt->SetAnchoredPosition({0, -140});
    trt->SetSizeDelta({0, 36});
    Slider* slider = track->gameObject()->AddComponent<Slider>();
    RectTransform* fillArea = Box(track->transform(), "Fill Area", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    Image* fill = Card(fillArea->transform(), "Fill", rounded, Color(1.0f, 0.55f, 0.25f, 1));
    fill->rectTransform()->SetSizeDelta({0, 0});
    // Presses pass by the fill, so it doesn't cover the track that carries the Slider.
    fill->raycastTarget = false;
    RectTransform* handleArea = Box(track->transform(), "Handle Area", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    Image* handle = Card(handleArea->transform(), "Handle", rounded, Color::white());
    handle->rectTransform()->SetSizeDelta({64, 64});
    slider->fillRect = fill->rectTransform();
    slider->handleRect = handle->rectTransform();
    slider->direction = Slider::Direction::RightToLeft;
    // Set last, once the slider has its rectangles and direction.
    slider->SetValue(0.6f);

    Image* buttonImage = Card(panel->transform(), "Button", rounded, Color(0.25f, 0.65f, 1.0f, 1));
    RectTransform* brt = buttonImage->rectTransform();
    brt->SetAnchors({0.5f, 0}, {0.5f, 0});
    brt->SetPivot({0.5f, 0});
    brt->SetAnchoredPosition({0, 50});
    brt->SetSizeDelta({520, 140});
    Button* button = buttonImage->gameObject()->AddComponent<Button>();
    Label(buttonImage->transform(), "Button Label", "10 امتیاز بیشتر", 56, Color::white())->alignment =
        TextAlignH::Center;

    auto* ctl = root->AddComponent<UiDemoController>();
    // Start subscribes only to what it finds here, so these have to be set before it runs.
    ctl->scoreLabel = score;
    ctl->recordLabel = record;
    ctl->volumeLabel = volume;
    ctl->button = button;
    ctl->slider = slider;
}

// Registers the scene during static initialization. The comma operator drops the result of
// Register and yields true, which gives the call a variable to initialize.
[[maybe_unused]] const bool registered = (SceneManager::Register("UiDemo", BuildUiDemo), true);

}  // namespace
}  // namespace rl
