/*
 * Passes functions between threads through one mutex-guarded list: Post appends, and RunPending
 * takes the whole list and runs it in order.
 */
#include "platform/core/MainThread.h"

#include <exception>
#include <mutex>
#include <vector>

#include "platform/core/Log.h"

namespace demolab {
namespace {
struct Queue {
    std::mutex mutex;
    std::vector<std::function<void()>> items;
};
// Never destroyed: a background thread may still post while the process exits.
Queue& TheQueue() {
    static Queue* q = new Queue();
    return *q;
}
}  // namespace

void MainThread::Post(std::function<void()> fn) {
    // An empty function would throw when called, so it never enters the queue.
    if (!fn) return;
    Queue& q = TheQueue();
    std::lock_guard<std::mutex> lock(q.mutex);
    q.items.push_back(std::move(fn));
}

void MainThread::RunPending() {
    Queue& q = TheQueue();
    std::vector<std::function<void()>> now;
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        // Taking the batch under the lock but running it outside lets a task call Post without
        // deadlocking on this mutex.
        now.swap(q.items);
    }
    for (auto& fn : now) {
        // Caught per task, so one that throws does not stop those after it.
        try {
            fn();
        } catch (const std::exception& e) {
            Log::Error(std::string("A main-thread task failed: ") + e.what());
        } catch (...) {
            Log::Error("A main-thread task failed");
        }
    }
}

size_t MainThread::PendingCount() {
    Queue& q = TheQueue();
    std::lock_guard<std::mutex> lock(q.mutex);
    return q.items.size();
}

}  // namespace demolab
