#pragma once
// Where Bullet's heap memory comes from. Bullet creates and frees small objects whenever two
// bodies start or stop touching (collision algorithms for multi-collider bodies, their pair
// caches and child arrays); recycling those blocks keeps a steady physics step off the heap.
// Main thread only, like the rest of the physics.
#include <cstddef>
#include <cstdint>

namespace rl::detail {

class BulletAllocator {
public:
    struct Stats {
        uint64_t fromHeap = 0;    // blocks taken from operator new
        uint64_t recycled = 0;    // requests served from a free list
        size_t bytesHeld = 0;     // free small blocks kept for reuse
    };
    static const Stats& stats();

    // Routes Bullet's allocations here; called before a world creates any Bullet object.
    static void Install();

    static void* Allocate(size_t n);
    static void Free(void* p);
};

}  // namespace rl::detail
