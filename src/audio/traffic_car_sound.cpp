/*
 * Keeps each enabled and linked traffic car in its manager's list, from which the gameplay layer
 * picks the cars to voice.
 */
#include "audio/traffic_car_sound.h"

#include <algorithm>

#include "audio/audio_manager.h"

namespace rl {

void TrafficCarSound::SetAudio(AudioManager& manager) {
    // Removes the car through the old link before it is replaced, so the former manager keeps no
    // pointer to it.
    OnDisable();
    audio = manager.Link();
    if (isActiveAndEnabled()) OnEnable();
}

void TrafficCarSound::OnEnable() {
    HasReacted = false;  // each placement is a new driver
    AudioManager* a = audio.get();
    if (!a) return;
    auto& l = a->trafficCars_;
    if (std::find(l.begin(), l.end(), this) == l.end()) l.push_back(this);
}

void TrafficCarSound::OnDisable() {
    if (AudioManager* a = audio.get()) std::erase(a->trafficCars_, this);
}

TrafficCarSound::~TrafficCarSound() {
    if (AudioManager* a = audio.get()) std::erase(a->trafficCars_, this);
}

}  // namespace rl
