#pragma once
// Tapping the car on show in the main menu sounds its horn: a tap on the front car of the
// showroom carousel (its projected bounds, a little padded), not on a control drawn over
// it, and not while the garage is open. A short cooldown keeps quick taps to one honk.
#include <array>
#include <functional>

#include "audio/audio_manager.h"
#include "platform/core/mathf.h"
#include "platform/core/object.h"

namespace rl {

class Camera;
struct Bounds;
struct CarDefinition;

class MenuCarHonk final : public Component {
public:
    Ref<Camera> viewCamera;  // optional: the main camera otherwise
    float cooldown = 0.35f;  // seconds of unscaled time
    float volume = 0.9f;
    float tapPadding = 0.08f;  // of the projected width (height) on each side
    // The car on show at the front of the showroom and its bounds; false when none is on show
    // to be tapped (the garage open, say). The showroom's scene sets it.
    std::function<bool(Bounds& bounds, const CarDefinition*& car)> frontCar;
    float nextHonkTime = 0.0f;
    AudioLink audio;  // what it honks through; the scene sets it
    void SetAudio(AudioManager& manager);

    MenuCarHonk() = default;
    MenuCarHonk(const MenuCarHonk&) = default;
    ~MenuCarHonk() override;

    // Whether a tap at the screen point (pixels, origin bottom left) lands on the front car
    // with no control in front of it. The menu asks too, so such a tap does not also start a run.
    bool IsOnFrontCar(const Vector2& screenPoint);
    // The first enabled honk's answer; false without one.
    static bool AnyOnFrontCar(const AudioManager& audio, const Vector2& screenPoint);
    // This frame's tap: the first touch as it begins, or else the primary mouse button
    // going down; false without one.
    static bool TapThisFrame(Vector2& screenPoint);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    const CarDefinition* FrontCarUnder(const Vector2& screenPoint);
    std::array<Vector3, 8> corners{};
};

}  // namespace rl
