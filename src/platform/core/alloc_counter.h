#pragma once
// Counts heap allocations made through operator new, so benchmarks and --stats can
// show that a steady-state frame allocates nothing.
#include <cstdint>

namespace rl {

class AllocCounter {
public:
    static uint64_t Count();  // allocations since the process started
};

}  // namespace rl
