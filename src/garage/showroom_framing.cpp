/*
 * Slides a camera sideways while the garage is open on a landscape screen and back otherwise.
 * Start records the home position, and LateUpdate moves a blend between 0 and 1 and places the
 * camera from home each frame, so the shift never adds up.
 */
#include "garage/showroom_framing.h"

#include <algorithm>
#include <cmath>

#include "garage/garage_controller.h"
#include "platform/core/app.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"

namespace rl {

void ShowroomFraming::Start() {
    if (Camera* c = showroomCamera.get()) home_ = c->transform()->position();
    started_ = true;
}

// A card covering a fraction f of the width leaves a free area whose centre lies f half-widths
// left of the screen's centre. At 1920x1080 the scale is sqrt(1.778 * 0.5625) = 1, the canvas is
// 1920 wide, and 1040 / 1920 gives about 0.54 of the half-width seen at the showroom's depth.
float ShowroomFraming::LandscapeShift() const {
    const Camera* cam = showroomCamera.get();
    const Transform* target = showroom.get();
    const float w = float(Screen::width()), h = float(Screen::height());
    if (!cam || !target || w <= 0.0f || h <= 0.0f || referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f)
        return 0.0f;
    const float scale = std::sqrt((w / referenceResolution.x) * (h / referenceResolution.y));
    const float canvasWidth = w / scale;
    const float depth = glm::dot(target->position() - home_, cam->transform()->forward());
    const float halfWidth = depth * std::tan(cam->fieldOfView * 0.5f * Mathf::Deg2Rad) * (w / h);
    // The car moves from the screen's centre to the centre of what the card leaves free.
    return std::clamp(cardWidth / canvasWidth, 0.0f, 1.0f) * halfWidth;
}

void ShowroomFraming::LateUpdate() {
    Camera* cam = showroomCamera.get();
    if (!cam || !started_) return;
    const GarageController* g = garage.get();
    const bool landscape = Screen::width() > Screen::height() && Screen::height() > 0;
    const float target = landscape && g && g->IsOpen() ? 1.0f : 0.0f;
    // A duration of zero or less completes the slide in one frame instead of dividing by zero.
    const float step = duration > 0.0f ? Time::unscaledDeltaTime() / duration : 1.0f;
    blend_ = blend_ < target ? std::min(target, blend_ + step) : std::max(target, blend_ - step);
    const float eased = blend_ * blend_ * (3.0f - 2.0f * blend_);
    const float shift = eased > 0.0f ? LandscapeShift() : 0.0f;
    cam->transform()->SetPosition(home_ + cam->transform()->right() * (shift * eased));
}

}  // namespace rl
