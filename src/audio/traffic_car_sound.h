#pragma once
// Marks a traffic car for the gameplay sound layer and names its car model.
#include <string>
#include <vector>

#include "audio/audio_manager.h"
#include "platform/core/object.h"

namespace rl {

class TrafficCarSound final : public Component {
public:
    // The catalogue id of the car's model, set by whoever builds the car; empty: the library's
    // fallback profile speaks for it.
    std::string CarId;
    bool HasReacted = false;
    // The manager whose run layer hears it while it is enabled; whoever builds the car sets it.
    AudioLink audio;
    void SetAudio(AudioManager& manager);
    TrafficCarSound() = default;
    TrafficCarSound(const TrafficCarSound& o) : Component(o), CarId(o.CarId), audio(o.audio) {}
    ~TrafficCarSound() override;
    bool WantsFrameCallbacks() const override { return false; }

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace rl
