// demolab: the game in a window, or the headless runner (see --help).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Application.h"
#include "scene/HeadlessRunner.h"

#ifdef DEMOLAB_HAVE_WINDOW
#include "RenderReport.h"
#include "WindowPrefs.h"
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
// The game in a window: the same session as a headless run. A scripted run (a scenario, a length,
// a screenshot) runs on the headless clock, so its results match a headless run's.
int RunInWindow(const demolab::RunnerOptions& options) {
    std::string error;
    std::unique_ptr<demolab::GameSession> session = demolab::GameSession::Prepare(options, error);
    if (!session) {
        std::cerr << "demolab: " << error << "\n";
        return 2;
    }
    const bool shot = !options.screenshotPath.empty();
    const bool lengthGiven = options.frames >= 0 || options.seconds >= 0;
    const bool scripted = shot || lengthGiven || !options.scenarioPath.empty();
    demolab::WindowedOptions w;
    w.title = "Demolab";
    w.screenshotPath = options.screenshotPath;
    w.hidden = shot;
    if (lengthGiven || !options.scenarioPath.empty())
        w.frames = static_cast<int>(std::clamp<long long>(session->plannedFrames(), 1, 1'000'000'000));
    if (scripted) w.fixedFrameTime = demolab::kHeadlessFrameSeconds;
    if (options.windowWidth > 0) {
        w.width = options.windowWidth;
        w.height = options.windowHeight;
    } else if (!scripted) {
        // Play: the window as the player left it, fitted to today's desktop.
        const demolab::WindowPrefs stored = demolab::LoadWindowPrefs();
        w.width = stored.width;
        w.height = stored.height;
        w.fullscreen = stored.fullscreen;
        w.fitToDesktop = true;
        w.onWindowState = [](int width, int height, bool fullscreen) {
            demolab::SaveWindowPrefs({width, height, fullscreen});
        };
    } else {
        w.fitToDesktop = !shot;  // pictures of a hidden window keep their size
    }
    session->SetDrawsFrames(true);
    w.buildScene = [&](demolab::Scene& scene) {
        if (!session->BuildInto(scene, error)) demolab::Application::Quit();
        demolab::RegisterRenderReport();
    };
    w.onBeginFrame = [&] {
        if (!session->RunDueSteps()) demolab::Application::Quit();
    };
    w.onSdlEvent = [](const void* e) { demolab::FeedSdlEvent(e); };
    w.onBeforeTick = [] { demolab::InputSystem::Update(); };
    w.onAfterTick = [&] {
        demolab::ApplySdlCursorState();
        session->FrameTicked();
    };
    w.onFrameDrawn = [&](const std::function<bool(const std::string&)>& capture) {
        demolab::RecordRenderFrame(demolab::WindowedApp::lastStats());
        session->WriteScreenshots(capture);
    };
    int reportStatus = 0;
    w.onEnd = [&](demolab::Scene&) {
        if (options.reportGiven && error.empty() && session->error().empty())
            reportStatus = demolab::WriteReport(*session, options, std::cout, std::cerr);
    };
    const int status = demolab::RunWindowed(w);
    demolab::ShutdownSdlInput();
    if (!error.empty() || !session->error().empty()) {
        std::cerr << "demolab: " << (error.empty() ? session->error() : error) << "\n";
        return 2;
    }
    return status != 0 ? status : reportStatus;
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
    if (options.windowWidth > 0) {
        if (options.headless) {
            std::cerr << "demolab: --window sets the size of a window and cannot be used with --headless\n";
            return 2;
        }
#ifndef DEMOLAB_HAVE_WINDOW
        std::cerr << "demolab: --window needs the windowed build, which this one is not\n";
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
