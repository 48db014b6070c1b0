/*
 * Keeps two placements per rectangle and swaps them when the screen's shape changes. Update
 * compares the live orientation with the stored flag, and only a difference reaches Apply, which
 * moves the rectangles first and then calls the handlers, so handlers see the new placements.
 */
#include "platform/ui/orientation_layout.h"

#include "platform/core/app.h"
#include "platform/ui/rect_transform.h"

namespace rl {

OrientationLayout::Placement OrientationLayout::Placement::Of(const RectTransform& rect) {
    return {rect.anchorMin(), rect.anchorMax(), rect.pivot(), rect.anchoredPosition(), rect.sizeDelta()};
}

void OrientationLayout::Placement::ApplyTo(RectTransform& rect) const {
    rect.SetAnchors(anchorMin, anchorMax);
    rect.SetPivot(pivot);
    rect.SetAnchoredPosition(anchoredPosition);
    rect.SetSizeDelta(sizeDelta);
}

bool OrientationLayout::IsLandscape() { return Screen::width() > Screen::height() && Screen::height() > 0; }

void OrientationLayout::Awake() {
    landscape_ = IsLandscape();
    if (landscape_) Apply();  // rectangles added while this object was inactive
}

void OrientationLayout::Add(RectTransform* rect, const Placement& landscape) {
    if (!rect) return;
    // The upright placement must be captured before the landscape one is applied below, or it
    // would be lost.
    entries_.push_back({rect, Placement::Of(*rect), landscape});
    if (landscape_) landscape.ApplyTo(*rect);
}

void OrientationLayout::OnOrientation(std::function<void(bool)> handler) {
    if (!handler) return;
    // Runs at once with the stored flag, so a handler needs no separate initial setup.
    handler(landscape_);
    handlers_.push_back(std::move(handler));
}

void OrientationLayout::Apply() {
    // Rectangles whose reference has gone null are skipped; their entries stay.
    for (Entry& e : entries_)
        if (RectTransform* r = e.rect.get()) (landscape_ ? e.landscape : e.portrait).ApplyTo(*r);
    for (auto& h : handlers_) h(landscape_);
}

void OrientationLayout::Update() {
    const bool now = IsLandscape();
    if (now == landscape_) return;
    landscape_ = now;
    Apply();
}

}  // namespace rl
