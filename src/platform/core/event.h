#pragma once
// Synchronous multicast events. Handlers run in subscription order; subscribing or
// unsubscribing while the event is being raised is safe (changes apply to later raises).
#include <cstdint>
#include <functional>
#include <vector>

namespace rl {

struct Subscription {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
};

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    // `owner` lets a subscriber drop all its handlers at once with Unsubscribe(owner).
    Subscription Subscribe(Handler h, const void* owner = nullptr) {
        // While raised, the list is not grown: that would move the handler that is running.
        (depth_ > 0 ? added_ : entries_).push_back({++nextId_, owner, std::move(h)});
        return {nextId_};
    }
    void Unsubscribe(Subscription s) {
        if (s.id == 0) return;
        for (auto* list : {&entries_, &added_})
            for (auto& e : *list)
                if (e.id == s.id) Drop(e);
        Compact();
    }
    void Unsubscribe(const void* owner) {
        if (!owner) return;
        for (auto* list : {&entries_, &added_})
            for (auto& e : *list)
                if (e.owner == owner) Drop(e);
        Compact();
    }
    void Clear() {
        for (auto* list : {&entries_, &added_})
            for (auto& e : *list) Drop(e);
        Compact();
    }
    int Count() const {
        int n = 0;
        for (auto* list : {&entries_, &added_})
            for (auto& e : *list) n += e.id != 0;
        return n;
    }

    void Invoke(Args... args) {
        ++depth_;
        // Handlers added during the raise wait for the next one.
        const size_t n = entries_.size();
        for (size_t i = 0; i < n; ++i)
            if (entries_[i].id != 0) entries_[i].handler(args...);
        --depth_;
        Compact();
    }
    void operator()(Args... args) { Invoke(args...); }

private:
    struct Entry {
        uint32_t id;
        const void* owner;
        Handler handler;
    };
    void Drop(Entry& e) {
        e.id = 0;
        e.owner = nullptr;
        dirty_ = true;
    }
    void Compact() {
        if (depth_ > 0) return;
        if (!added_.empty()) {
            for (auto& e : added_) entries_.push_back(std::move(e));
            added_.clear();
        }
        if (!dirty_) return;
        std::erase_if(entries_, [](const Entry& e) { return e.id == 0; });
        dirty_ = false;
    }
    std::vector<Entry> entries_;
    std::vector<Entry> added_;  // subscribed while being raised; joins after the raise
    uint32_t nextId_ = 0;
    int depth_ = 0;
    bool dirty_ = false;
};

}  // namespace rl
