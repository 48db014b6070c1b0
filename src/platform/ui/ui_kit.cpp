/*
 * Builds ready-made interface pieces from code: plates, labels, buttons, display bars and a fade
 * overlay. Plate and Label create the objects and the larger builders combine them, with Place
 * setting the rectangle. Builders return the component the caller is most likely to drive, while
 * the objects themselves hang under the given parent.
 */
#include "platform/ui/ui_kit.h"

#include "platform/tween/animator.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rtl_label.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_tweens.h"

namespace rl::ui {

// The size is relative to the anchors: with equal anchors it is the actual size, with split
// anchors it is added to the span between them.
RectTransform* Place(GameObject* go, Vector2 anchorMin, Vector2 anchorMax, Vector2 pos, Vector2 size, Vector2 pivot) {
    RectTransform* rt = EnsureRectTransform(go);
    rt->SetAnchors(anchorMin, anchorMax);
    rt->SetPivot(pivot);
    rt->SetAnchoredPosition(pos);
    rt->SetSizeDelta(size);
    return rt;
}

RectTransform* Place(Component* c, Vector2 anchorMin, Vector2 anchorMax, Vector2 pos, Vector2 size, Vector2 pivot) {
    return Place(c->gameObject(), anchorMin, anchorMax, pos, size, pivot);
}

Image* Plate(const std::string& name, Transform* parent, const std::shared_ptr<Sprite>& sprite, const Color& color,
             Image::Type type) {
    Image* img = CreateUiObject(name, parent)->AddComponent<Image>();
    // Without a sprite the type argument is ignored and the image stays a plain coloured
    // rectangle.
    if (sprite) {
        img->SetSprite(sprite);
        img->SetType(type);
    }
    img->SetColor(color);
    return img;
}

RtlLabel* Label(const std::string& name, Transform* parent, const std::string& text, float fontSize, const Color& color,
                Vector2 anchorMin, Vector2 anchorMax, Vector2 pos, Vector2 box, TextAlignH align, Vector2 pivot) {
    GameObject* go = CreateUiObject(name, parent);
    Place(go, anchorMin, anchorMax, pos, box, pivot);
    auto* l = go->AddComponent<RtlLabel>();
    l->fontSize = fontSize;
    l->alignment = align;
    l->SetColor(color);
    l->SetText(text);
    return l;
}

// Returns its argument so it can wrap a Label call in one expression.
RtlLabel* OneLine(RtlLabel* label) {
    label->wrap = false;
    return label;
}

Button* TextButton(const std::string& name, Transform* parent, const std::shared_ptr<Sprite>& sprite,
                   const Color& color, const std::string& text, float fontSize, Vector2 anchor, Vector2 pos,
                   Vector2 size, RtlLabel** labelOut, float padding) {
    Image* img = Plate(name, parent, sprite, color);
    Place(img, anchor, anchor, pos, size);
    auto* b = img->gameObject()->AddComponent<Button>();
    // The label stretches over the button and its negative width delta leaves the padding: a
    // 300-wide button with padding 20 gives a 260-wide text box.
    RtlLabel* l =
        Label("Label", img->transform(), text, fontSize, Color::white(), {0, 0}, {1, 1}, {0, 0}, {-2.0f * padding, 0});
    l->wrap = false;
    // Presses should land on the plate's image, which shares its object with the Button.
    l->raycastTarget = false;
    if (labelOut) *labelOut = l;
    return b;
}

// A Slider used purely as an indicator: the caller sets its value, and the track and fill take no
// raycasts.
Slider* DisplayBar(const std::string& name, Transform* parent, const std::shared_ptr<Sprite>& sprite,
                   const Color& fillColor, Vector2 anchorMin, Vector2 anchorMax, Vector2 pos, Vector2 size,
                   Vector2 pivot) {
    Image* track = Plate(name, parent, sprite, Color(1, 1, 1, 0.14f));
    Place(track, anchorMin, anchorMax, pos, size, pivot);
    track->raycastTarget = false;
    GameObject* area = CreateUiObject("Fill Area", track->transform());
    EnsureRectTransform(area)->StretchToParent();
    Image* fill = Plate("Fill", area->transform(), sprite, fillColor);
    fill->rectTransform()->StretchToParent();
    fill->raycastTarget = false;
    auto* s = track->gameObject()->AddComponent<Slider>();
    s->fillRect = fill->rectTransform();
    // The bar fills from the right edge towards the left.
    s->direction = Slider::Direction::RightToLeft;
    // With no transition, switching interactable off below does not tint the track with the
    // disabled colour.
    s->transition = Selectable::Transition::None;
    // Keeps keyboard navigation from leading away from this bar.
    s->navigation.mode = Navigation::Mode::None;
    s->SetInteractable(false);
    return s;
}

Animator* LeavingFade(Transform* canvas, const std::string& idleState) {
    Image* fade = Plate("Leaving Fade", canvas, nullptr, Color(0, 0, 0, 0));
    fade->rectTransform()->StretchToParent();
    // The overlay covers the whole canvas even while transparent, so as a raycast target it would
    // swallow presses meant for the controls beneath.
    fade->raycastTarget = false;
    auto* anim = fade->gameObject()->AddComponent<Animator>();
    anim->AddState(idleState);
    // The state's callback runs later, when the image may already be destroyed; a Ref lets it
    // check and return an empty Tween instead of using a dangling pointer.
    Ref<Image> fadeRef = fade;
    anim->AddState("Leaving", [fadeRef](GameObject&) {
        Image* f = fadeRef.get();
        return f ? UiTweens::Fade(f, 1.0f, 0.5f) : Tween();
    });
    anim->AddTransition("Start", "Leaving", idleState);
    return anim;
}

}  // namespace rl::ui
