#include "world/traffic_clearance.h"

#include <cmath>

namespace rl {

TrafficClearance::TrafficClearance(float length) {
    int n = std::isfinite(length) ? static_cast<int>(std::ceil(length / BinLength)) : 1;
    binCount_ = n < 1 ? 1 : n;
}

int TrafficClearance::Bin(float z) const {
    int b = static_cast<int>(std::floor(z / BinLength));
    return b < 0 ? 0 : (b >= binCount_ ? binCount_ - 1 : b);
}

}  // namespace rl
