#pragma once
// The physics layers of what the road carries. The player's near-miss sweeps look for the
// hazard layers; the road and the player's car stay on the default layer.
#include "platform/physics/layer_mask.h"
#include "platform/physics/physics.h"

namespace rl {

namespace RoadLayers {
inline constexpr int Obstacle = 8;
inline constexpr int Traffic = 9;
inline constexpr int Gate = 10;
// A gate's posts. A gate rewards and never kills: the posts stand solid for the traffic
// (which keeps clear of them) but the player's car, on the default layer, passes through.
// Stopped by a post, a car whose body may only rise or tip would roll onto its roof.
inline constexpr int GatePost = 11;

// Names the layers (idempotent).
inline void Register() {
    LayerMask::SetLayerName(Obstacle, "Obstacle");
    LayerMask::SetLayerName(Traffic, "Traffic");
    LayerMask::SetLayerName(Gate, "Gate");
    LayerMask::SetLayerName(GatePost, "Gate Post");
    Physics::IgnoreLayerCollision(0, GatePost);
}
// Layers of everything a near miss can be scored on.
inline constexpr int HazardMask() { return (1 << Obstacle) | (1 << Traffic); }
}  // namespace RoadLayers

}  // namespace rl
