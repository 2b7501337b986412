/*
 * Reads and checks the fields of one scenario step. Each Read method finds its field through
 * Field, tests type and range, and writes the output as its last act, so a failed read leaves the
 * caller's variable as it was. The Check methods run the matching Read into a throwaway local, so
 * validation at load time and reading at run time apply the same rules and give the same messages.
 * Failures come back as a Status whose text names the field.
 */
#include "common/ScenarioStep.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace demolab {

namespace {

std::string Missing(const char* field) {
    return std::string("missing field \"") + field + "\"";
}

std::string Named(const char* field, const std::string& what) {
    return std::string("\"") + field + "\" " + what;
}

// The library's value of a field, or null when the step has no such field (or is no object).
const nlohmann::json* Field(const JsonValue& step, const char* field) {
    if (!step.isObject()) return nullptr;
    const nlohmann::json& j = step.json();
    auto it = j.find(field);
    return it == j.end() ? nullptr : &*it;
}

}  // namespace

std::string LimitText(double d) {
    char buf[32];
    // Ten significant digits print 1000000 in full, where plain %g would give 1e+06, and drop
    // trailing zeros, where std::to_string would turn 0.01 into 0.010000.
    std::snprintf(buf, sizeof buf, "%.10g", d);
    return buf;
}

ScenarioStep::ScenarioStep(JsonValue value, size_t index) : value_(std::move(value)), index_(index) {}

Result<ScenarioStep> ScenarioStep::Parse(std::string text, std::string source) {
    Result<JsonDocument> doc =
        JsonDocument::Parse(std::move(text), std::move(source), {.maxDepth = scenario_limits::kMaxDepth});
    if (!doc) return doc.status();
    // The document moves to its final place on the heap before root() is taken, since the step's
    // value must not outlive or lose the document it belongs to. Copies of the step share that
    // document.
    auto owned = std::make_shared<const JsonDocument>(std::move(doc).value());
    ScenarioStep step(owned->root(), 0);
    step.owned_ = std::move(owned);
    return step;
}

bool ScenarioStep::Has(const char* field) const {
    return Field(value_, field) != nullptr;
}

std::string ScenarioStep::Dump(const char* field) const {
    const nlohmann::json* v = Field(value_, field);
    // Indent -1 gives one line, non-ASCII characters are escaped, and invalid UTF-8 is replaced,
    // where the default handler would throw in the middle of building a message.
    return v ? v->dump(-1, ' ', true, nlohmann::json::error_handler_t::replace) : std::string();
}

Status ScenarioStep::ReadInt(const char* field, long long min, long long max, long long& out) const {
    const nlohmann::json* v = Field(value_, field);
    if (!v) return Fail(Missing(field));
    // 4.0 is stored as a float but equals its floor, so it passes; 4.5 floors to 4 and fails.
    // Infinity equals its own floor, hence the isfinite test.
    const bool integral =
        v->is_number_integer() || (v->is_number_float() && std::isfinite(v->get<double>()) &&
                                   std::floor(v->get<double>()) == v->get<double>());
    if (!integral) return Fail(Named(field, "must be a whole number"));
    // The range is tested as a double before any cast, so a value such as 1e30 is refused here and
    // never reaches the conversion to long long.
    const double d = v->get<double>();
    if (d < static_cast<double>(min) || d > static_cast<double>(max))
        return Fail(Named(field, "must be from " + std::to_string(min) + " to " + std::to_string(max) +
                                     ", not " + v->dump()));
    // A stored integer is read directly, because going through the double would lose digits above
    // 2^53.
    out = v->is_number_integer() ? v->get<long long>() : static_cast<long long>(d);
    return Status();
}

Status ScenarioStep::ReadInt(const char* field, int min, int max, int& out) const {
    long long n = 0;
    // The bounds are ints, so a value that passed them fits the narrowing cast below.
    if (Status s = ReadInt(field, static_cast<long long>(min), static_cast<long long>(max), n); !s) return s;
    out = static_cast<int>(n);
    return Status();
}

