#pragma once
// On a landscape screen the garage's card stands on the right: while the garage is open the
// showroom camera slides sideways (eased, on unscaled time) so that the front car stands in
// the free part of the screen, and slides back when the garage closes or the screen turns.
#include "platform/core/mathf.h"
#include "platform/core/object.h"

namespace rl {

class Camera;
class Transform;
class GarageController;

class ShowroomFraming final : public Component {
public:
    Ref<Camera> showroomCamera;
    Ref<Transform> showroom;  // where the front car stands
    Ref<GarageController> garage;
    // The card's width on the right of the screen, in units of a canvas scaled from
    // referenceResolution with width and height weighed equally (as the menu's canvas is).
    float cardWidth = 1040.0f;
    Vector2 referenceResolution{1080.0f, 1920.0f};
    float duration = 0.35f;

    // How far the camera moves right for the current screen, in world units.
    float LandscapeShift() const;

    // 0 at home, 1 at the full shift.
    float blend() const { return blend_; }

protected:
    void Start() override;
    void LateUpdate() override;

private:
    Vector3 home_{0.0f, 0.0f, 0.0f};
    float blend_ = 0.0f;
    bool started_ = false;
};

}  // namespace rl
