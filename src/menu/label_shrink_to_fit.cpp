#include "menu/label_shrink_to_fit.h"

#include <algorithm>

#include "platform/ui/rect_transform.h"

namespace rl {

void LabelShrinkToFit::Awake() {
    if (!label) label = GetComponent<RtlLabel>();
    if (RtlLabel* l = label.get(); l && maxFontSize <= 0.0f) maxFontSize = l->fontSize;
}

void LabelShrinkToFit::LateUpdate() {
    RtlLabel* l = label.get();
    if (!l || (fittedOnce_ && l->text() == fitted_)) return;
    Fit();
}

void LabelShrinkToFit::Fit() {
    RtlLabel* l = label.get();
    if (!l) return;
    fitted_ = l->text();
    fittedOnce_ = true;
    const Rect box = l->rectTransform()->rect();
    if (box.width <= 0.0f || box.height <= 0.0f) return;
    // Measured on one line: the font shrinks until the text fits the width; a text still too
    // long at the smallest size wraps (when the label wraps at all).
    const bool wrap = l->wrap;
    l->wrap = false;
    float size = maxFontSize;
    for (;;) {
        l->fontSize = size;
        if (l->preferredSize().x <= box.width + 0.5f || size <= minFontSize) break;
        size = std::max(minFontSize, size - 2.0f);
    }
    l->wrap = wrap;
    l->SetVerticesDirty();
}

}  // namespace rl
