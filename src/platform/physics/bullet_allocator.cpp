#include "platform/physics/bullet_allocator.h"

#include <LinearMath/btAlignedAllocator.h>

#include <new>

namespace rl::detail {

namespace {

// Each block carries a 16-byte header (keeps the payload as aligned as operator new's) that
// names its size class; class kLarge goes straight back to the heap.
constexpr size_t kHeader = 16;
constexpr int kClasses = 8;                      // 64 B ... 8 KiB, powers of two
constexpr size_t kSmallest = 64;
constexpr uint32_t kLarge = 0xFFFFFFFFu;
// Free memory kept per class; past it blocks go back to the heap, so a burst does not pin memory.
constexpr size_t kKeepBytesPerClass = size_t(1) << 20;
// Stocked at start-up in the classes that touching pairs use (pair caches, child and manifold
// arrays), so the first few pairs of a run that touch at once find their blocks ready too.
constexpr int kStockedClasses = 5;  // up to 1 KiB
constexpr int kStockPerClass = 32;

struct FreeBlock {
    FreeBlock* next;
};

// Plain zero-initialised state: usable before any constructor runs.
FreeBlock* g_free[kClasses];
size_t g_freeCount[kClasses];
BulletAllocator::Stats g_stats;

size_t ClassSize(int k) { return kSmallest << k; }

int ClassFor(size_t total) {
    for (int k = 0; k < kClasses; ++k)
        if (total <= ClassSize(k)) return k;
    return -1;
}

bool g_installed = false;

}  // namespace

const BulletAllocator::Stats& BulletAllocator::stats() { return g_stats; }

void BulletAllocator::Install() {
    if (g_installed) return;
    g_installed = true;
    for (int k = 0; k < kStockedClasses; ++k)
        for (int i = 0; i < kStockPerClass; ++i) {
            auto* b = static_cast<FreeBlock*>(::operator new(ClassSize(k)));
            b->next = g_free[k];
            g_free[k] = b;
            ++g_freeCount[k];
            g_stats.bytesHeld += ClassSize(k);
            ++g_stats.fromHeap;
        }
    btAlignedAllocSetCustom(&BulletAllocator::Allocate, &BulletAllocator::Free);
}

namespace {
// Also at start-up, so nothing Bullet makes outside a world straddles the switch.
struct StartupHook {
    StartupHook() { BulletAllocator::Install(); }
} g_startupHook;
}  // namespace

void* BulletAllocator::Allocate(size_t n) {
    size_t total = n + kHeader;
    int k = ClassFor(total);
    char* raw;
    if (k >= 0 && g_free[k]) {
        FreeBlock* b = g_free[k];
        g_free[k] = b->next;
        --g_freeCount[k];
        g_stats.bytesHeld -= ClassSize(k);
        ++g_stats.recycled;
        raw = reinterpret_cast<char*>(b);
    } else {
        raw = static_cast<char*>(::operator new(k >= 0 ? ClassSize(k) : total));
        ++g_stats.fromHeap;
    }
    *reinterpret_cast<uint32_t*>(raw) = k >= 0 ? uint32_t(k) : kLarge;
    return raw + kHeader;
}

void BulletAllocator::Free(void* p) {
    if (!p) return;
    char* raw = static_cast<char*>(p) - kHeader;
    uint32_t k = *reinterpret_cast<uint32_t*>(raw);
    if (k == kLarge || g_freeCount[k] * ClassSize(int(k)) >= kKeepBytesPerClass) {
        ::operator delete(raw);
        return;
    }
    auto* b = reinterpret_cast<FreeBlock*>(raw);
    b->next = g_free[k];
    g_free[k] = b;
    ++g_freeCount[k];
    g_stats.bytesHeld += ClassSize(int(k));
}

}  // namespace rl::detail
