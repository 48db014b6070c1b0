/*
 * Turns the safe area into anchor fractions of the screen and clears position and size, so the
 * rectangle matches the anchors exactly.
 */
#include "platform/ui/safe_area_fitter.h"

#include "platform/ui/rect_transform.h"

namespace rl {

void SafeAreaFitter::Refresh(bool force) {
    const Rect safe = Screen::safeArea();
    const int w = Screen::width(), h = Screen::height();
    const bool same = safe.x == lastSafeArea_.x && safe.y == lastSafeArea_.y && safe.width == lastSafeArea_.width &&
                      safe.height == lastSafeArea_.height && w == lastWidth_ && h == lastHeight_;
    // The stored size starts at -1, so the first call normally passes this check.
    if (same && !force) return;
    lastSafeArea_ = safe;
    lastWidth_ = w;
    lastHeight_ = h;
    if (w <= 0 || h <= 0) return;
    RectTransform* rt = EnsureRectTransform(gameObject());
    // With a 2000-pixel-wide screen and a safe area from 100 to 1900, the anchors run from 0.05 to
    // 0.95.
    const Vector2 mn(Mathf::Clamp01(safe.x / float(w)), Mathf::Clamp01(safe.y / float(h)));
    const Vector2 mx(Mathf::Clamp01((safe.x + safe.width) / float(w)), Mathf::Clamp01((safe.y + safe.height) / float(h)));
    rt->SetAnchors(mn, mx);
    rt->SetAnchoredPosition({0.0f, 0.0f});
    rt->SetSizeDelta({0.0f, 0.0f});
}

}  // namespace rl
