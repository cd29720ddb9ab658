// An event: an ordered list of handlers, each filed under the object that subscribed so it
// can unsubscribe later. Raising calls the handlers in the order they were added.
//
//   events.onSwitchPlanet.Add(this, [this] { DespawnThis(); });   // in OnEnable
//   events.onSwitchPlanet.Remove(this);                            // in OnDisable
//   events.onSwitchPlanet.Invoke();
//
// While it is raised the list may change under it: every handler present when the raise
// began runs exactly once, even one removed meanwhile, and one added meanwhile waits for
// the next raise. Handlers live in a deque, so adding never moves the one that is running.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <utility>

template <class... Args>
class HandlerList {
public:
    using Handler = std::function<void(Args...)>;

    void Add(const void* owner, Handler handler) {
        if (handler) entries_.push_back(Entry{owner, std::move(handler), 0});
    }

    // Removes the owner's most recently added handler; nothing if it has none.
    void Remove(const void* owner) {
        for (size_t i = entries_.size(); i-- > 0;) {
            Entry& e = entries_[i];
            if (e.owner != owner || e.removedAt) continue;
            if (raising_ > 0) {
                e.removedAt = ++clock_;
                needsCompact_ = true;
            } else {
                entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
            }
            return;
        }
    }

    void Invoke(Args... args) {
        const size_t count = entries_.size();
        const uint64_t start = clock_;
        ++raising_;
        struct Done {
            HandlerList& list;
            ~Done() {
                if (--list.raising_ == 0 && list.needsCompact_) list.Compact();
            }
        } done{*this};
        for (size_t i = 0; i < count; ++i) {
            Entry& e = entries_[i];
            if (e.removedAt && e.removedAt <= start) continue;
            e.handler(args...);
        }
    }

    // Handlers that will run on the next raise.
    size_t Count() const {
        size_t n = 0;
        for (const Entry& e : entries_)
            if (!e.removedAt) ++n;
        return n;
    }
    bool Contains(const void* owner) const {
        for (const Entry& e : entries_)
            if (e.owner == owner && !e.removedAt) return true;
        return false;
    }

private:
    struct Entry {
        const void* owner;
        Handler handler;
        uint64_t removedAt;  // clock tick of the removal; 0 while subscribed
    };
    void Compact() {
        std::erase_if(entries_, [](const Entry& e) { return e.removedAt != 0; });
        needsCompact_ = false;
    }

    std::deque<Entry> entries_;
    uint64_t clock_ = 0;
    int raising_ = 0;
    bool needsCompact_ = false;
};
