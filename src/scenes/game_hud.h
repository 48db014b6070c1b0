#pragma once
// The end of a run in the Game scene: the car's crash trigger and wreck wiring, the revive
// offer (backdrop and card), the game-over panel with the run summary, and the leaving
// transition before a restart, laid out for a phone in portrait.

namespace rl {

class Car;
class GameManager;

void BuildRunEndHud(GameManager* gm, Car* car);

}  // namespace rl
