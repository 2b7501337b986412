#pragma once
// Work handed to the main thread by other threads (SDK callbacks, background checks). The frame
// loop runs what is pending at the start of every frame, so continuations see a consistent scene.
#include <cstddef>
#include <functional>

namespace demolab {

class MainThread {
  public:
    // Safe from any thread. The function runs on the main thread at the next frame start.
    static void Post(std::function<void()> fn);
    // Runs everything posted so far, in order. Work posted while running waits for the next call.
    static void RunPending();
    static size_t PendingCount();
};

}  // namespace demolab
