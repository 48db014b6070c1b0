/*
 * Spaces frames by moving next_ on one period per call and returning the time left until it,
 * restarting after large gaps.
 */
#include "platform/render/frame_pacer.h"

#include <algorithm>

namespace rl {

double FramePacer::WaitBefore(double now, int framesPerSecond) {
    if (framesPerSecond <= 0) {
        next_ = -1.0;
        return 0.0;
    }
    const double period = 1.0 / framesPerSecond;
    if (next_ < 0.0 || now - next_ > period || next_ - now > period) next_ = now;
    double wait = std::max(0.0, next_ - now);
    next_ += period;
    return wait;
}

}  // namespace rl
