/*
 * Each pass takes the tube's centre on screen from SpeedLines::TubeCentre, adds an offset chosen
 * by the shape of `area`, and moves the three labels there. Start snaps them into place, and
 * LateUpdate then eases them along.
 */
#include "run/pop_up_placement.h"

#include <cmath>

#include "car/speed_lines.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rtl_label.h"

namespace rl {

// A square area counts as tall, and so does a missing one.
bool PopUpPlacement::Wide() const {
    const RectTransform* a = area.get();
    if (!a) return false;
    const Rect r = a->rect();
    return r.width > r.height;
}

Vector2 PopUpPlacement::PraiseTarget() const {
    return SpeedLines::TubeCentre(viewCamera.get(), area.get()) + (Wide() ? praiseBeside : praiseAbove);
}

Vector2 PopUpPlacement::PointsTarget() const {
    return SpeedLines::TubeCentre(viewCamera.get(), area.get()) + (Wide() ? pointsBesideWide : pointsBeside);
}

void PopUpPlacement::Place(bool snap) {
    if (!area) return;
    // The exponential makes the easing independent of frame rate: at rate 12 and 1/60 s, k = 1 -
    // e^-0.2, about 0.18 of the remaining way. With a zero delta k is 0 and nothing moves.
    const float k = snap ? 1.0f : 1.0f - std::exp(-followRate * Time::deltaTime());
    const auto move = [k](RectTransform* rt, Vector2 to) {
        if (!rt) return;
        // Anchored at the area's middle, so the offset from the middle is the anchored position.
        rt->SetAnchors(Vector2(0.5f), Vector2(0.5f));
        const Vector2 at = rt->anchoredPosition();
        rt->SetAnchoredPosition(at + (to - at) * k);
    };
    if (RectTransform* rt = praise.get())
        if (auto* label = rt->gameObject()->GetComponent<RtlLabel>()) {
            const float size = Wide() ? praiseFontBeside : praiseFontAbove;
            if (label->fontSize != size) label->fontSize = size;
        }
    const Vector2 p = PraiseTarget(), q = PointsTarget();
    move(praise.get(), p);
    move(points.get(), q);
    move(bigPoints.get(), q);
}

}  // namespace rl
