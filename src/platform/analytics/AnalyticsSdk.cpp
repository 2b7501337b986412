/*
 * Turns named events into JSON lines appended to a file, and checks on a worker thread that the
 * file's folder can be used. A function-local state object shared by the methods holds the
 * collection switch, the path override, the worker thread, the last path warned about and the
 * counts. An event passes the switch, gets its path from the override or the preference store's
 * folder, and is counted once its whole line is on disk. Reset waits for a running check before it
 * restores the defaults.
 */
#include "platform/analytics/AnalyticsSdk.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/prefs/PreferenceStore.h"

namespace demolab {
namespace {

struct State {
    std::atomic<bool> collection{false};
    std::string overridePath;
    std::mutex workerMutex;
    std::thread worker;
    std::string lastFailedPath;  // one warning per path, not one per event
    std::map<std::string, int> written;
    // A std::thread destroyed while still joinable ends the process, so a check still running at
    // exit is waited for.
    ~State() {
        if (worker.joinable()) worker.join();
    }
};

State& St() {
    static State s;
    return s;
}

// UTC with milliseconds, as in 2024-05-01T09:30:00.007Z: strftime gives the whole seconds, and the
// remainder of the millisecond count is padded to three digits.
std::string WallClock() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    char out[48];
    std::snprintf(out, sizeof out, "%s.%03dZ", buf, static_cast<int>(ms));
    return out;
}

bool AppendLine(const std::string& path, const std::string& line, std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    // One write per line keeps lines whole even if two processes append.
    const ssize_t n = ::write(fd, line.data(), line.size());
    // Taken before close, which may overwrite errno.
    const int err = errno;
    ::close(fd);
    if (n != static_cast<ssize_t>(line.size())) {
        error = n < 0 ? std::strerror(err) : "short write";
        return false;
    }
    return true;
}

}  // namespace

void AnalyticsSdk::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation) {
    State& s = St();
    // Resolved on the caller's thread, so the worker has its own copy and reads none of the shared
    // state.
    const std::string path = outputPath();
    std::lock_guard<std::mutex> lock(s.workerMutex);
    // Assigning to a thread that is still joinable would end the process, so a second call blocks
    // until the first check is done. The worker does not take workerMutex, so joining under the
    // lock cannot deadlock.
    if (s.worker.joinable()) s.worker.join();
    s.worker = std::thread([path, cont = std::move(continuation)]() mutable {
        DependencyStatus status = DependencyStatus::UnavailableOther;
        if (!path.empty()) {
            std::error_code ec;
            const auto folder = std::filesystem::path(path).parent_path();
            if (!folder.empty()) std::filesystem::create_directories(folder, ec);
            // A bare file name has no parent folder and is checked against the current one. With
            // an empty path the status stays UnavailableOther.
            if (!ec && ::access(folder.empty() ? "." : folder.c_str(), W_OK) == 0)
                status = DependencyStatus::Available;
        }
        MainThread::Post([status, cont = std::move(cont)] {
            if (cont) cont(status);
        });
    });
}

void AnalyticsSdk::WaitForPendingChecks() {
    State& s = St();
    std::lock_guard<std::mutex> lock(s.workerMutex);
    if (s.worker.joinable()) s.worker.join();
}

void AnalyticsSdk::SetAnalyticsCollectionEnabled(bool enabled) {
    St().collection = enabled;
}
bool AnalyticsSdk::collectionEnabled() {
    return St().collection;
}

void AnalyticsSdk::SetOutputPath(const std::string& path) {
    St().overridePath = path;
}

std::string AnalyticsSdk::outputPath() {
    State& s = St();
    if (!s.overridePath.empty()) return s.overridePath;
    const std::string dir = PreferenceStore::directory();
    return dir.empty() ? "" : dir + "/analytics.jsonl";
}

void AnalyticsSdk::Reset() {
    WaitForPendingChecks();
    State& s = St();
    s.collection = false;
    s.overridePath.clear();
    s.lastFailedPath.clear();
    s.written.clear();
}

std::map<std::string, int> AnalyticsSdk::writtenCounts() {
    return St().written;
}

void AnalyticsSdk::LogEvent(const std::string& name) {
    LogEvent(name, {});
}

void AnalyticsSdk::LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
    State& s = St();
    if (!s.collection) return;
    const std::string path = outputPath();
    if (path.empty()) {
        if (s.lastFailedPath != "<none>") {
            s.lastFailedPath = "<none>";
            Log::Warning("Analytics: the preference store is in memory, so events are not kept");
        }
        return;
    }
    nlohmann::json params = nlohmann::json::array();
    for (const AnalyticsParameter& p : parameters) {
        nlohmann::json entry = {{"name", p.name}};
        if (const int64_t* i = std::get_if<int64_t>(&p.value)) {
            entry["type"] = "int";
            entry["value"] = *i;
        } else {
            entry["type"] = "string";
            entry["value"] = std::get<std::string>(p.value);
        }
        params.push_back(std::move(entry));
    }
    const nlohmann::json event = {{"event", name}, {"params", std::move(params)}, {"time", WallClock()}};
    // Invalid UTF-8 in a name is replaced rather than failing the whole event.
    std::string line = event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    line.push_back('\n');
    std::string error;
    if (!AppendLine(path, line, error)) {
        if (s.lastFailedPath != path) {
            s.lastFailedPath = path;
            Log::Warning("Analytics could not write " + path + ": " + error);
        }
        return;
    }
    // A write that works again re-arms the warning, so a later failure on the same path is logged
    // anew.
    if (s.lastFailedPath == path) s.lastFailedPath.clear();
    ++s.written[name];
}

}  // namespace demolab
