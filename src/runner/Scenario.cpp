/*
 * Turns a scenario file into a list of timed steps, or into a single failure message. Load reads
 * the bytes under a size cap, parses them as JSON under a depth cap and passes each array element
 * through CheckStep with the actions' own checks switched off. CheckActions later sends the stored
 * steps through the same CheckStep with those checks on, so it has to follow a successful Load.
 * Both stop at the first bad step and word its failure through StepFault.
 */
#include "runner/Scenario.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "common/RunnerHooks.h"

namespace demolab {

namespace {

using namespace scenario_limits;

// A text of the file as JSON, escaped and cut short.
std::string Quoted(const std::string& s) {
    std::string q = nlohmann::json(s).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
    // The dump is pure ASCII, so the cut cannot split a multi-byte character. Four characters are
    // given up for the three dots and the closing quote, which makes a shortened text exactly
    // kMaxQuotedChars long.
    if (q.size() > kMaxQuotedChars) q = q.substr(0, kMaxQuotedChars - 4) + "...\"";
    return q;
}

Result<std::string> ReadScenarioFile(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        return Fail("the scenario " + path + " is a folder; give a scenario file");
    // Streams need not set errno, so it is cleared to keep an older error out of the message; if
    // it is still 0, ENOENT is reported.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Fail("cannot read the scenario file " + path + ": " + std::strerror(errno ? errno : ENOENT));
    std::string text;
    char buf[64 * 1024];
    // Read in pieces rather than by the file's size: pipes and devices have none.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        // The last read fails by coming up short, but gcount still counts its bytes: 100 KB
        // arrives as 64 KB and then 36 KB.
        text.append(buf, static_cast<size_t>(in.gcount()));
        if (text.size() > kMaxFileBytes)
            return Fail("scenario " + path + " is larger than " + std::to_string(kMaxFileBytes >> 20) +
                        " MB: not a scenario file");
    }
    // Reaching the end sets only eof and fail, so bad here means a real read error.
    if (in.bad())
        return Fail("cannot read the scenario file " + path + ": " + std::strerror(errno ? errno : EIO));
    return text;
}

std::string KnownActions() {
    std::string known;
    for (const std::string& n : ScenarioActionNames()) known += (known.empty() ? "" : ", ") + n;
    return known;
}

// The step's time and action into `at` and `action`. `actionChecks`: also the action's own check,
// which may need the built scene.
Status CheckStep(const ScenarioStep& s, double lastAt, bool actionChecks, double& at, std::string& action) {
    if (!s.isObject()) return Fail("a step must be an object like {\"at\": 1.5, \"do\": \"speed\", ...}");
    if (Status e = s.ReadNumber("at", 0.0, kMaxSeconds, at); !e) return e;
    if (Status e = s.ReadText("do", action); !e) return e;
    const ScenarioAction* a = FindScenarioAction(action);
    if (!a) return Fail("unknown action " + Quoted(action) + " (known: " + KnownActions() + ")");
    for (const std::string& f : a->required)
        if (!s.Has(f.c_str())) return Fail("\"" + action + "\" needs the field \"" + f + "\"");
    if (actionChecks && a->check) {
        Status e;
        try {
            // A check may throw on a field of the wrong type; the catch turns that into an
            // ordinary failure of this step.
            e = a->check(s);
        } catch (const std::exception& ex) {
            e = Fail(std::string("a field has the wrong type (") + ex.what() + ")");
        }
        if (!e) return e;
    }
    // Equal times pass: after a step at 2, another at 2 is accepted and one at 1.5 is refused.
    if (at < lastAt)
        return Fail("steps must be in time order, but \"at\" " + s.Dump("at") + " comes after " +
                    nlohmann::json(lastAt).dump());
    return Status();
}

}  // namespace

std::string StepFault(const ScenarioStep& step, const std::string& what) {
    return "scenario " + step.Place() + ": step " + std::to_string(step.index()) + ": " + what;
}

Result<Scenario> Scenario::Load(const std::string& path) {
    Result<std::string> text = ReadScenarioFile(path);
    if (!text) return text.status();
    if (text.value().find_first_not_of(" \t\r\n") == std::string::npos)
        return Fail("scenario " + path +
                    " is empty; write a JSON array of steps like [{\"at\": 1, \"do\": \"quit\"}]");
    Result<JsonDocument> parsed = JsonDocument::Parse(std::move(text).value(), path, {.maxDepth = kMaxDepth});
    if (!parsed) return Fail("scenario " + parsed.message());
    Scenario scenario;
    // The document moves into the scenario before its root is taken, so the steps are made from
    // the document the scenario keeps.
    scenario.doc_.emplace(std::move(parsed).value());
    const JsonValue root = scenario.doc_->root();
    if (!root.isArray()) return Fail("scenario " + root.Place() + ": must be a JSON array of steps");
    double lastAt = 0;
    scenario.steps_.reserve(root.size());
    for (size_t i = 0; i < root.size(); ++i) {
        TimedStep timed{ScenarioStep(root[i], i), 0.0, {}};
        if (Status e = CheckStep(timed.step, lastAt, false, timed.at, timed.action); !e)
            return Fail(StepFault(timed.step, e.message()));
        lastAt = timed.at;
        scenario.steps_.push_back(std::move(timed));
    }
    return scenario;
}

Status Scenario::CheckActions() const {
    double lastAt = 0;
    for (const TimedStep& timed : steps_) {
        // Scratch values: the time and action stored by Load stay as they are.
        double at = 0;
        std::string action;
        if (Status e = CheckStep(timed.step, lastAt, true, at, action); !e)
            return Fail(StepFault(timed.step, e.message()));
        lastAt = at;
    }
    return Status();
}

}  // namespace demolab
