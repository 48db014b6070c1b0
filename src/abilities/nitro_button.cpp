/*
 * Merges touches, the mouse, keys and a force flag into one held state and draws that state as a
 * press animation. Update takes fingers that begin on the button, drops them when they end, and
 * then moves the visual towards what IsHeld reports. Owned fingers fill the first ownedCount slots
 * of a fixed array, and each change to that list is matched by a claim or release in EventSystem.
 */
#include "abilities/nitro_button.h"

#include <algorithm>
#include <cmath>

#include "audio/gameplay_audio.h"
#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "services/game_services.h"

namespace rl {

bool NitroButton::IsHeld() const {
    // Paused or frozen by the tutorial: a resting thumb holds nothing until time runs again.
    if (Time::timeScale() == 0.0f) return false;
    if (ownedCount > 0 || mouseHeld || ForceHeld) return true;
    for (KeyCode k : keys)
        if (Input::GetKey(k)) return true;
    return false;
}

bool NitroButton::OwnsFinger(int fingerId) const {
    for (int i = 0; i < ownedCount; ++i)
        if (ownedFingers[static_cast<size_t>(i)] == fingerId) return true;
    return false;
}

void NitroButton::Own(int fingerId) {
    // A finger already owned or a full array is ignored, so a finger takes one slot at most and
    // the index below stays in range.
    if (OwnsFinger(fingerId) || ownedCount >= static_cast<int>(ownedFingers.size())) return;
    ownedFingers[static_cast<size_t>(ownedCount++)] = fingerId;
    EventSystem::ClaimFinger(fingerId, this);
}

void NitroButton::Release(int fingerId) {
    for (int i = 0; i < ownedCount; ++i)
        if (ownedFingers[static_cast<size_t>(i)] == fingerId) {
            // The last owned finger fills the gap, as order carries no meaning: with 4, 7, 9
            // owned, releasing 4 leaves 9, 7.
            ownedFingers[static_cast<size_t>(i)] = ownedFingers[static_cast<size_t>(--ownedCount)];
            EventSystem::ReleaseFinger(fingerId, this);
            return;
        }
}

void NitroButton::ReleaseAll() {
    if (ownedCount > 0) EventSystem::ReleaseFingers(this);
    ownedCount = 0;
}

void NitroButton::Awake() {
    rect = GetComponent<RectTransform>();
    canvas = GetComponentInParent<Canvas>(true);
}

void NitroButton::OnEnable() {
    ReleaseAll();
    mouseHeld = false;
}

void NitroButton::OnDisable() {
    ReleaseAll();
    mouseHeld = false;
    if (GameServices::Live()) Services().audio().NitroAmount = 0.0f;
}

bool NitroButton::Contains(const Vector2& screenPosition) const {
    const RectTransform* rt = rect.get();
    if (!rt) return false;
    // Every canvas here is a screen overlay, so the conversion needs no camera.
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, screenPosition, local)) return false;
    const Rect r = rt->rect();
    // The padding widens all four sides, and the far edges are exclusive: x from -50 with width
    // 100 and padding 18 accepts -68 up to, but not including, 68.
    return local.x >= r.x - touchPadding && local.x < r.x + r.width + touchPadding &&
           local.y >= r.y - touchPadding && local.y < r.y + r.height + touchPadding;
}

void NitroButton::Update() {
    const int n = Input::touchCount();
    for (int i = 0; i < n; ++i) {
        const Touch& t = Input::GetTouch(i);
        // Only a touch that begins here is taken; a finger that slides on from elsewhere is left
        // alone.
        if (t.phase == TouchPhase::Began && Contains(t.position)) Own(t.fingerId);
        else if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) Release(t.fingerId);
    }
    // With no touches left, this drops a finger whose end was not reported, which would otherwise
    // hold the button down.
    if (n == 0) ReleaseAll();
    if (n == 0 && Input::GetMouseButtonDown(0) && Contains(Input::mousePosition())) mouseHeld = true;
    if (!Input::GetMouseButton(0)) mouseHeld = false;
    UpdateVisual();
}

void NitroButton::UpdateVisual() {
    const float target = IsHeld() && Usable ? 1.0f : 0.0f;
    // At 10 per second a full press or release takes 0.1 s, and unscaled time lets the release
    // play out even when timeScale is 0.
    pressVisual = Mathf::MoveTowards(pressVisual, target, 10.0f * Time::unscaledDeltaTime());
    const float p = std::clamp(pressVisual, 0.0f, 1.0f);
    const float s = 1.0f + (pressedScale - 1.0f) * p;
    if (transform()->localScale() != Vector3(s)) transform()->SetLocalScale(Vector3(s));
    if (Image* g = glow.get()) {
        // The ring runs from 0.35 at rest to 1 when fully pressed, and dims to 0.1 while unusable.
        const float a = Usable ? 0.35f + 0.65f * p : 0.1f;
        if (g->color().a != a) g->SetColor(g->color().WithAlpha(a));
    }
    if (Transform* ic = icon.get()) {
        const Vector3 want(1.0f, 1.0f + pressVisual * 0.08f * std::sin(30.0f * Time::unscaledTime()), 1.0f);
        if (ic->localScale() != want) ic->SetLocalScale(want);
    }
}

}  // namespace rl
