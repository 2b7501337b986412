#include "player/CustomComposite.h"

#include <memory>

namespace demolab {

void CustomComposite::Initialize() {
    InputComposite::Register("CustomComposite", [] { return std::make_unique<CustomComposite>(); });
}

bool CustomComposite::SetParameter(std::string_view name, float value) {
    if (name != "scaleFactor") return false;
    scaleFactor = value;
    return true;
}

InputValue CustomComposite::Evaluate(const CompositeContext& context) const {
    const Vector2 stick = context.ReadVector2(kStickPart);
    const InputValue m = context.ReadPart(kMultiplierPart);
    // A float part carries its signed value in x; a 2D control used as multiplier counts by length.
    const float multiplier = m.is2D ? m.magnitude() : m.v.x;
    return InputValue::Vec2(stick * (multiplier * scaleFactor));
}

}  // namespace demolab
