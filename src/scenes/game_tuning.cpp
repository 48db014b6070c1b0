/*
 * Builds the game scene's settings from a JSON asset in two passes: known keys first overwrite the
 * defaults, then a few values are pulled into range. The struct starts out complete and the
 * readers leave their target alone when they refuse a value, so a partly broken asset changes just
 * the entries it gets right. Section hands out references into the parsed tree, which therefore
 * has to stay alive for the whole of Load. Apart from colour components, only the six fields
 * listed at the end are clamped; other numbers pass through as written.
 */
#include "scenes/game_tuning.h"

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/storage/resources.h"

namespace rl {

namespace {

using nlohmann::json;

// Reads j[key] into out if it is there and of the right kind; warns otherwise.
template <class T>
void Read(const json& section, const char* sectionName, const char* key, T& out) {
    // An absent key is normal and stays silent; only a value that is present but unusable gets a
    // warning.
    if (!section.is_object() || !section.contains(key)) return;
    const json& v = section.at(key);
    // An int field takes whole-number JSON only, so 12.0 is refused for lanes, while a float field
    // also accepts 12.
    bool ok = std::is_same_v<T, int> ? v.is_number_integer() : v.is_number();
    if (ok) {
        T value = v.get<T>();
        // A number that fits a double but not a float, such as 1e39, turns infinite and is refused
        // here.
        if constexpr (std::is_floating_point_v<T>) ok = std::isfinite(value);
        if (ok) {
            out = value;
            return;
        }
    }
    Log::Warning(std::string("Game Tuning: ") + sectionName + "." + key + " is not a valid number; keeping " +
                 std::to_string(out));
}

void ReadColor(const json& section, const char* sectionName, const char* key, Color& out) {
    if (!section.is_object() || !section.contains(key)) return;
    const json& v = section.at(key);
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        // Alpha starts at 1, so a three-number colour is opaque: [2, 0.5, -1] gives (1, 0.5, 0,
        // 1).
        float c[4] = {0, 0, 0, 1};
        bool ok = true;
        for (size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_number()) ok = false;
            else c[i] = std::clamp(v[i].get<float>(), 0.0f, 1.0f);
        }
        if (ok) {
            out = Color(c[0], c[1], c[2], c[3]);
            return;
        }
    }
    Log::Warning(std::string("Game Tuning: ") + sectionName + "." + key + " is not a colour [r, g, b(, a)]; keeping the default");
}

const json& Section(const json& root, const char* name) {
    // Static, because a reference is returned: a local object would be gone by the time the caller
    // reads it.
    static const json empty = json::object();
    return root.is_object() && root.contains(name) ? root.at(name) : empty;
}

}  // namespace

GameTuning GameTuning::Load(const char* resourcePath) {
    GameTuning t;
    json root;
    if (!Resources::LoadJson(resourcePath, root)) return t;
    const json& road = Section(root, "road");
    Read(road, "road", "scale", t.road.scale);
    Read(road, "road", "lanes", t.road.lanes);
    Read(road, "road", "rows", t.road.rows);
    Read(road, "road", "perlinScale", t.road.perlinScale);
    Read(road, "road", "waveHeight", t.road.waveHeight);
    Read(road, "road", "offset", t.road.offset);
    Read(road, "road", "randomness", t.road.randomness);
    Read(road, "road", "speed", t.road.speed);
    Read(road, "road", "startTransitionLength", t.road.startTransitionLength);
    Read(road, "road", "turnRate", t.road.turnRate);
    ReadColor(road, "road", "color", t.road.color);
    const json& car = Section(root, "car");
    Read(car, "car", "rotationAngle", t.car.rotationAngle);
    Read(car, "car", "rotateSpeed", t.car.rotateSpeed);
    Read(car, "car", "mass", t.car.mass);
    Read(car, "car", "wheelRadius", t.car.wheelRadius);
    Read(car, "car", "wheelCenterY", t.car.wheelCenterY);
    Read(car, "car", "suspensionDistance", t.car.suspensionDistance);
    Read(car, "car", "spring", t.car.spring);
    Read(car, "car", "damper", t.car.damper);
    Read(car, "car", "targetPosition", t.car.targetPosition);
    Read(car, "car", "constantBackForce", t.car.constantBackForce);
    Read(car, "car", "grassEffectOffset", t.car.grassEffectOffset);
    Read(car, "car", "minRotationDifference", t.car.minRotationDifference);
    Read(car, "car", "z", t.car.z);
    ReadColor(car, "car", "color", t.car.color);
    const json& cam = Section(root, "camera");
    Read(cam, "camera", "fieldOfView", t.camera.fieldOfView);
    Read(cam, "camera", "height", t.camera.height);
    Read(cam, "camera", "distance", t.camera.distance);
    Read(cam, "camera", "lookAhead", t.camera.lookAhead);
    const json& world = Section(root, "world");
    Read(world, "world", "fogStart", t.world.fogStart);
    Read(world, "world", "fogEnd", t.world.fogEnd);
    ReadColor(world, "world", "fogColor", t.world.fogColor);
    ReadColor(world, "world", "ambient", t.world.ambient);
    ReadColor(world, "world", "sunColor", t.world.sunColor);
    Read(world, "world", "sunIntensity", t.world.sunIntensity);
    Read(world, "world", "stepDistance", t.world.stepDistance);
    ReadColor(world, "world", "darkestTone", t.world.darkestTone);

    // Limits that keep the road buildable.
    auto fix = [](auto& v, auto lo, auto hi, const char* name) {
        // std::clamp needs its three arguments to be of one type, hence bounds such as 0.1f for a
        // float field and plain integers for an int one.
        if (v < lo || v > hi) {
            Log::Warning(std::string("Game Tuning: ") + name + " is out of range; clamped");
            v = std::clamp(v, lo, hi);
        }
    };
    fix(t.road.lanes, 4, 64, "road.lanes");
    fix(t.road.rows, 2, 400, "road.rows");
    fix(t.road.scale, 0.1f, 20.0f, "road.scale");
    // Has to follow the clamp of rows, which is its upper bound: an asset that sets only rows to 4
    // also lowers the default transition of 6 to 4.
    fix(t.road.startTransitionLength, 0, t.road.rows, "road.startTransitionLength");
    fix(t.car.rotationAngle, 1, 89, "car.rotationAngle");
    fix(t.car.rotateSpeed, 1, 2000, "car.rotateSpeed");
    return t;
}

}  // namespace rl
