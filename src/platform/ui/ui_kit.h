#pragma once
// The few calls every screen is built from: put a rectangle in its parent, a tinted plate, a
// label, a button with a word on it, a display bar and the fade a scene leaves through. The
// scene builders, the tutorial's overlay and the shared panels all use these, so a screen
// reads as a list of what is on it and two screens cannot drift apart in how a button is made.
#include <memory>
#include <string>

#include "platform/core/color.h"
#include "platform/core/mathf.h"
#include "platform/text/text_layout.h"
#include "platform/ui/image.h"

namespace rl {

class Animator;
class Button;
class Component;
class GameObject;
class RectTransform;
class RtlLabel;
class Slider;
struct Sprite;
class Transform;

namespace ui {

// Anchors, pivot, position and size in one call; adds the rect transform if the object has none.
RectTransform* Place(GameObject* go, Vector2 anchorMin, Vector2 anchorMax, Vector2 pos, Vector2 size,
                     Vector2 pivot = {0.5f, 0.5f});
RectTransform* Place(Component* c, Vector2 anchorMin, Vector2 anchorMax, Vector2 pos, Vector2 size,
                     Vector2 pivot = {0.5f, 0.5f});

// A new image under parent in the colour; with a sprite it is drawn as a nine-slice (a card, a
// pill, a disc) unless told otherwise, without one it is a flat rectangle (a dimmer, a fade).
// It keeps the default size until placed.
Image* Plate(const std::string& name, Transform* parent, const std::shared_ptr<Sprite>& sprite, const Color& color,
             Image::Type type = Image::Type::Sliced);

// A new label under parent, placed, with its text, size, colour and alignment. Wrapping is the
// label's default (on); one-line texts turn it off.
RtlLabel* Label(const std::string& name, Transform* parent, const std::string& text, float fontSize, const Color& color,
                Vector2 anchorMin, Vector2 anchorMax, Vector2 pos, Vector2 box, TextAlignH align = TextAlignH::Center,
                Vector2 pivot = {0.5f, 0.5f});

// The label on one line (wrapping off), for a chain such as OneLine(Label(...)).
RtlLabel* OneLine(RtlLabel* label);

// A plate that is a button, centred on one anchor, with a white one-line word filling it but for
// padding on either side. The word takes no touches: a press anywhere on the plate is the
// button's. labelOut, when given, receives the word's label.
Button* TextButton(const std::string& name, Transform* parent, const std::shared_ptr<Sprite>& sprite,
                   const Color& color, const std::string& text, float fontSize, Vector2 anchor, Vector2 pos,
                   Vector2 size, RtlLabel** labelOut = nullptr, float padding = 8.0f);

// A bar that shows a value: a faint track, a fill that grows from the right as the text reads,
// no handle, and nothing to press.
Slider* DisplayBar(const std::string& name, Transform* parent, const std::shared_ptr<Sprite>& sprite,
                   const Color& fillColor, Vector2 anchorMin, Vector2 anchorMax, Vector2 pos, Vector2 size,
                   Vector2 pivot = {0.5f, 0.5f});

// A clear cover over the whole canvas that takes no touches, and the animator that fades it to
// black in half a second on the trigger "Start" (from idleState, the state it begins in, to
// "Leaving"): the way a scene hands over to the next one. Made while a scene is built, like any
// animator: it enters idleState when it wakes.
Animator* LeavingFade(Transform* canvas, const std::string& idleState);

}  // namespace ui
}  // namespace rl
