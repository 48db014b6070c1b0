/*
 * Shows a chip for each ability the car has and lays the visible ones out. Show sets which chips
 * are active and then calls Arrange, which reads those active flags back, so Arrange also works
 * alone after a chip or the row's size changes. Up to maxChipsPerLine the layout group places the
 * chips; beyond that the group is switched off and they are placed by hand.
 */
#include "garage/garage_abilities_row.h"

#include <algorithm>
#include <cmath>

#include "platform/core/transform.h"
#include "platform/ui/layout_element.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/rect_transform.h"
#include "profile/car_definition.h"

namespace rl {

void GarageAbilitiesRow::SetIconSize(GameObject* chip, float size) {
    for (Transform* child : chip->transform()->children()) {
        if (child->gameObject()->name != "Icon") continue;
        if (auto* le = child->gameObject()->GetComponent<LayoutElement>()) {
            // The minimum is set along with the preferred size, so a tight layout cannot squeeze
            // the icon.
            le->preferredWidth = le->preferredHeight = size;
            le->minWidth = le->minHeight = size;
        }
        if (auto* rt = child->gameObject()->GetComponent<RectTransform>()) rt->SetSizeDelta(Vector2(size, size));
    }
}

void GarageAbilitiesRow::Show(const CarDefinition* car) {
    // A null car has no abilities, so all chips are hidden and the row with them.
    const bool has[4] = {car && car->HasNitro(), car && car->HasShield(), car && car->HasRevive(), car && car->HasFly()};
    GameObject* chips[4] = {nitroChip.get(), shieldChip.get(), reviveChip.get(), flyChip.get()};
    bool any = false;
    for (int i = 0; i < 4; ++i) {
        if (chips[i] && chips[i]->activeSelf() != has[i]) chips[i]->SetActive(has[i]);
        any |= has[i] && chips[i];
    }
    if (gameObject()->activeSelf() != any) gameObject()->SetActive(any);
    Arrange();
}

void GarageAbilitiesRow::Arrange() {
    GameObject* chips[4] = {nitroChip.get(), shieldChip.get(), reviveChip.get(), flyChip.get()};
    shownCount_ = 0;
    for (GameObject* c : chips)
        if (c && c->activeSelf()) shown_[static_cast<size_t>(shownCount_++)] = c;
    auto* group = gameObject()->GetComponent<HorizontalLayoutGroup>();
    if (shownCount_ <= maxChipsPerLine) {
        // Switched on again here because an earlier two-line layout may have left it off.
        if (group) group->SetEnabled(true);
        for (int i = 0; i < shownCount_; ++i) SetIconSize(shown_[static_cast<size_t>(i)], 48.0f);
        return;
    }
    // An active group would move the chips back into one line. Its spacing is still read below.
    if (group) group->SetEnabled(false);
    RectTransform* row = gameObject()->GetComponent<RectTransform>();
    if (!row) return;
    // Rounds up, so the upper line takes the odd chip: three chips give two above and one below.
    const int columns = (shownCount_ + 1) / 2;
    const float spacing = group ? group->spacing : 12.0f;
    const Rect r = row->rect();
    const float width = (r.width - spacing * float(columns - 1)) / float(columns);
    const float height = std::min(wrappedLineHeight, r.height);
    for (int j = 0; j < shownCount_; ++j) {
        GameObject* chip = shown_[static_cast<size_t>(j)];
        RectTransform* rt = EnsureRectTransform(chip);
        rt->SetAnchors(Vector2(1.0f, 0.0f), Vector2(1.0f, 0.0f));
        rt->SetPivot(Vector2(1.0f, 0.0f));
        rt->SetSizeDelta(Vector2(width, height));
        // Chips are anchored at the row's bottom right, so x runs negative. In a row 300 wide with
        // spacing 12, two columns are 144 wide and the second starts at -156. The upper line sits
        // at 40 + 4 = 44 with the default sizes.
        const float x = -float(j % columns) * (width + spacing);
        const float y = j < columns ? height + lineSpacing : 0.0f;
        rt->SetAnchoredPosition(Vector2(x, y));
        SetIconSize(chip, wrappedIconSize);
    }
}

}  // namespace rl
