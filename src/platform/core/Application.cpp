#include "platform/core/Application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <cctype>
#include <thread>

#include "platform/core/Log.h"

extern char** environ;

namespace demolab {
namespace {
// Atomic and lock-free: Quit may be called from a signal handler.
std::atomic<bool> g_quit{false};
static_assert(std::atomic<bool>::is_always_lock_free);
std::function<bool(const std::string&)> g_opener;          // a test's
std::function<bool(const std::string&)> g_platformOpener;  // the window layer's

// The address as a log line may show it: control characters replaced, long ones cut.
std::string Printable(std::string_view url) {
    std::string out(url.substr(0, 200));
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return url.size() > 200 ? out + "..." : out;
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

bool Application::IsWebAddress(std::string_view url) {
    constexpr size_t kLongest = 2048;
    if (url.size() > kLongest) return false;
    size_t schemeEnd = 0;
    for (std::string_view scheme : {"http://", "https://"}) {
        if (url.size() < scheme.size()) continue;
        bool same = true;
        for (size_t i = 0; i < scheme.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(url[i])) == scheme[i];
        if (same) schemeEnd = scheme.size();
    }
    if (schemeEnd == 0) return false;
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    const size_t hostEnd = url.find_first_of("/?#", schemeEnd);
    const std::string_view host =
        url.substr(schemeEnd, hostEnd == std::string_view::npos ? url.npos : hostEnd - schemeEnd);
    return !host.empty();
}

bool Application::OpenWithXdgOpen(const std::string& url, std::string& why) {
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
        why = "Could not open " + Printable(url) + ": xdg-open is not available";
        return false;
    }
    // Reap it in the background so no zombie remains.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

bool Application::OpenURL(const std::string& url) {
    if (!IsWebAddress(url)) {
        Log::Warning("OpenURL refused \"" + Printable(url) + "\": only http and https addresses are opened");
        return false;
    }
    if (g_opener) return g_opener(url);
    if (g_platformOpener) return g_platformOpener(url);
    std::string why;
    if (OpenWithXdgOpen(url, why)) return true;
    Log::Warning(why);
    return false;
}
void Application::SetPlatformUrlOpener(std::function<bool(const std::string&)> opener) {
    g_platformOpener = std::move(opener);
}
void Application::SetUrlOpener(std::function<bool(const std::string&)> opener) {
    g_opener = std::move(opener);
}

std::string Application::version() {
    return "0.1.0";
}

}  // namespace demolab
