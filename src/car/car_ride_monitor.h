#pragma once
// Watches how the player's car rides the road, every physics step: its height over the
// road, how far it rolls and pitches, how often a rear wheel leaves the ground, and
// whether the chassis itself touches the road. The --stats report prints it, and tests
// read it, so a car that scrapes, bounces or falls out of the tube shows at once.
#include <functional>

#include "platform/core/object.h"

namespace rl {

class Car;

struct CarRideStats {
    long steps = 0;
    float minHeight = 0.0f;  // pivot over the road under the start position, metres
    float maxHeight = 0.0f;
    float maxRoll = 0.0f;    // degrees, either way
    float maxPitch = 0.0f;
    long rearRightAirborne = 0;  // physics steps with that wheel off the ground
    long rearLeftAirborne = 0;
    long bothRearAirborne = 0;
    long chassisContacts = 0;      // times the body's own colliders met the road
    long chassisContactSteps = 0;  // physics steps with such a contact
    float deepestPenetration = 0.0f;
    long roadMissing = 0;  // steps without road under the car
    long flyingSteps = 0;  // steps in flight, left out of everything above
    bool lost = false;     // the car left the road: far below or above it, or off its spot

    float RearAirborneShare(int wheel) const {
        return steps > 0 ? static_cast<float>(wheel == 0 ? rearRightAirborne : rearLeftAirborne) / static_cast<float>(steps) : 0.0f;
    }
};

class CarRideMonitor final : public Component {
public:
    Ref<Car> car;
    // Heights beyond these count as the car leaving the road.
    float lostBelow = -0.6f;
    float lostAbove = 4.0f;
    float lostOffSpot = 0.5f;
    // Whether the car is in flight (an ability lifts it off the road on purpose); the
    // scene hands it over. Empty: the car never flies.
    std::function<bool()> inFlight;

    const CarRideStats& Stats() const { return stats; }
    // The live monitor's report line; "car: none" without one.
    static std::string ReportLine();

    void Awake() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const Collision& c) override;
    void OnCollisionStay(const Collision& c) override;

private:
    void CountRoadContact(const Collision& c, bool entered);
    CarRideStats stats;
    long lastContactStep = -1;
};

}  // namespace rl
