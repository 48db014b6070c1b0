#pragma once
// Tuning of the road's items and traffic, read from the data asset "Traffic Tuning".
// Every value has a default, so a missing or broken asset still gives a playable road;
// the defaults are the shipped asset's values.
#include <string>

#include "platform/storage/asset_reader.h"

namespace rl {

class AICar;
class WorldGenerator;

struct TrafficTuning {
    struct Spawning {
        int obstacleSpawnCount = 26;
        int aiCarSpawnCount = 10;
        int maxObstacleSpawnCount = 70;
        int maxAICarSpawnCount = 40;
        float startSafeTime = 2.0f;
        int gateChance = 6;
        float aiCarSpawnSurfaceOffset = 0.05f;
        float obstaclePoolPieces = 2.2f;
        float aiCarPoolPieces = 4.5f;
        int itemSpawnFrames = 3;
        bool operator==(const Spawning&) const = default;
    } spawning;
    struct Traffic {
        float minSpeed = 9.0f;
        float maxSpeed = 17.0f;
        float brakingDeceleration = 60.0f;
        float pullAwayAcceleration = 6.0f;
        float stoppingGap = 1.2f;
        float trafficPause = 0.4f;
        float routeCheckInterval = 0.1f;
        float minimumLaneChangeDistance = 7.0f;
        float laneChangeSecondsAtCruise = 1.1f;
        float laneChangeCooldown = 0.85f;
        bool operator==(const Traffic&) const = default;
    } traffic;

    // Reads the asset; values it lacks or gets wrong keep their defaults (with a warning).
    // Traffic is kept slower than `roadSpeed`, the road's speed as the player drives it
    // (the selected car's multiplier included), so every car closes in on the player.
    static TrafficTuning Load(float roadSpeed, const std::string& resourcePath = "Traffic Tuning");
    static TrafficTuning Read(const AssetReader& asset, float roadSpeed);
    void ApplyTo(WorldGenerator& generator) const;
    void ApplyTo(AICar& car) const;

    bool operator==(const TrafficTuning&) const = default;
};

}  // namespace rl
