#pragma once
// The 3-2-1 after a resume from the pause: the game stays frozen (time scale 0) while the
// digits count down on real time, so the player's hands are back on the screen before the
// road moves again; then the time scale the pause had taken away comes back.
#include <functional>

#include "platform/core/object.h"

namespace rl {

class RtlLabel;

class ResumeCountdown final : public Component {
public:
    Ref<RtlLabel> label;            // shows the digit
    Ref<GameObject> plate;          // optional: behind the digit; shown only while counting
    int from = 3;
    float secondsPerDigit = 0.7f;   // real time
    // True while something above the run (a lesson on screen) keeps the game frozen; the one
    // who starts the count says who that is. Unset: nothing does.
    std::function<bool()> heldFrozen;

    // Starts counting; `timeScale` is the scale the game gets when the count ends.
    void Begin(float timeScale);
    // Stops counting and hides the digit; the time scale is left to the caller.
    void Cancel();
    bool IsCounting() const { return counting; }
    float targetTimeScale() const { return target; }
    // The digit showing now (0 when not counting).
    int Digit() const { return counting ? shown : 0; }

protected:
    void Update() override;
    void OnDestroy() override;

private:
    void Show(int digit);
    void Finish();
    bool counting = false;
    float elapsed = 0.0f;
    float target = 1.0f;
    int shown = 0;
};

}  // namespace rl
