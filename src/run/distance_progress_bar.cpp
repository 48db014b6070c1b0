/*
 * Turns the run's distance into pixel positions on the track for the car icon and the marker of
 * the best distance, and into a share for the fill. Start reads that best once, so it holds for
 * the whole run; Update then passes the profile's current distance to Refresh at most once per
 * refreshInterval. Refresh moves the icon or the marker only when its rounded pixel changes.
 */
#include "run/distance_progress_bar.h"

#include <algorithm>

#include "platform/core/mathf.h"
#include "platform/core/time.h"
#include "platform/tween/tween.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "profile/player_profile.h"
#include "services/game_services.h"

namespace rl {

void DistanceProgressBar::Start() {
    bestDistance = std::max(0.0f, Services().profile().Data().bestDistance);
    if (RectTransform* m = bestMarker.get()) m->gameObject()->SetActive(bestDistance > 0.0f);
    Refresh(0.0f);
}

void DistanceProgressBar::Update() {
    if (!Services().profile().IsRunActive()) return;
    if (refreshInterval > 0.0f) {
        if (Time::unscaledTime() < nextRefreshTime) return;
        nextRefreshTime = Time::unscaledTime() + refreshInterval;
    }
    Refresh(Services().profile().CurrentRun().distance);
}

void DistanceProgressBar::Refresh(float distance) {
    // The length puts the best at bestMarkerPosition: a best of 800 m at 0.8 gives a bar of 1000
    // m. With a maxCarPosition of 0.95 the icon moves along it up to 950 m; past that the scale
    // grows with the distance, so at 1900 m it is 2000 m, the icon rests at 0.95 and the marker
    // has slid back to 0.4.
    const float length = bestDistance > 0.0f && bestMarkerPosition > 0.0f ? bestDistance / bestMarkerPosition
                                                                           : firstRunDistance;
    float scale = std::max(length, maxCarPosition > 0.0f ? distance / maxCarPosition : distance);
    if (!(scale > 0.0f)) scale = 1.0f;  // a zero-length bar: nothing to divide by
    const RectTransform* t = track.get();
    const float width = t ? t->rect().width : 0.0f;

    const int carPixel = Mathf::RoundToInt(distance / scale * width);
    if (carPixel != lastCarPixel) {
        lastCarPixel = carPixel;
        if (RectTransform* icon = carIcon.get())
            icon->SetAnchoredPosition(Vector2(static_cast<float>(carPixel), icon->anchoredPosition().y));
        if (fill) SetFill(distance / scale);
    }

    RectTransform* marker = bestMarker.get();
    if (bestDistance <= 0.0f || !marker) return;
    const int markerPixel = Mathf::RoundToInt(width * bestDistance / scale);
    if (markerPixel != lastMarkerPixel) {
        lastMarkerPixel = markerPixel;
        marker->SetAnchoredPosition(Vector2(static_cast<float>(markerPixel), marker->anchoredPosition().y));
    }
    if (!passedBest && distance > bestDistance) {
        passedBest = true;
        Tweens::PunchScale(marker->transform(), Vector3(0.6f), 0.4f, 6, 1.0f);
        if (RectTransform* icon = carIcon.get()) Tweens::PunchScale(icon->transform(), Vector3(0.3f), 0.4f, 6, 1.0f);
    }
}

void DistanceProgressBar::SetFill(float amount) {
    amount = std::clamp(amount, 0.0f, 1.0f);
    Image* f = fill.get();
    if (!f) return;
    if (f->type() == Image::Type::Filled) {
        f->SetFillAmount(amount);
        return;
    }
    // An image that is not of the Filled type is stretched by its anchors instead, from the left
    // edge to the given share of the parent's width.
    RectTransform* rt = f->rectTransform();
    rt->SetAnchorMin(Vector2(0.0f, rt->anchorMin().y));
    rt->SetAnchorMax(Vector2(amount, rt->anchorMax().y));
    f->gameObject()->SetActive(amount > 0.001f);
}

void DistanceProgressBar::OnDestroy() {
    if (RectTransform* m = bestMarker.get()) Tweens::Kill(m->transform());
    if (RectTransform* i = carIcon.get()) Tweens::Kill(i->transform());
}

}  // namespace rl
