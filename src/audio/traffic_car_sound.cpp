#include "audio/traffic_car_sound.h"

#include <algorithm>


namespace rl {

namespace {
std::vector<TrafficCarSound*>& List() {
    static std::vector<TrafficCarSound*> l = [] {
        std::vector<TrafficCarSound*> v;
        v.reserve(64);
        return v;
    }();
    return l;
}
}  // namespace

const std::vector<TrafficCarSound*>& TrafficCarSound::Active() { return List(); }

void TrafficCarSound::OnEnable() {
    HasReacted = false;  // each placement is a new driver
    auto& l = List();
    if (std::find(l.begin(), l.end(), this) == l.end()) l.push_back(this);
}

void TrafficCarSound::OnDisable() { std::erase(List(), this); }

TrafficCarSound::~TrafficCarSound() { std::erase(List(), this); }

}  // namespace rl
