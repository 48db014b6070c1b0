#pragma once
// Tuning of the game scene, read from the data asset "Game Tuning". Every value has a
// default and a range that keeps the game playable, so a missing, broken or extreme
// asset still gives a drivable road; each value it had to refuse or clamp is reported.
// The defaults are the shipped asset's values: a value the asset lacks leaves the game
// as it ships, not another one.
#include "platform/core/color.h"
#include "platform/storage/asset_reader.h"
#include "world/world_generator.h"

namespace rl {

struct GameTuning {
    struct Road {
        float scale = 1.0f;
        int lanes = 24;
        int rows = 48;
        float perlinScale = 0.035f;
        float waveHeight = 1.0f;
        float offset = 0.0f;
        float randomness = 7.3f;
        float speed = WorldGenerator::kDefaultSpeed;  // before the selected car's multiplier
        int startTransitionLength = 6;
        float turnRate = 55.0f;
        Color color{0.46f, 0.46f, 0.5f, 1.0f};
        bool operator==(const Road&) const = default;
    } road;
    struct CarTuning {
        int rotationAngle = 25;
        int rotateSpeed = 160;
        float mass = 1200.0f;
        float wheelRadius = 0.36f;
        float wheelCenterY = 0.3f;
        float suspensionDistance = 0.5f;
        float spring = 36000.0f;
        float damper = 6000.0f;
        float targetPosition = 0.5f;
        float constantBackForce = 6000.0f;
        float grassEffectOffset = 0.36f;
        float minRotationDifference = 0.4f;
        float z = 6.0f;
        Color color{0.85f, 0.18f, 0.12f, 1.0f};
        bool operator==(const CarTuning&) const = default;
    } car;
    struct CameraTuning {
        float fieldOfView = 60.0f;
        float height = 4.0f;
        float distance = 9.0f;
        float lookAhead = 16.0f;     // where the camera looks before the first frame
        float targetHeight = 2.0f;   // the point it follows, above the car; at most its height
        bool operator==(const CameraTuning&) const = default;
    } camera;
    struct World {
        float fogStart = 30.0f;
        float fogEnd = 190.0f;
        Color fogColor{0.52f, 0.6f, 0.74f, 1.0f};
        Color ambient{0.46f, 0.48f, 0.56f, 1.0f};
        Color sunColor{1.0f, 0.95f, 0.86f, 1.0f};
        float sunIntensity = 1.2f;
        float stepDistance = 500.0f;
        Color darkestTone{0.1f, 0.1f, 0.12f, 1.0f};  // the road's tone after ten steps
        bool operator==(const World&) const = default;
    } world;

    // Reads the asset; values it lacks keep their defaults, values it gets wrong are
    // clamped or keep their defaults, with a warning (see game_tuning.cpp for each range).
    static GameTuning Load(const char* resourcePath = "Game Tuning");
    static GameTuning Read(const AssetReader& asset);

    // The tube's radius, which bounds the wave height and the camera height.
    float RoadRadius() const { return road.scale * static_cast<float>(road.lanes) / 2.0f; }

    bool operator==(const GameTuning&) const = default;
};

}  // namespace rl
