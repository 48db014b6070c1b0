/*
 * Refits the rectangle through its fitter whenever the safe area or screen size differs from the
 * values stored by the last completed Apply.
 */
#include "menu/safe_area_layout.h"

#include "platform/ui/rect_transform.h"
#include "platform/ui/safe_area_fitter.h"

namespace rl {

namespace {
bool SameRect(const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
}  // namespace

void SafeAreaLayout::Awake() {
    rectTransform = EnsureRectTransform(gameObject());
    SafeAreaFitter* f = GetComponent<SafeAreaFitter>();
    // A fitter already on the object is reused, so there is no second one.
    fitter = f ? f : gameObject()->AddComponent<SafeAreaFitter>();
    Apply();
}

void SafeAreaLayout::Apply() {
    const int w = Screen::width(), h = Screen::height();
    // Leaves the stored size untouched, so Update tries again each frame until the screen has a
    // size.
    if (w <= 0 || h <= 0) return;
    SafeAreaFitter* f = fitter.get();
    if (!f) return;
    f->Refresh(true);
    lastSafeArea = Screen::safeArea();
    lastScreenSize = Vector2Int(w, h);
}

void SafeAreaLayout::Update() {
    if (!SameRect(Screen::safeArea(), lastSafeArea) || Screen::width() != lastScreenSize.x ||
        Screen::height() != lastScreenSize.y)
        Apply();
}

}  // namespace rl
