#pragma once
// Marks the player's car for the sound layer: the audio manager gives a scene that has one its
// gameplay sound, which follows the car's object (heard while it is active) and position. The
// car implements it, so the sound needs nothing from the floors above.
namespace rl {

class PlayerCarSound {
public:
    virtual ~PlayerCarSound() = default;
};

}  // namespace rl
