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
        entries_.push_back({++nextId_, owner, std::move(h)});
        return {nextId_};
    }
    void Unsubscribe(Subscription s) {
        for (auto& e : entries_)
            if (e.id == s.id) Drop(e);
        Compact();
    }
    void Unsubscribe(const void* owner) {
        if (!owner) return;
        for (auto& e : entries_)
            if (e.owner == owner) Drop(e);
        Compact();
    }
    void Clear() {
        for (auto& e : entries_) Drop(e);
        Compact();
    }
    int Count() const {
        int n = 0;
        for (auto& e : entries_) n += e.id != 0;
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
        if (depth_ > 0 || !dirty_) return;
        std::erase_if(entries_, [](const Entry& e) { return e.id == 0; });
        dirty_ = false;
    }
    std::vector<Entry> entries_;
    uint32_t nextId_ = 0;
    int depth_ = 0;
    bool dirty_ = false;
};

}  // namespace rl
