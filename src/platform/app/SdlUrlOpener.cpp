/*
 * Opens web addresses on detached worker threads and carries their log lines back to the main
 * thread. One mutex guards the waiting lines and the count of running workers. A worker adds its
 * line and lowers the count in one step, so whoever sees the count at zero can flush all the
 * lines.
 */
#include "platform/app/SdlUrlOpener.h"

#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/Log.h"

namespace demolab {
namespace {

// The log is the main thread's: the workers leave their lines here.
struct Pending {
    std::mutex m;
    std::condition_variable done;
    std::vector<std::pair<LogLevel, std::string>> lines;
    int running = 0;
};
Pending& State() {
    static Pending p;
    return p;
}

void OpenOnWorker(const std::string& url) {
    std::string line;
    LogLevel level = LogLevel::Info;
    if (SDL_OpenURL(url.c_str()) != 0) {
        const std::string sdlWhy = SDL_GetError();  // SDL's error is per thread
        std::string why;
        if (Application::OpenWithXdgOpen(url, why)) {
            line = "SDL could not open " + url + " (" + sdlWhy + "); started xdg-open instead";
        } else {
            level = LogLevel::Warning;
            line = "SDL could not open " + url + " (" + sdlWhy + "); " + why;
        }
    }
    Pending& p = State();
    std::lock_guard<std::mutex> lock(p.m);
    if (!line.empty()) p.lines.emplace_back(level, std::move(line));
    --p.running;
    p.done.notify_all();
}

}  // namespace

void InstallSdlUrlOpener() {
    Application::SetPlatformUrlOpener([](const std::string& url) {
        {
            std::lock_guard<std::mutex> lock(State().m);
            // Counted before the thread starts, so a wait right after this call cannot find zero
            // and return too early.
            ++State().running;
        }
        std::thread(OpenOnWorker, url).detach();
        // Means the address was handed to a worker, not that it opened: a failure shows up later
        // as a log line.
        return true;
    });
}

void FlushUrlOpenerLog() {
    std::vector<std::pair<LogLevel, std::string>> lines;
    {
        Pending& p = State();
        std::lock_guard<std::mutex> lock(p.m);
        if (p.lines.empty()) return;
        // Swapped out so that the log is written without the lock, and workers are not held up by
        // it.
        lines.swap(p.lines);
    }
    for (const auto& [level, text] : lines) Log::Write(level, text);
}

bool WaitForUrlOpeners(double seconds) {
    Pending& p = State();
    std::unique_lock<std::mutex> lock(p.m);
    return p.done.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return p.running == 0; });
}

}  // namespace demolab
