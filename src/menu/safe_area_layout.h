#pragma once
// Keeps a full-screen rectangle inside the display's safe area (notches, rounded corners):
// fitted at creation, then again in the frame after the phone turns or the safe area
// changes. The anchoring itself is the platform's SafeAreaFitter, which this drives.
#include "platform/core/app.h"
#include "platform/core/mathf.h"
#include "platform/core/object.h"

namespace rl {

class RectTransform;
class SafeAreaFitter;

class SafeAreaLayout final : public Component {
public:
    Ref<RectTransform> rectTransform;  // its own rectangle
    Rect lastSafeArea{0, 0, -1, -1};
    Vector2Int lastScreenSize{-1, -1};

    // Anchors the rectangle to the safe area as fractions of the screen, offsets zero.
    // Does nothing while the screen has no size.
    void Apply();

protected:
    void Awake() override;
    void Update() override;

private:
    Ref<SafeAreaFitter> fitter;
};

}  // namespace rl
