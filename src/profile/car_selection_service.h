#pragma once
// Which car the player drives. Ownership, health and repair come with the garage;
// until then the selection is the default car with neutral multipliers.
#include "profile/car_definition.h"

namespace rl {

class CarSelectionService {
public:
    // Falls back to the default car when the selected one is unknown. True if it changed.
    static bool EnsureUsableSelection();
    static const CarDefinition* SelectedCar();
    static float SelectedSpeedMultiplier();
    static float SelectedSteeringMultiplier();
    // The default car is never damaged, and it is the only car so far.
    static void ApplyCrashDamageToSelectedCar() {}
};

}  // namespace rl
