/*
 * Switches an icon between real art and a placeholder, showing the text label only while there is
 * no real art.
 */
#include "menu/replaceable_icon.h"

#include "platform/ui/image.h"
#include "platform/ui/rtl_label.h"

namespace rl {

void ReplaceableIcon::OnEnable() { Refresh(); }

void ReplaceableIcon::Refresh() {
    RtlLabel* label = fallbackLabel.get();
    if (!label) return;
    const Image* image = targetImage.get();
    // Sprites are compared by pointer, so a separate copy of the placeholder would count as real
    // art.
    const bool placeholder = !image || !image->sprite() || image->sprite() == placeholderSprite;
    label->SetEnabled(placeholder);
}

void ReplaceableIcon::SetArt(std::shared_ptr<Sprite> art, const Color& tint) {
    if (Image* image = targetImage.get()) {
        if (art) {
            image->SetSprite(std::move(art));
            image->SetType(Image::Type::Simple);
            image->SetPreserveAspect(true);
            image->SetColor(tint);
        } else {
            image->SetSprite(placeholderSprite);
        }
    }
    // Runs last because it judges by the sprite the image now holds.
    Refresh();
}

}  // namespace rl
