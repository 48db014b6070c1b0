#pragma once
// The abilities' HUD (hold buttons, gas bar, shield and revive chips, pop-up) and the car's
// ability effects with their materials, for the game scene.

namespace rl {

class AbilityHud;
class Car;

// Builds the ability HUD canvas and gives the car its effects; the car's ability controller
// finds both before the first frame. flyCenterHeight is the world height of the tube's axis.
AbilityHud* BuildAbilityHud(Car* car, float flyCenterHeight);

}  // namespace rl
