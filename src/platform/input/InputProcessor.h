#pragma once
// Value processors on bindings and actions: scale, invert, dead zones, clamp, normalise.
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Result.h"
#include "platform/input/InputControl.h"
#include "platform/input/NameAndParameters.h"

namespace demolab {

class InputProcessor {
  public:
    enum class Kind {
        Scale,
        ScaleVector2,
        Invert,
        InvertVector2,
        Clamp,
        AxisDeadzone,
        StickDeadzone,
        Normalize,
        NormalizeVector2
    };

    // Fails for an unknown processor or parameter, naming it.
    static Result<InputProcessor> Create(const NameAndParameters& desc);
    InputValue Apply(InputValue value) const;

  private:
    Kind kind_ = Kind::Scale;
    float a_ = 1.f, b_ = 1.f;  // meaning depends on the kind (factor/x/y/min/max)
};

InputValue ApplyProcessors(const std::vector<InputProcessor>& list, InputValue value);

}  // namespace demolab
