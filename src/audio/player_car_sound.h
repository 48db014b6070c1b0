#pragma once
// Marks the player's car for the sound layer: the audio manager gives a scene that has one its
// gameplay sound, which follows the car's object (heard while it is active) and position. The
// car implements it, so the sound needs nothing from the floors above.
namespace rl {

struct CarDefinition;

class PlayerCarSound {
public:
    virtual ~PlayerCarSound() = default;
    // The garage's selection the car drives with, read as it stands: the engine's pitch and
    // the wind follow it.
    virtual const CarDefinition* SelectedDefinition() const = 0;
    virtual float SelectedSpeedMultiplier() const = 0;
};

}  // namespace rl
