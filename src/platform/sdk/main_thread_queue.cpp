#include "platform/sdk/main_thread_queue.h"

namespace rl {

void MainThreadQueue::Post(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(mutex_);
    queued_.push_back(std::move(fn));
}

void MainThreadQueue::Drain() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (queued_.empty()) return;
        running_.swap(queued_);
    }
    // Callbacks may post again or even clear; they run from a private list.
    for (auto& fn : running_)
        if (fn) fn();
    running_.clear();
}

void MainThreadQueue::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    queued_.clear();
}

bool MainThreadQueue::Empty() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queued_.empty();
}

}  // namespace rl
