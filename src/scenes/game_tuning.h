#pragma once
// Tuning of the game scene, read from the data asset "Game Tuning". Every value has a
// default and a range that keeps the game playable, so a missing, broken or extreme
// asset still gives a drivable road; each value it had to refuse or clamp is reported.
#include "platform/core/color.h"
#include "platform/storage/asset_reader.h"

namespace rl {

struct GameTuning {
    struct Road {
        float scale = 1.0f;
        int lanes = 12;
        int rows = 48;
        float perlinScale = 0.09f;
        float waveHeight = 1.3f;
        float offset = 0.0f;
        float randomness = 7.3f;
        float speed = 26.0f;
        int startTransitionLength = 6;
        float turnRate = 55.0f;
        Color color{0.62f, 0.6f, 0.58f, 1.0f};
    } road;
    struct CarTuning {
        int rotationAngle = 25;
        int rotateSpeed = 160;
        float mass = 1200.0f;
        float wheelRadius = 0.36f;
        float wheelCenterY = 0.3f;
        float suspensionDistance = 0.25f;
        float spring = 36000.0f;
        float damper = 4500.0f;
        float targetPosition = 0.5f;
        float constantBackForce = 6000.0f;
        float grassEffectOffset = 0.36f;
        float minRotationDifference = 0.4f;
        float z = 6.0f;
        Color color{0.85f, 0.18f, 0.12f, 1.0f};
    } car;
    struct CameraTuning {
        float fieldOfView = 62.0f;
        float height = 3.2f;
        float distance = 7.5f;
        float lookAhead = 8.0f;      // where the camera looks before the first frame
        float targetHeight = 2.0f;   // the point it follows, above the car; at most its height
    } camera;
    struct World {
        float fogStart = 35.0f;
        float fogEnd = 210.0f;
        Color fogColor{0.58f, 0.68f, 0.8f, 1.0f};
        Color ambient{0.42f, 0.44f, 0.5f, 1.0f};
        Color sunColor{1.0f, 0.95f, 0.86f, 1.0f};
        float sunIntensity = 1.1f;
        float stepDistance = 600.0f;
        Color darkestTone{0.1f, 0.1f, 0.12f, 1.0f};  // the road's tone after ten steps
    } world;

    // Reads the asset; values it lacks keep their defaults, values it gets wrong are
    // clamped or keep their defaults, with a warning (see game_tuning.cpp for each range).
    static GameTuning Load(const char* resourcePath = "Game Tuning");
    static GameTuning Read(const AssetReader& asset);

    // The tube's radius, which bounds the wave height and the camera height.
    float RoadRadius() const { return road.scale * static_cast<float>(road.lanes) / 2.0f; }
};

}  // namespace rl
