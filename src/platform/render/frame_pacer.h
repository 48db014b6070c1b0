#pragma once
// Frame-rate target and the pacing that keeps a window's frames to it: where the
// display's vsync already holds the target the renderer leaves it to vsync, otherwise
// it sleeps before presenting. Runs with a fixed time step and offscreen runs go flat out.

namespace rl {

class FramePacer {
public:
    // Frames per second to aim for; 0 or less leaves the frame rate free.
    static inline int targetFrameRate = -1;

    // Seconds to wait before presenting a frame that is ready at `now` (seconds on a
    // steady clock). Keeps a steady cadence through small delays; a frame later than a
    // whole period starts the cadence again instead of rushing to catch up.
    double WaitBefore(double now, int framesPerSecond);

private:
    double next_ = -1.0;
};

}  // namespace rl
