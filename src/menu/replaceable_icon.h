#pragma once
// An icon whose art may not be drawn yet: while its image shows the placeholder sprite (or
// no sprite at all) a text label stands in for it; once real art is set the label hides.
#include <memory>

#include "platform/core/color.h"
#include "platform/core/object.h"

namespace rl {

class Image;
class RtlLabel;
struct Sprite;

class ReplaceableIcon final : public Component {
public:
    Ref<Image> targetImage;
    std::shared_ptr<Sprite> placeholderSprite;
    Ref<RtlLabel> fallbackLabel;

    bool WantsFrameCallbacks() const override { return false; }
    // Call again after the image's sprite has been changed.
    void Refresh();
    // Shows `art` whole and in `tint` (white keeps its own colours), and hides the stand-in;
    // no art puts the placeholder and its label back.
    void SetArt(std::shared_ptr<Sprite> art, const Color& tint = Color::white());

protected:
    void OnEnable() override;
};

}  // namespace rl
