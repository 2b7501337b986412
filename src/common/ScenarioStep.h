#pragma once
// One step of a scenario, {"at": seconds, "do": action, ...fields}, as the actions read it. Every
// read checks its field and fails with what is wrong ("\"level\" must be from 1 to 5, not 7"); the
// runner puts the step's place in front ("scenario play.json:4:3: step 2: ...").
//
//   Status CheckSpeed(const ScenarioStep& step) { return step.CheckInt("level", 1, 5); }
//   Status RunSpeed(const ScenarioStep& step) {
//       long long level = 0;
//       if (Status s = step.ReadInt("level", 1, 5, level); !s) return s;
//       ...
//   }
#include <cstddef>
#include <memory>
#include <string>

#include "platform/core/JsonReader.h"
#include "platform/core/Math.h"
#include "platform/core/Result.h"

namespace demolab {

// What a scenario may hold, in one place.
namespace scenario_limits {
// Metres from the origin of a point or offset: far beyond any level, well inside a float.
inline constexpr double kMaxPointComponent = 1e6;
// Seconds of a step's "at" (and of --seconds): far longer than any run.
inline constexpr double kMaxSeconds = 1e6;
// Metres of a blast's or an igniter's radius: more than any level is wide.
inline constexpr double kMaxRadius = 60.0;
// A scenario is a short script: megabytes of it are a wrong file (or /dev/zero), not a script.
inline constexpr size_t kMaxFileBytes = 16u << 20;
// Steps hold flat fields and [x, y, z] vectors. Deeper nesting is no scenario, and copying or
// printing it would recurse once per level.
inline constexpr int kMaxDepth = 16;
// Texts from the file quoted in a message are cut to this many characters.
inline constexpr size_t kMaxQuotedChars = 60;
}  // namespace scenario_limits

// A bound as the messages print it ("from -1000000 to 1000000", "from 0.01 to 60").
std::string LimitText(double d);

class ScenarioStep {
  public:
    // `value` is the step in its document (which must outlive the step); `index` its place in the
    // list, from 0.
    ScenarioStep(JsonValue value, size_t index);
    // A step from JSON text, for tests and tools that run one action by hand; the step keeps the
    // document. Fails with the parser's message.
    static Result<ScenarioStep> Parse(std::string text, std::string source = "step");

    size_t index() const { return index_; }
    const JsonValue& value() const { return value_; }
    // "<file>:<line>:<column>" where the step starts.
    std::string Place() const { return value_.Place(); }
    bool isObject() const { return value_.isObject(); }
    bool Has(const char* field) const;
    // The field as compact JSON, for a message ("comes after 2.0"); "" when it is not there.
    std::string Dump(const char* field) const;

    // Required fields: ok with the value in `out`, or what is wrong with the field, its name first.
    // Whole numbers may be written with a fraction of zero (2.0).
    Status ReadInt(const char* field, long long min, long long max, long long& out) const;
    Status ReadInt(const char* field, int min, int max, int& out) const;
    Status ReadNumber(const char* field, double min, double max, double& out) const;
    Status ReadNumber(const char* field, double min, double max, float& out) const;
    Status ReadBool(const char* field, bool& out) const;
    Status ReadText(const char* field, std::string& out) const;
    // [x, y, z] of numbers from -maxAbs to maxAbs.
    Status ReadVector(const char* field, double maxAbs, Vector3& out) const;
    // A place or a direction in the world: ReadVector within kMaxPointComponent.
    Status ReadPoint(const char* field, Vector3& out) const;

    // The same checks, for an action's check function.
    Status CheckInt(const char* field, long long min, long long max) const;
    Status CheckNumber(const char* field, double min, double max) const;
    Status CheckBool(const char* field) const;
    Status CheckText(const char* field) const;
    Status CheckVector(const char* field, double maxAbs) const;
    Status CheckPoint(const char* field) const;
    // Checks an optional number: ok when the field is left out or is a number in range.
    Status CheckOptionalNumber(const char* field, double min, double max) const;

    // An optional number whose range was checked: the field, or `fallback` when it is left out.
    float NumberOr(const char* field, float fallback) const;

  private:
    std::shared_ptr<const JsonDocument> owned_;  // only for a step parsed on its own
    JsonValue value_;
    size_t index_ = 0;
};

}  // namespace demolab
