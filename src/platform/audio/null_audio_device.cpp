// The silent device: headless runs and machines without a sound card. It keeps each
// voice's clock so that the game sees sounds start, run and end as it would with sound.
#include <cmath>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_device.h"

namespace rl {

namespace {

// Voices are slots in one vector, and the number a caller holds is its slot's index. A voice's
// clock moves on only in Advance, so between two calls Time and State give the same answers unless
// another method changes them.
class NullAudioDevice final : public AudioDevice {
public:
    NullAudioDevice() { voices_.reserve(64); }
    std::string Name() const override { return "null"; }
    bool Audible() const override { return false; }
    // The first free slot is taken before the vector grows: with 0, 1 and 2 in use and 1
    // destroyed, the next voice is 1 again. A number is therefore good only until its
    // DestroyVoice.
    int CreateVoice() override {
        for (size_t i = 0; i < voices_.size(); ++i)
            if (!voices_[i].used) {
                voices_[i] = Voice{};
                voices_[i].used = true;
                return static_cast<int>(i);
            }
        voices_.push_back(Voice{});
        voices_.back().used = true;
        return static_cast<int>(voices_.size() - 1);
    }
    void DestroyVoice(int v) override {
        // The slot is reset, not erased, so the voices after it keep their numbers.
        if (Valid(v)) voices_[v] = Voice{};
    }
    void Start(int v, const AudioClip& clip, float offset) override {
        if (!Valid(v)) return;
        // The length is copied, so Advance does not need the clip again. Pitch and loop stay as
        // last applied.
        voices_[v].length = clip.length();
        voices_[v].time = offset < 0 ? 0 : offset;
        voices_[v].state = VoiceState::Playing;
    }
    void Pause(int v) override {
        if (Valid(v) && voices_[v].state == VoiceState::Playing) voices_[v].state = VoiceState::Paused;
    }
    void Resume(int v) override {
        if (Valid(v) && voices_[v].state == VoiceState::Paused) voices_[v].state = VoiceState::Playing;
    }
    void Stop(int v) override {
        if (!Valid(v)) return;
        voices_[v].state = VoiceState::Stopped;
        voices_[v].time = 0;
    }
    VoiceState State(int v) const override { return Valid(v) ? voices_[v].state : VoiceState::Stopped; }
    float Time(int v) const override { return Valid(v) ? voices_[v].time : 0.0f; }
    void SetTime(int v, float t) override {
        if (Valid(v)) voices_[v].time = t < 0 ? 0 : t;
    }
    void Apply(int v, const VoiceParams& p) override {
        if (!Valid(v)) return;
        voices_[v].pitch = p.pitch;
        voices_[v].loop = p.loop;
    }
    void SetListener(const Vector3&, const Vector3&, const Vector3&, float) override {}
    void SetDevicePaused(bool paused) override { devicePaused_ = paused; }
    void Advance(float dt) override {
        // Written as a negation so that a NaN step is turned away along with zero and negative
        // ones.
        if (devicePaused_ || !(dt > 0)) return;
        for (Voice& v : voices_) {
            if (!v.used || v.state != VoiceState::Playing) continue;
            // Pitch scales the clock: half a second at pitch 2 uses up one second of clip.
            v.time += dt * v.pitch;
            if (v.time < v.length) continue;
            // A looping clip of length 0 must stop here, because fmod by zero gives NaN. Otherwise
            // the overshoot is kept: time 2.5 in a 2 second clip goes on from 0.5.
            if (v.loop && v.length > 0) {
                v.time = std::fmod(v.time, v.length);
            } else {
                v.state = VoiceState::Stopped;
                v.time = 0;
            }
        }
    }

private:
    struct Voice {
        bool used = false;
        VoiceState state = VoiceState::Stopped;
        float time = 0, length = 0, pitch = 1;
        bool loop = false;
    };
    bool Valid(int v) const { return v >= 0 && static_cast<size_t>(v) < voices_.size() && voices_[v].used; }
    std::vector<Voice> voices_;
    bool devicePaused_ = false;
};

}  // namespace

std::unique_ptr<AudioDevice> CreateNullAudioDevice() { return std::make_unique<NullAudioDevice>(); }

}  // namespace rl
