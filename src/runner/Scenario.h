#pragma once
// A scenario file: read, parsed and its steps checked before the first frame, so that a bad step
// names itself and nothing runs.
#include <optional>
#include <string>
#include <vector>

#include "common/ScenarioStep.h"
#include "platform/core/JsonReader.h"
#include "platform/core/Result.h"

namespace demolab {

struct TimedStep {
    ScenarioStep step;
    double at = 0;  // seconds of real time on the run's clock
    std::string action;
};

class Scenario {
  public:
    Scenario() = default;  // no steps
    // Reads the file and checks the form of every step: an object with an "at" in time order and a
    // known "do" with the fields it needs. Fails with the file, or the step, named.
    static Result<Scenario> Load(const std::string& path);
    // The actions' own checks, once the scene is built: pack and level ranges come from the
    // catalogue. Still before the first frame.
    Status CheckActions() const;

    const std::vector<TimedStep>& steps() const { return steps_; }
    bool empty() const { return steps_.empty(); }

  private:
    std::optional<JsonDocument> doc_;  // the file, kept for the steps' places
    std::vector<TimedStep> steps_;
};

// "scenario <file>:<line>:<column>: step <n>: <what>", the step's own place in its file.
std::string StepFault(const ScenarioStep& step, const std::string& what);

}  // namespace demolab