Status ScenarioStep::ReadNumber(const char* field, double min, double max, double& out) const {
    const nlohmann::json* v = Field(value_, field);
    if (!v) return Fail(Missing(field));
    // NaN would slip through the range test below, where both comparisons are false for it.
    if (!v->is_number() || !std::isfinite(v->get<double>())) return Fail(Named(field, "must be a number"));
    const double d = v->get<double>();
    if (d < min || d > max)
        return Fail(
            Named(field, "must be from " + LimitText(min) + " to " + LimitText(max) + ", not " + v->dump()));
    out = d;
    return Status();
}

Status ScenarioStep::ReadNumber(const char* field, double min, double max, float& out) const {
    double d = 0;
    // Success here proves that the field exists and is a number, which is why the second lookup
    // below can be dereferenced unchecked.
    if (Status s = ReadNumber(field, min, max, d); !s) return s;
    out = Field(value_, field)->get<float>();  // as the library narrows it, so runs stay as they were
    return Status();
}

Status ScenarioStep::ReadBool(const char* field, bool& out) const {
    const nlohmann::json* v = Field(value_, field);
    if (!v) return Fail(Missing(field));
    if (!v->is_boolean()) return Fail(Named(field, "must be true or false"));
    out = v->get<bool>();
    return Status();
}

Status ScenarioStep::ReadText(const char* field, std::string& out) const {
    const nlohmann::json* v = Field(value_, field);
    if (!v) return Fail(Missing(field));
    if (!v->is_string()) return Fail(Named(field, "must be a text"));
    out = v->get<std::string>();
    return Status();
}

Status ScenarioStep::ReadVector(const char* field, double maxAbs, Vector3& out) const {
    const nlohmann::json* v = Field(value_, field);
    if (!v) return Fail(Missing(field));
    if (!v->is_array() || v->size() != 3) return Fail(Named(field, "must be [x, y, z]"));
    for (const nlohmann::json& e : *v)
        if (!e.is_number() || !(std::abs(e.get<double>()) <= maxAbs))
            return Fail(Named(field, "must be [x, y, z] of numbers from " + LimitText(-maxAbs) + " to " +
                                         LimitText(maxAbs)));
    out = Vector3((*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>());
    return Status();
}

Status ScenarioStep::ReadPoint(const char* field, Vector3& out) const {
    return ReadVector(field, scenario_limits::kMaxPointComponent, out);
}

Status ScenarioStep::CheckInt(const char* field, long long min, long long max) const {
    // The type of the local picks the overload: long long here, double in CheckNumber.
    long long n = 0;
    return ReadInt(field, min, max, n);
}

Status ScenarioStep::CheckNumber(const char* field, double min, double max) const {
    double d = 0;
    return ReadNumber(field, min, max, d);
}

Status ScenarioStep::CheckBool(const char* field) const {
    bool b = false;
    return ReadBool(field, b);
}

Status ScenarioStep::CheckText(const char* field) const {
    std::string s;
    return ReadText(field, s);
}

Status ScenarioStep::CheckVector(const char* field, double maxAbs) const {
    Vector3 v(0.f);
    return ReadVector(field, maxAbs, v);
}

Status ScenarioStep::CheckPoint(const char* field) const {
    Vector3 v(0.f);
    return ReadPoint(field, v);
}

Status ScenarioStep::CheckOptionalNumber(const char* field, double min, double max) const {
    // Only an absent field is skipped; one that is present with the wrong type, null included,
    // still fails.
    return Has(field) ? CheckNumber(field, min, max) : Status();
}

float ScenarioStep::NumberOr(const char* field, float fallback) const {
    const nlohmann::json* v = Field(value_, field);
    // No range test here, and a field that is not a number also yields the fallback, so a wrong
    // type goes unnoticed unless the action's check has refused it.
    return v && v->is_number() ? v->get<float>() : fallback;
}

}  // namespace demolab
