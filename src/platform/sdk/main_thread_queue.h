#pragma once
// Callbacks of the SDKs reach the game on the main thread: an SDK (or its worker
// threads) posts them here, and the engine runs them at the start of the next frame.
#include <functional>
#include <mutex>
#include <vector>

namespace rl {

class MainThreadQueue {
public:
    // Safe from any thread.
    void Post(std::function<void()> fn);
    // Runs what was posted before this call, in order; work posted meanwhile waits a frame.
    void Drain();
    void Clear();
    bool Empty() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> queued_;
    std::vector<std::function<void()>> running_;
};

}  // namespace rl
