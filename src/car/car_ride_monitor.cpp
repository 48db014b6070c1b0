/*
 * Samples the car's ride every physics step and folds it into one running set of statistics, which
 * is turned into text on request. FixedUpdate gathers height, tilt and rear-wheel state, while the
 * collision callbacks pass chassis contacts through CountRoadContact into the same statistics. The
 * step counter links the two: a contact is stamped with it, so several contacts in one step add a
 * single contact step. Awake registers the reporter, which looks up a monitor each time a report
 * is wanted instead of keeping a pointer to one.
 */
#include "car/car_ride_monitor.h"

#include <cmath>
#include <cstdio>

#include "car/car.h"
#include "platform/core/app.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/wheel_collider.h"

namespace rl {

namespace {
// Euler angles run from 0 to 360, so a slight tilt the other way reads as nearly a full turn: 350
// becomes -10, and its size is then 10 instead of 350.
float Signed(float degrees) { return degrees > 180.0f ? degrees - 360.0f : degrees; }

bool IsRoad(const Collision& c) { return c.gameObject && c.gameObject->name == "World piece"; }

// The static initialiser runs on the first call only, so several monitors, or one made again with
// a new scene, still yield a single report line.
void AddReportOnce() {
    static const bool added = [] {
        Application::AddStatsReporter([] { return CarRideMonitor::ReportLine(); });
        return true;
    }();
    (void)added;
}
}  // namespace

void CarRideMonitor::Awake() { AddReportOnce(); }

void CarRideMonitor::FixedUpdate() {
    Car* c = car.get();
    if (!c) return;
    // A flight is not a ride: the car is meant to leave the road then.
    if (inFlight && inFlight()) {
        ++stats.flyingSteps;
        return;
    }
    ++stats.steps;
    float road;
    if (c->TryGetRoadHeight(road)) {
        float h = c->transform()->position().y - road;
        if (stats.steps == 1) stats.minHeight = stats.maxHeight = h;
        stats.minHeight = std::min(stats.minHeight, h);
        stats.maxHeight = std::max(stats.maxHeight, h);
        // Latches: nothing here clears it, so one bad step marks the whole run even if the car
        // comes back.
        if (c->HasLeftRoad(road, lostBelow, lostAbove, lostOffSpot)) stats.lost = true;
    } else {
        ++stats.roadMissing;
    }
    Vector3 e = c->transform()->localEulerAngles();
    stats.maxPitch = std::max(stats.maxPitch, std::fabs(Signed(e.x)));
    stats.maxRoll = std::max(stats.maxRoll, std::fabs(Signed(e.z)));
    bool air[2] = {false, false};
    for (int i = 0; i < 2; ++i) {
        // Rear wheels sit at indices 2 (right) and 3 (left) of the collider list. A missing one
        // counts as grounded.
        size_t k = static_cast<size_t>(i + 2);
        WheelCollider* w = k < c->wheelColliders.size() ? c->wheelColliders[k].get() : nullptr;
        air[i] = w && !w->isGrounded();
    }
    stats.rearRightAirborne += air[0];
    stats.rearLeftAirborne += air[1];
    stats.bothRearAirborne += air[0] && air[1];
}

void CarRideMonitor::CountRoadContact(const Collision& c, bool entered) {
    if (!IsRoad(c)) return;
    if (entered) ++stats.chassisContacts;
    // Enter and Stay can both arrive in one step, and for several road pieces. Comparing with the
    // last stamped step counts that step once.
    if (lastContactStep != stats.steps) {
        lastContactStep = stats.steps;
        ++stats.chassisContactSteps;
    }
    // Separation is negative while shapes overlap, so -0.02 is recorded as 0.02 deep. Positive
    // gaps never raise the maximum, which starts at zero.
    for (int i = 0; i < c.contactCount; ++i)
        stats.deepestPenetration = std::max(stats.deepestPenetration, -c.GetContact(i).separation);
}

void CarRideMonitor::OnCollisionEnter(const Collision& c) { CountRoadContact(c, true); }
void CarRideMonitor::OnCollisionStay(const Collision& c) { CountRoadContact(c, false); }

std::string CarRideMonitor::ReportLine() {
    // A wrecked car is switched off; its ride up to the crash still counts.
    CarRideMonitor* m = GameObject::FindFirstObjectByType<CarRideMonitor>(true);
    if (!m) return "car: none";
    const CarRideStats& s = m->stats;
    char buf[400];
    // The temporary string behind c_str() lives until this whole call ends, so it must stay inside
    // the argument list.
    std::snprintf(buf, sizeof buf,
                  "car: height over the road %.2f .. %.2f m, roll up to %.1f deg, pitch up to %.1f deg, rear wheels "
                  "off the ground %.1f %% / %.1f %% of %ld steps (both %.1f %%), chassis on the road %ld times in %ld "
                  "steps (deepest %.3f m)%s%s",
                  s.minHeight, s.maxHeight, s.maxRoll, s.maxPitch, 100.0f * s.RearAirborneShare(0),
                  100.0f * s.RearAirborneShare(1), s.steps,
                  s.steps ? 100.0 * static_cast<double>(s.bothRearAirborne) / static_cast<double>(s.steps) : 0.0,
                  s.chassisContacts, s.chassisContactSteps, s.deepestPenetration,
                  s.flyingSteps ? ("; " + std::to_string(s.flyingSteps) + " steps in flight left out").c_str() : "",
                  s.lost ? "; LOST: the car left the road" : "");
    return buf;
}

}  // namespace rl
