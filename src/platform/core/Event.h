#pragma once
// Ordered callback lists. Removing (or adding) while invoking takes effect on the next invoke.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace demolab {

template <class... Args>
class Event {
  public:
    using Handler = std::function<void(Args...)>;
    using Id = uint64_t;

    Id AddListener(Handler h) {
        Id id = ++nextId_;
        handlers_.push_back({id, std::move(h)});
        return id;
    }
    // During an invoke the current pass still sees the full list; removals apply afterwards.
    void RemoveListener(Id id) {
        if (depth_ > 0) {
            pending_.push_back(id);
            return;
        }
        std::erase_if(handlers_, [id](const Entry& e) { return e.id == id; });
    }
    void RemoveAllListeners() {
        if (depth_ > 0) {
            for (auto& e : handlers_) pending_.push_back(e.id);
            return;
        }
        handlers_.clear();
    }
    void Invoke(Args... args) {
        // Restores the depth even when a handler throws, so removals still apply afterwards.
        struct Depth {
            Event* e;
            ~Depth() {
                if (--e->depth_ == 0) e->Compact();
            }
        } guard{this};
        ++depth_;
        const size_t n = handlers_.size();  // listeners added now run next time
        for (size_t i = 0; i < n; ++i) {
            Handler h = handlers_[i].fn;  // copy: the list may grow while h runs
            h(args...);
        }
    }
    size_t Count() const {
        size_t c = 0;
        for (auto& e : handlers_)
            if (std::find(pending_.begin(), pending_.end(), e.id) == pending_.end()) ++c;
        return c;
    }

  private:
    struct Entry {
        Id id;
        Handler fn;
    };
    void Compact() {
        for (Id id : pending_) std::erase_if(handlers_, [id](const Entry& e) { return e.id == id; });
        pending_.clear();
    }
    std::vector<Entry> handlers_;
    std::vector<Id> pending_;
    Id nextId_ = 0;
    int depth_ = 0;
};

}  // namespace demolab
