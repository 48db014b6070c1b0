#pragma once
// An icon whose art may not be drawn yet: while its image shows the placeholder sprite (or
// no sprite at all) a text label stands in for it; once real art is set the label hides.
#include <memory>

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

protected:
    void OnEnable() override;
};

}  // namespace rl
