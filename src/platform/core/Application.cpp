#include "platform/core/Application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <thread>

#include "platform/core/Log.h"

extern char** environ;

namespace demolab {
namespace {
// Atomic and lock-free: Quit may be called from a signal handler.
std::atomic<bool> g_quit{false};
static_assert(std::atomic<bool>::is_always_lock_free);
std::function<bool(const std::string&)> g_opener;

bool SpawnXdgOpen(const std::string& url) {
    // An address that starts like an option would be read as one by xdg-open.
    if (url.empty() || url[0] == '-') {
        Log::Warning("OpenURL refused the address \"" + url + "\"");
        return false;
    }
    pid_t pid = 0;
    std::string prog = "xdg-open";
    char* argv[] = {prog.data(), const_cast<char*>(url.c_str()), nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", 1, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", 1, 0);
    const int rc = posix_spawnp(&pid, "xdg-open", &fa, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) {
        Log::Warning("Could not open " + url + ": xdg-open is not available");
        return false;
    }
    // Reap it in the background so no zombie remains.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}
}  // namespace

int Application::targetFrameRate = -1;
bool Application::isHeadless = false;

void Application::Quit() {
    g_quit.store(true, std::memory_order_relaxed);
}
bool Application::quitRequested() {
    return g_quit.load(std::memory_order_relaxed);
}
void Application::ResetQuit() {
    g_quit = false;
}

bool Application::OpenURL(const std::string& url) {
    if (g_opener) return g_opener(url);
    return SpawnXdgOpen(url);
}
void Application::SetUrlOpener(std::function<bool(const std::string&)> opener) {
    g_opener = std::move(opener);
}

std::string Application::version() {
    return "0.1.0";
}

}  // namespace demolab
