// demolab: the game in a window, or the headless runner (see --help).
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Application.h"
#include "runner/GameSession.h"
#include "runner/HeadlessRun.h"
#include "runner/RunnerOptions.h"

#ifdef DEMOLAB_HAVE_WINDOW
#include "RenderReport.h"
#include "WindowPrefs.h"
#include "platform/app/WindowedApp.h"
#include "platform/input/InputSystem.h"
#include "platform/input/SdlInput.h"
#endif

namespace {

// SIGTERM and SIGINT end the game as its own quit does: the loop stops after the frame, OnApplicationQuit
// runs, the report is written and the exit status is 0. A second signal ends the process at once
// (a frame that never returns cannot be waited for).
void OnQuitSignal(int) {
    demolab::Application::Quit();
}
void InstallQuitSignals() {
    struct sigaction sa {};
    sa.sa_handler = OnQuitSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

bool HaveDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && x[0]) || (w && w[0]);
}

#ifdef DEMOLAB_HAVE_WINDOW
// The game in a window: the same session as a headless run. A scripted run (a scenario, a length,
// a screenshot) runs on the headless clock, so its results match a headless run's.
int RunInWindow(const demolab::RunnerOptions& options) {
    demolab::Result<std::unique_ptr<demolab::GameSession>> prepared = demolab::GameSession::Prepare(options);
    if (!prepared) {
        std::cerr << "demolab: " << prepared.message() << "\n";
        return demolab::kExitBadInput;
    }
    std::unique_ptr<demolab::GameSession> session = std::move(prepared).value();
    std::string error;  // why the scene could not be built
    const bool shot = !options.screenshotPath.empty();
    const bool lengthGiven = options.frames >= 0 || options.seconds >= 0;
    const bool scripted = shot || lengthGiven || !options.scenarioPath.empty();
    demolab::WindowedOptions w;
    w.title = "Demolab";
    w.screenshotPath = options.screenshotPath;
    w.hidden = shot;
    if (lengthGiven || !options.scenarioPath.empty())
        w.frames = static_cast<int>(std::clamp<long long>(session->plannedFrames(), 1, 1'000'000'000));
    // A scenario's "wait" steps lengthen its run while they hold.
    if (!shot && (lengthGiven || !options.scenarioPath.empty()))
        w.plannedFrames = [&] { return std::max<long long>(session->plannedFrames(), 1); };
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
        if (demolab::Status built = session->BuildInto(scene); !built) {
            error = built.message();
            demolab::Application::Quit();
        }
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
    int reportStatus = demolab::kExitOk;
    w.onEnd = [&](demolab::Scene&) {
        if (options.reportGiven && error.empty() && session->error().empty())
            reportStatus = demolab::WriteReport(*session, options, std::cout, std::cerr);
    };
    const int status = demolab::RunWindowed(w);
    demolab::ShutdownSdlInput();
    if (!error.empty() || !session->error().empty()) {
        std::cerr << "demolab: " << (error.empty() ? session->error() : error) << "\n";
        return demolab::kExitBadInput;
    }
    return status != demolab::kExitOk ? status : reportStatus;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    InstallQuitSignals();  // before SDL starts: it leaves a handler that is already set alone
    std::vector<std::string> args(argv + 1, argv + argc);
    demolab::RunnerOptions options;
    if (demolab::Status parsed = demolab::ParseRunnerArgs(args, options); !parsed) {
        std::cerr << "demolab: " << parsed.message() << "\nTry 'demolab --help'.\n";
        return demolab::kExitBadInput;
    }
    if (options.help) {
        std::cout << demolab::RunnerUsage();
        return demolab::kExitOk;
    }
    if (options.version) {
        std::cout << "demolab " << demolab::Application::version() << "\n";
        return demolab::kExitOk;
    }
    if (!options.screenshotPath.empty()) {
        if (options.headless) {
            std::cerr
                << "demolab: --screenshot draws a frame in a window and cannot be used with --headless\n";
            return demolab::kExitBadInput;
        }
#ifndef DEMOLAB_HAVE_WINDOW
        std::cerr << "demolab: --screenshot needs the windowed build, which this one is not\n";
        return demolab::kExitBadInput;
#endif
    }
    if (options.windowWidth > 0) {
        if (options.headless) {
            std::cerr << "demolab: --window sets the size of a window and cannot be used with --headless\n";
            return demolab::kExitBadInput;
        }
#ifndef DEMOLAB_HAVE_WINDOW
        std::cerr << "demolab: --window needs the windowed build, which this one is not\n";
        return demolab::kExitBadInput;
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
