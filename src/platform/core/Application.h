#pragma once
// Application services: quit, open a web address, target frame rate.
#include <functional>
#include <string>

namespace demolab {

class Application {
  public:
    // Ends the frame loop after the current frame. Safe to call from a signal handler.
    static void Quit();
    static bool quitRequested();
    static void ResetQuit();

    // Opens the address with the desktop's handler (xdg-open); the address is passed as one
    // argument, never through a shell. Returns false when it could not be started.
    static bool OpenURL(const std::string& url);
    // Tests replace the launcher to see what would be opened.
    static void SetUrlOpener(std::function<bool(const std::string&)> opener);

    static int targetFrameRate;  // -1: as fast as vsync allows
    static bool isHeadless;
    static std::string version();
};

}  // namespace demolab
