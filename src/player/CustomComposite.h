#pragma once
// A 2D-vector binding composite: a stick scaled by a multiplier control and a fixed factor,
// value = stick * (multiplier * scaleFactor). Initialize registers it as "CustomComposite"; the
// map "Player" does not use it, other assets may ("CustomComposite(scaleFactor=2)").
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/InputComposite.h"

namespace demolab {

class CustomComposite final : public InputComposite {
  public:
    static constexpr int kStickPart = 0;       // "stick": a 2D vector
    static constexpr int kMultiplierPart = 1;  // "multiplier": a float
    float scaleFactor = 1.f;

    static void Initialize();  // registers the composite; calling it again is harmless

    std::vector<std::string> PartNames() const override { return {"stick", "multiplier"}; }
    bool SetParameter(std::string_view name, float value) override;
    InputValue Evaluate(const CompositeContext& context) const override;
};

}  // namespace demolab
