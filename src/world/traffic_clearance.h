#pragma once
// The traffic grid of one road piece: bins of 8 units along its z axis. Traffic fills
// it once cars drive on the road; for now it only knows its bins.
#include <vector>

namespace rl {

class TrafficClearance {
public:
    static constexpr float BinLength = 8.0f;
    explicit TrafficClearance(float length);
    int binCount() const { return binCount_; }
    // floor(z / 8) clamped to the grid.
    int Bin(float z) const;

private:
    int binCount_;
};

}  // namespace rl
