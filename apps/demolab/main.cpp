// demolab: the game in a window, or the headless runner (see --help).
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "platform/core/Application.h"
#include "scene/HeadlessRunner.h"

#ifdef DEMOLAB_HAVE_WINDOW
#include "platform/app/WindowedApp.h"
#endif

namespace {

bool HaveDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && x[0]) || (w && w[0]);
}

#ifdef DEMOLAB_HAVE_WINDOW
// Hands the runner's options to the windowed application, whichever of them it takes.
template <class W>
void FillWindowed(W& w, const demolab::RunnerOptions& o) {
    if constexpr (requires { w.runner = o; }) w.runner = o;
    if constexpr (requires { w.options = o; }) w.options = o;
    if constexpr (requires { w.screenshot = o.screenshotPath; }) w.screenshot = o.screenshotPath;
    if constexpr (requires { w.screenshotPath = o.screenshotPath; }) w.screenshotPath = o.screenshotPath;
    if constexpr (requires { w.frames = o.frames; }) w.frames = o.frames;
    if constexpr (requires { w.prefsPath = o.prefsPath; }) w.prefsPath = o.prefsPath;
    if constexpr (requires { w.seed = o.seed; }) w.seed = o.seed;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    demolab::RunnerOptions options;
    if (std::string error = demolab::ParseRunnerArgs(args, options); !error.empty()) {
        std::cerr << "demolab: " << error << "\nTry 'demolab --help'.\n";
        return 2;
    }
    if (options.help) {
        std::cout << demolab::RunnerUsage();
        return 0;
    }
    if (options.version) {
        std::cout << "demolab " << demolab::Application::version() << "\n";
        return 0;
    }
    if (!options.screenshotPath.empty()) {
        if (options.headless) {
            std::cerr
                << "demolab: --screenshot draws a frame in a window and cannot be used with --headless\n";
            return 2;
        }
#ifndef DEMOLAB_HAVE_WINDOW
        std::cerr << "demolab: --screenshot needs the windowed build, which this one is not\n";
        return 2;
#endif
    }
#ifdef DEMOLAB_HAVE_WINDOW
    if (!options.headless && (HaveDisplay() || !options.screenshotPath.empty())) {
        demolab::WindowedOptions w;
        FillWindowed(w, options);
        return demolab::RunWindowed(w);
    }
#endif
    if (!options.headless)
        std::cerr << "demolab: " << (HaveDisplay() ? "this build has no window" : "no display")
                  << ": running the "
                  << "headless demo\n";
    return demolab::RunHeadless(options, std::cout, std::cerr);
}
