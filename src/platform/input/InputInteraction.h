#pragma once
// Interactions shape how a binding's presses drive its action's phases: press (press only,
// release only, press and release), hold and tap.
#include <optional>
#include <string>

#include "platform/core/Result.h"
#include "platform/input/NameAndParameters.h"

namespace demolab {

enum class PressBehavior { PressOnly = 0, ReleaseOnly = 1, PressAndRelease = 2 };

struct InputInteraction {
    enum class Kind { Press, Hold, Tap };
    Kind kind = Kind::Press;
    PressBehavior behavior = PressBehavior::PressOnly;
    float pressPoint = 0.5f;
    float duration = 0.4f;  // hold: time to perform; tap: longest press that still counts

    static Result<InputInteraction> Create(const NameAndParameters& desc);
};

}  // namespace demolab
