#pragma once
// One run of the game scene: the options it was started with, its scenario and the steps due, its
// clock of frames, its counters (RunStats on its scene) and how it ended. The windowed game drives
// it with its own frames, the headless run with kHeadlessFrameSeconds.
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "platform/core/Result.h"
#include "runner/RunnerOptions.h"

namespace demolab {

class Scene;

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

}  // namespace demolab
