/*
 * Spins and bobs an object each frame, both without end.
 */
#include "garage/menu_car_presentation.h"

#include <cmath>

#include "platform/core/time.h"
#include "platform/core/transform.h"

namespace rl {

void MenuCarPresentation::Awake() { initialLocalPosition = transform()->localPosition(); }

void MenuCarPresentation::Update() {
    Transform* t = transform();
    // The offset is added to the position stored in Awake, not to the current one, so the bob
    // never drifts away from its start.
    t->SetLocalPosition(initialLocalPosition +
                        Vector3(0.0f, 1.0f, 0.0f) * (bobHeight * std::sin(Time::unscaledTime() * bobSpeed)));
    t->SetLocalRotation(t->localRotation() * Euler(0.0f, turnSpeed, 0.0f));
}

}  // namespace rl
