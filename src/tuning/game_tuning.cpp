#include "tuning/game_tuning.h"

#include <algorithm>

namespace rl {

namespace {

// A value whose upper end follows from values read before it. A default beyond that end
// (a narrow tube with the stock wave height) is brought inside too, with a warning.
void BoundedFloat(const AssetReader& section, const char* field, float& value, float lo, float hi,
                  const char* why) {
    if (section.Float(field, value, lo, hi)) return;
    if (value > hi) {
        section.Warn(field, "= " + AssetReader::Number(value) + " (the default) is more than " + why + " " +
                                AssetReader::Number(hi) + "; using " + AssetReader::Number(hi));
        value = hi;
    }
}

}  // namespace

// Ranges keep the game playable at both ends. Out of range, a value is clamped to the
// nearest end; the car's mass, spring and wheel radius keep their defaults instead
// (OutOfRange::UseDefault), as a car built from a range's end would not be the car that
// was designed, and a value that far off says nothing about the one meant.
// A new field is one more line in its section.
GameTuning GameTuning::Read(const AssetReader& asset) {
    GameTuning t;
    const GameTuning defaults;

    AssetReader road = asset.Section("road");
    // Scale and rows bound the piece length (rows·scale·π, at least ~38 units), so even
    // the top speed on a slow frame moves far less than a piece: one recycle at a time.
    road.Float("scale", t.road.scale, 0.75f, 4.0f);
    road.Int("lanes", t.road.lanes, 8, 64);  // 8 and up keep the two restricted lanes apart
    road.Int("rows", t.road.rows, 16, 400);  // a piece stays below ~26 000 vertices
    road.Float("perlinScale", t.road.perlinScale, 0.0f, 0.5f);
    // Waves deeper than 40 % of the radius close the tube in front of the camera.
    BoundedFloat(road, "waveHeight", t.road.waveHeight, 0.0f, 0.4f * t.RoadRadius(), "0.4 of the tube radius,");
    road.Float("offset", t.road.offset, -10000.0f, 10000.0f);
    road.Float("randomness", t.road.randomness, -100.0f, 100.0f);
    // A stopped road is not a run; above 120 units/s traffic and gates pass in a blink.
    road.Float("speed", t.road.speed, 1.0f, 120.0f);
    // Blending more rows than a piece has would never record the piece's last ring.
    road.Int("startTransitionLength", t.road.startTransitionLength, 0, t.road.rows);
    road.Float("turnRate", t.road.turnRate, 10.0f, 200.0f);
    road.Color("color", t.road.color);

    AssetReader car = asset.Section("car");
    car.Int("rotationAngle", t.car.rotationAngle, 5, 60);
    car.Int("rotateSpeed", t.car.rotateSpeed, 10, 1000);
    car.Float("mass", t.car.mass, 200.0f, 20000.0f, OutOfRange::UseDefault);
    car.Float("wheelRadius", t.car.wheelRadius, 0.1f, 1.5f, OutOfRange::UseDefault);
    car.Float("wheelCenterY", t.car.wheelCenterY, -1.0f, 2.0f);
    car.Float("suspensionDistance", t.car.suspensionDistance, 0.02f, 1.5f);
    car.Float("spring", t.car.spring, 1000.0f, 200000.0f, OutOfRange::UseDefault);
    car.Float("damper", t.car.damper, 0.0f, 50000.0f);
    car.Float("targetPosition", t.car.targetPosition, 0.0f, 1.0f);
    car.Float("constantBackForce", t.car.constantBackForce, 0.0f, 30000.0f);
    car.Float("grassEffectOffset", t.car.grassEffectOffset, 0.0f, 2.0f);
    car.Float("minRotationDifference", t.car.minRotationDifference, 0.0f, 10.0f);
    car.Float("z", t.car.z, 0.0f, 20.0f);
    car.Color("color", t.car.color);

    AssetReader camera = asset.Section("camera");
    camera.Float("fieldOfView", t.camera.fieldOfView, 10.0f, 120.0f);
    // The camera stays below the tube's axis, looking along the road rather than across it.
    BoundedFloat(camera, "height", t.camera.height, 0.5f, t.RoadRadius(), "the tube radius,");
    camera.Float("distance", t.camera.distance, 1.0f, 40.0f);
    camera.Float("lookAhead", t.camera.lookAhead, 1.0f, 100.0f);
    camera.Float("targetHeight", t.camera.targetHeight, 0.0f, t.camera.height);

    AssetReader world = asset.Section("world");
    world.Float("fogStart", t.world.fogStart, 0.0f, 1000.0f);
    world.Float("fogEnd", t.world.fogEnd, 1.0f, 2000.0f);
    world.Color("fogColor", t.world.fogColor);
    world.Color("ambient", t.world.ambient);
    world.Color("sunColor", t.world.sunColor);
    world.Float("sunIntensity", t.world.sunIntensity, 0.0f, 8.0f);
    world.Float("stepDistance", t.world.stepDistance, 10.0f, 100000.0f);
    world.Color("darkestTone", t.world.darkestTone);

    // An inverted fog range: either end may be the wrong one, so both go back to the defaults.
    if (t.world.fogStart >= t.world.fogEnd) {
        world.Warn("fogStart", "= " + AssetReader::Number(t.world.fogStart) + " is not below world.fogEnd = " +
                                   AssetReader::Number(t.world.fogEnd) + "; using the defaults " +
                                   AssetReader::Number(defaults.world.fogStart) + " and " +
                                   AssetReader::Number(defaults.world.fogEnd));
        t.world.fogStart = defaults.world.fogStart;
        t.world.fogEnd = defaults.world.fogEnd;
    }
    return t;
}

GameTuning GameTuning::Load(const char* resourcePath) { return Read(AssetReader::Load(resourcePath)); }

}  // namespace rl
