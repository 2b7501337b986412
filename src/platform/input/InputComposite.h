#pragma once
// Composite bindings: several part controls combined into one value. Built in: "2DVector"
// (parts up/down/left/right; parameter mode: 0 digital normalised (default), 1 digital, 2 analogue)
// and "1DAxis" (parts negative/positive; minValue, maxValue, whichSideWins 0 neither/1 positive/2
// negative). Game code adds its own with Register.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/InputControl.h"

namespace demolab {

// What a composite reads: the current values of its parts. Several controls bound to one part:
// the one with the largest magnitude wins.
class CompositeContext {
  public:
    virtual ~CompositeContext() = default;
    virtual InputValue ReadPart(int part) const = 0;
    float ReadFloat(int part) const { return ReadPart(part).magnitude(); }
    Vector2 ReadVector2(int part) const { return ReadPart(part).v; }
    bool ReadButton(int part, float pressPoint = 0.5f) const { return ReadFloat(part) >= pressPoint; }
};

class InputComposite {
  public:
    virtual ~InputComposite() = default;
    virtual std::vector<std::string> PartNames() const = 0;
    // False for a parameter the composite does not know.
    virtual bool SetParameter(std::string_view name, float value) = 0;
    virtual InputValue Evaluate(const CompositeContext& context) const = 0;

    using Factory = std::function<std::unique_ptr<InputComposite>()>;
    static void Register(std::string name, Factory factory);  // replaces a composite of that name
    static std::unique_ptr<InputComposite> Create(std::string_view name);  // null when unknown
};

}  // namespace demolab
