/*
 * Reads spawning and traffic numbers from an asset into one struct and copies them onto the
 * generator and the cars. Load opens the asset and passes it to Read, which takes the values
 * section by section and then reconciles the speeds with each other and with the road. The ApplyTo
 * overloads only assign, so they rely on Read having settled the speeds first.
 */
#include "world/traffic_tuning.h"

#include <algorithm>

#include "world/ai_car.h"
#include "world/world_generator.h"

namespace rl {

TrafficTuning TrafficTuning::Load(float roadSpeed, const std::string& resourcePath) {
    return Read(AssetReader::Load(resourcePath), roadSpeed);
}

TrafficTuning TrafficTuning::Read(const AssetReader& asset, float roadSpeed) {
    TrafficTuning t;
    AssetReader s = asset.Section("spawning");
    Spawning& sp = t.spawning;
    s.Int("obstacleSpawnCount", sp.obstacleSpawnCount, 0, 400);
    s.Int("aiCarSpawnCount", sp.aiCarSpawnCount, 0, 200);
    s.Int("maxObstacleSpawnCount", sp.maxObstacleSpawnCount, 0, 400);
    s.Int("maxAICarSpawnCount", sp.maxAICarSpawnCount, 0, 200);
    s.Float("startSafeTime", sp.startSafeTime, 0.0f, 30.0f);
    s.Int("gateChance", sp.gateChance, 0, 1000);
    s.Float("aiCarSpawnSurfaceOffset", sp.aiCarSpawnSurfaceOffset, 0.0f, 2.0f);
    s.Float("obstaclePoolPieces", sp.obstaclePoolPieces, 0.0f, 10.0f);
    s.Float("aiCarPoolPieces", sp.aiCarPoolPieces, 0.0f, 10.0f);
    s.Int("itemSpawnFrames", sp.itemSpawnFrames, 1, 3);

    AssetReader r = asset.Section("traffic");
    Traffic& tr = t.traffic;
    r.Float("minSpeed", tr.minSpeed, 0.0f, 100.0f);
    r.Float("maxSpeed", tr.maxSpeed, 0.0f, 100.0f);
    r.Float("brakingDeceleration", tr.brakingDeceleration, 1.0f, 500.0f);
    r.Float("pullAwayAcceleration", tr.pullAwayAcceleration, 0.1f, 200.0f);
    r.Float("stoppingGap", tr.stoppingGap, 0.0f, 10.0f);
    r.Float("trafficPause", tr.trafficPause, 0.0f, 10.0f);
    r.Float("routeCheckInterval", tr.routeCheckInterval, 0.02f, 5.0f);
    r.Float("minimumLaneChangeDistance", tr.minimumLaneChangeDistance, 1.0f, 100.0f);
    r.Float("laneChangeSecondsAtCruise", tr.laneChangeSecondsAtCruise, 0.1f, 10.0f);
    r.Float("laneChangeCooldown", tr.laneChangeCooldown, 0.0f, 10.0f);
    // The two speeds are read independently, so the asset can give them in the wrong order: 30 and
    // 20 become 20 and 20. Doing this before the road limit means the pair is already ordered
    // there.
    if (tr.minSpeed > tr.maxSpeed) {
        r.Warn("minSpeed", "is above traffic.maxSpeed; using maxSpeed for both");
        tr.minSpeed = tr.maxSpeed;
    }
    // A car faster than the road would pull away from the player and never be met.
    const float limit = roadSpeed * 0.9f;
    // For a road speed of 40 the limit is about 36: a maxSpeed of 50 drops to it. A road speed of
    // zero or less skips the cap.
    if (roadSpeed > 0.0f && tr.maxSpeed > limit) {
        // Warn before the assignment below, so the message shows the value that was rejected.
        r.Warn("maxSpeed", "= " + AssetReader::Number(tr.maxSpeed) + " is not below the road's speed; using " +
                               AssetReader::Number(limit));
        tr.maxSpeed = limit;
        // Lowering maxSpeed alone could leave it under minSpeed: with a limit of 36, a minSpeed of
        // 38 comes down too, while 20 stays.
        tr.minSpeed = std::min(tr.minSpeed, limit);
    }
    return t;
}

// Only stores the numbers and starts no spawning, so they count for whatever the generator reads
// after this call. A new spawning field needs its own line here as well as in Read, or its value
// stops at the struct.
void TrafficTuning::ApplyTo(WorldGenerator& g) const {
    g.obstacleSpawnCount = spawning.obstacleSpawnCount;
    g.aiCarSpawnCount = spawning.aiCarSpawnCount;
    g.maxObstacleSpawnCount = spawning.maxObstacleSpawnCount;
    g.maxAICarSpawnCount = spawning.maxAICarSpawnCount;
    g.startSafeTime = spawning.startSafeTime;
    g.gateChance = spawning.gateChance;
    g.aiCarSpawnSurfaceOffset = spawning.aiCarSpawnSurfaceOffset;
    g.obstaclePoolPieces = spawning.obstaclePoolPieces;
    g.aiCarPoolPieces = spawning.aiCarPoolPieces;
    g.itemSpawnFrames = spawning.itemSpawnFrames;
}

void TrafficTuning::ApplyTo(AICar& car) const {
    // The two Force fields receive speeds, unconverted and already ordered by Read.
    car.MinForwardForce = traffic.minSpeed;
    car.MaxForwardForce = traffic.maxSpeed;
    car.brakingDeceleration = traffic.brakingDeceleration;
    car.pullAwayAcceleration = traffic.pullAwayAcceleration;
    car.stoppingGap = traffic.stoppingGap;
    car.trafficPause = traffic.trafficPause;
    car.routeCheckInterval = traffic.routeCheckInterval;
    car.minimumLaneChangeDistance = traffic.minimumLaneChangeDistance;
    car.laneChangeSecondsAtCruise = traffic.laneChangeSecondsAtCruise;
    car.laneChangeCooldown = traffic.laneChangeCooldown;
}

}  // namespace rl
