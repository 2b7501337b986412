/*
 * Turns a parsed name and its text parameters into an InputInteraction, or into a failure that
 * names the offending part. The kind is settled first, because both the default duration and the
 * accepted parameters depend on it.
 */
#include "platform/input/InputInteraction.h"

namespace demolab {

Result<InputInteraction> InputInteraction::Create(const NameAndParameters& desc) {
    InputInteraction out;
    if (EqualsIgnoreCase(desc.name, "press")) {
        out.kind = Kind::Press;
    } else if (EqualsIgnoreCase(desc.name, "hold")) {
        out.kind = Kind::Hold;
    } else if (EqualsIgnoreCase(desc.name, "tap")) {
        out.kind = Kind::Tap;
        // Replaces the struct's 0.4 s, which stays the default for hold.
        out.duration = 0.2f;
    } else {
        return Fail("unknown interaction \"" + desc.name + "\"");
    }
    for (const auto& [key, text] : desc.parameters) {
        auto v = NameAndParameters::ToFloat(text);
        bool ok = v.has_value();
        // Non-numeric text, a wrong key and an out-of-range value all fail alike. A fractional
        // behavior truncates: 1.7 becomes 1, ReleaseOnly.
        if (ok && EqualsIgnoreCase(key, "pressPoint") && *v > 0.f)
            out.pressPoint = *v;
        else if (ok && out.kind == Kind::Press && EqualsIgnoreCase(key, "behavior") && *v >= 0 && *v <= 2)
            out.behavior = static_cast<PressBehavior>(static_cast<int>(*v));
        else if (ok && out.kind != Kind::Press && EqualsIgnoreCase(key, "duration") && *v >= 0.f)
            out.duration = *v;
        else
            ok = false;
        if (!ok) {
            return Fail("bad parameter \"" + key + "\" of interaction \"" + desc.name + "\"");
        }
    }
    return out;
}

}  // namespace demolab
