#pragma once
// The run HUD's progress bar: a car icon moves along a track with the run's distance towards
// a marker at the best distance ever driven. The bar rescales so that the icon never runs
// off its end, and the marker and icon pulse once when the best is passed.
#include <climits>

#include "platform/core/object.h"

namespace rl {

class Image;
class RectTransform;

class DistanceProgressBar final : public Component {
public:
    Ref<RectTransform> track;
    Ref<Image> fill;  // optional
    Ref<RectTransform> carIcon;
    Ref<RectTransform> bestMarker;  // optional
    float bestMarkerPosition = 0.8f;
    float maxCarPosition = 0.95f;
    float firstRunDistance = 500.0f;
    float refreshInterval = 0.05f;
    float bestDistance = 0.0f;
    float nextRefreshTime = 0.0f;
    int lastCarPixel = INT_MIN;
    int lastMarkerPixel = INT_MIN;
    bool passedBest = false;

    void Refresh(float distance);
    void SetFill(float amount);

    void Start() override;
    void Update() override;
    void OnDestroy() override;
};

}  // namespace rl
