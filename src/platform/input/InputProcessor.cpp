/*
 * Builds value processors from a table of names, parameter names and defaults, then runs them on
 * input values. Create copies the matching row's defaults into two floats and overwrites them from
 * the description; Apply reads those floats according to the kind. ApplyProcessors feeds each
 * result into the next processor, so list order matters: 0.8 scaled by 2 and then clamped to 0..1
 * gives 1, while the reverse order gives 1.6.
 */
#include "platform/input/InputProcessor.h"

#include <algorithm>
#include <cmath>

namespace demolab {
namespace {
struct ProcessorKind {
    std::string_view name;
    InputProcessor::Kind kind;
    std::string_view paramA, paramB;
    float defA, defB;
};
// An empty parameter name marks a slot the processor does not accept; its default is then just
// filler.
constexpr ProcessorKind kProcessorKinds[] = {
    {"scale", InputProcessor::Kind::Scale, "factor", "", 1.f, 0.f},
    {"scaleVector2", InputProcessor::Kind::ScaleVector2, "x", "y", 1.f, 1.f},
    {"invert", InputProcessor::Kind::Invert, "", "", 0.f, 0.f},
    {"invertVector2", InputProcessor::Kind::InvertVector2, "invertX", "invertY", 1.f, 1.f},
    {"clamp", InputProcessor::Kind::Clamp, "min", "max", 0.f, 1.f},
    {"axisDeadzone", InputProcessor::Kind::AxisDeadzone, "min", "max", 0.125f, 0.925f},
    {"stickDeadzone", InputProcessor::Kind::StickDeadzone, "min", "max", 0.125f, 0.925f},
    {"normalize", InputProcessor::Kind::Normalize, "min", "max", 0.f, 1.f},
    {"normalizeVector2", InputProcessor::Kind::NormalizeVector2, "", "", 0.f, 0.f},
};

// Rescales what lies between the limits so output starts at 0 instead of jumping: with 0.125 and
// 0.925, an input of -0.525 gives -(0.4 / 0.8) = -0.5.
float Deadzone(float v, float lo, float hi) {
    const float a = std::fabs(v);
    if (a < lo) return 0.f;
    // An empty range would divide by zero or less, so it becomes a step from 0 to full.
    if (hi <= lo) return std::copysign(1.f, v);
    return std::copysign(std::min((a - lo) / (hi - lo), 1.f), v);
}
}  // namespace

Result<InputProcessor> InputProcessor::Create(const NameAndParameters& desc) {
    for (const ProcessorKind& s : kProcessorKinds) {
        if (!EqualsIgnoreCase(s.name, desc.name)) continue;
        InputProcessor p;
        p.kind_ = s.kind;
        p.a_ = s.defA;
        p.b_ = s.defB;
        for (const auto& [key, text] : desc.parameters) {
            auto value = NameAndParameters::ToFloat(text);
            // The empty check keeps a blank key from matching an unused slot.
            const bool isA = !s.paramA.empty() && EqualsIgnoreCase(key, s.paramA);
            const bool isB = !s.paramB.empty() && EqualsIgnoreCase(key, s.paramB);
            if ((!isA && !isB) || !value) {
                return Fail("bad parameter \"" + key + "\" of processor \"" + desc.name + "\"");
            }
            (isA ? p.a_ : p.b_) = *value;
        }
        return p;
    }
    return Fail("unknown processor \"" + desc.name + "\"");
}

InputValue InputProcessor::Apply(InputValue in) const {
    InputValue out = in;
    switch (kind_) {
        case Kind::Scale:
            out.v *= a_;
            break;
        case Kind::ScaleVector2:
            out.v = {in.v.x * a_, in.v.y * b_};
            break;
        case Kind::Invert:
            out.v = -in.v;
            break;
        case Kind::InvertVector2:
            out.v = {a_ != 0.f ? -in.v.x : in.v.x, b_ != 0.f ? -in.v.y : in.v.y};
            break;
        case Kind::Clamp:
            // std::clamp needs low <= high, so with min above max every input becomes min.
            out.v.x = std::clamp(in.v.x, a_, std::max(a_, b_));
            break;
        case Kind::AxisDeadzone:
            out.v.x = Deadzone(in.v.x, a_, b_);
            break;
        case Kind::StickDeadzone: {
            const float m = in.magnitude();
            if (m <= 0.f) break;
            // Scaling by the ratio of new to old length changes the length but keeps the
            // direction; zero length left above, before the division.
            out.v = in.v * (Deadzone(m, a_, b_) / m);
            break;
        }
        case Kind::Normalize:
            out.v.x = b_ > a_ ? std::clamp((in.v.x - a_) / (b_ - a_), 0.f, 1.f) : 0.f;
            break;
        case Kind::NormalizeVector2: {
            const float m = in.magnitude();
            if (m > 0.f) out.v = in.v / m;
            break;
        }
    }
    return out;
}

InputValue ApplyProcessors(const std::vector<InputProcessor>& list, InputValue value) {
    for (const InputProcessor& p : list) value = p.Apply(value);
    return value;
}

}  // namespace demolab
