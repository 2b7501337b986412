#pragma once
// The game runner: command-line options, a run of the game scene on a given clock (scenario steps,
// settings overrides, the JSON report), and the headless run that ties them together.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Result.h"

namespace demolab {

class Scene;

struct RunnerOptions {
    bool headless = false;
    bool help = false;
    bool version = false;
    std::string prefsPath;  // "": $DEMOLAB_PREFS, then the user's data folder
    bool seedGiven = false;
    uint64_t seed = 1;
    long long frames = -1;         // -1: not given
    double seconds = -1;           // -1: not given
    std::string reportPath = "-";  // "-": standard output
    bool reportGiven = false;      // --report was given (a windowed run reports only then)
    std::string scenarioPath;
    std::vector<std::pair<std::string, std::string>> settings;  // --set Name.field=value, in order
    std::string screenshotPath;
    int windowWidth = 0;  // --window WxH; 0: not given
    int windowHeight = 0;
};

// Parses the arguments after the program name; the failure says what is wrong.
Status ParseRunnerArgs(const std::vector<std::string>& args, RunnerOptions& out);
std::string RunnerUsage();

// The process exit status of a run. Tests and scripts rely on these values.
inline constexpr int kExitOk = 0;
// The report could not be written (a windowed run also gives 1 when it could open no window or
// could not write its screenshot).
inline constexpr int kExitReportNotWritten = 1;
// A bad option or value, a scenario that cannot be read or is malformed, or a step that failed.
inline constexpr int kExitBadInput = 2;

inline constexpr float kHeadlessFrameSeconds = 1.f / 60.f;
// --window: the window's own minimum, and a size no display or frame buffer goes beyond.
inline constexpr int kMinWindowWidth = 640;
inline constexpr int kMinWindowHeight = 400;
inline constexpr int kMaxWindowSide = 8192;
inline constexpr double kDemoSeconds = 10.0;

// One run of the game scene. The windowed game drives it with real frame times, the headless run
// with kHeadlessFrameSeconds.
class GameSession {
  public:
    // Opens the preference store, seeds the random numbers, loads the scenario, builds the scene and
    // applies the settings. Fails with the message when an option or the scenario file is bad.
    static Result<std::unique_ptr<GameSession>> Create(const RunnerOptions& options);
    // The same in two halves, for a scene owned elsewhere (the windowed game): Prepare checks the
    // options and files and opens the store; BuildInto builds the game scene into `scene`.
    static Result<std::unique_ptr<GameSession>> Prepare(const RunnerOptions& options);
    Status BuildInto(Scene& scene);
    // Runs the scenario steps due by the real clock (Time::unscaledTime). False once a step failed
    // (error() says why) or the run is over.
    bool RunDueSteps();
    // The windowed game's frame was ticked: counts it and notes a quit the game asked for.
    void FrameTicked();
    // A window draws the frames: `screenshot` steps wait for the frame to be drawn and are written
    // by WriteScreenshots. Without a window they log that nothing is drawn.
    void SetDrawsFrames(bool draws);
    // Writes the frames that `screenshot` steps asked for, with `capture(path)` (false: failed,
    // which ends the run with the step named).
    void WriteScreenshots(const std::function<bool(const std::string& path)>& capture);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Runs the scenario steps that are due, then one frame of `realDelta` seconds. Returns false
    // once the run is over: the game asked to quit, or a step failed (error() says why).
    bool Tick(float realDelta);

    // Frames a headless run makes: --frames, --seconds at 60 frames a second, or the demo length
    // (long enough for the scenario's last step).
    long long plannedFrames() const;
    long long framesRun() const;
    bool quitRequested() const;
    const std::string& error() const;
    Scene& scene();

    // The run's report as one JSON object, pretty-printed.
    std::string ReportText() const;

    struct Impl;  // opaque; public so the runner's own actions can reach the running session

  private:
    GameSession();
    std::unique_ptr<Impl> impl_;
};

// Writes the report where the options say; returns kExitOk, or kExitReportNotWritten.
int WriteReport(const GameSession& session, const RunnerOptions& options, std::ostream& out,
                std::ostream& err);

// The whole headless run; returns the process exit status (kExitOk, kExitReportNotWritten,
// kExitBadInput). Messages go to `err`, a "-" report to `out`.
int RunHeadless(const RunnerOptions& options, std::ostream& out, std::ostream& err);

}  // namespace demolab
