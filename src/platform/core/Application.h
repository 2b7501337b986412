#pragma once
// Application services: quit, open a web address, target frame rate.
#include <functional>
#include <string>
#include <string_view>

namespace demolab {

class Application {
  public:
    // Ends the frame loop after the current frame. Safe to call from a signal handler.
    static void Quit();
    static bool quitRequested();
    static void ResetQuit();

    // Opens a web address with the platform's opener (the window layer installs SDL's), or with
    // xdg-open when there is none. Anything but a web address (IsWebAddress) is refused with a
    // warning. Returns false when it was refused or could not be started.
    static bool OpenURL(const std::string& url);
    // http or https, a host, and no spaces or control characters: nothing a launcher could take
    // for an option, a local file or a script.
    static bool IsWebAddress(std::string_view url);
    // Runs xdg-open on the address as one argument, never through a shell, and reaps it in the
    // background. False with the reason in `why` when it could not be started. Any thread.
    static bool OpenWithXdgOpen(const std::string& url, std::string& why);
    // The platform's opener; it is handed checked web addresses only.
    static void SetPlatformUrlOpener(std::function<bool(const std::string&)> opener);
    // Tests replace the launcher to see what would be opened.
    static void SetUrlOpener(std::function<bool(const std::string&)> opener);

    static int targetFrameRate;  // -1: as fast as vsync allows
    static bool isHeadless;
    static std::string version();
};

}  // namespace demolab
