// demolab: the game in a window, or the headless runner (see --help).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Application.h"
#include "scene/HeadlessRunner.h"

#ifdef DEMOLAB_HAVE_WINDOW
#include "platform/app/WindowedApp.h"
#include "platform/input/InputSystem.h"
#include "platform/input/SdlInput.h"
#endif

namespace {

bool HaveDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && x[0]) || (w && w[0]);
}

#ifdef DEMOLAB_HAVE_WINDOW
// The game in a window: the same session as a headless run, on the window's clock.
int RunInWindow(const demolab::RunnerOptions& options) {
    std::string error;
    std::unique_ptr<demolab::GameSession> session = demolab::GameSession::Prepare(options, error);
    if (!session) {
        std::cerr << "demolab: " << error << "\n";
        return 2;
    }
    demolab::WindowedOptions w;
    w.title = "Demolab";
    w.screenshotPath = options.screenshotPath;
    if (options.frames > 0) w.frames = static_cast<int>(std::min<long long>(options.frames, 1'000'000'000));
    if (options.seconds > 0) w.frames = static_cast<int>(std::llround(options.seconds * 60));
    if (!options.screenshotPath.empty()) {
        w.hidden = true;
        w.fixedFrameTime = demolab::kHeadlessFrameSeconds;  // repeatable pictures
    }
    w.buildScene = [&](demolab::Scene& scene) {
        if (!session->BuildInto(scene, error)) demolab::Application::Quit();
    };
    w.onBeginFrame = [&] {
        if (!session->RunDueSteps()) demolab::Application::Quit();
    };
    w.onSdlEvent = [](const void* e) { demolab::FeedSdlEvent(e); };
    w.onBeforeTick = [] { demolab::InputSystem::Update(); };
    w.onAfterTick = [] { demolab::ApplySdlCursorState(); };
    const int status = demolab::RunWindowed(w);
    demolab::ShutdownSdlInput();
    if (!error.empty() || !session->error().empty()) {
        std::cerr << "demolab: " << (error.empty() ? session->error() : error) << "\n";
        return 2;
    }
    return status;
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
        return RunInWindow(options);
    }
#endif
    if (!options.headless)
        std::cerr << "demolab: " << (HaveDisplay() ? "this build has no window" : "no display")
                  << ": running the "
                  << "headless demo\n";
    return demolab::RunHeadless(options, std::cout, std::cerr);
}
