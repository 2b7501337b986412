/*
 * Combines the values of several bound parts into one vector or axis value. A caller gets a
 * composite by name from Create, sets its parameters, then calls Evaluate, which reads the parts
 * through the context and changes nothing in the composite. Part numbers passed to the context are
 * positions in the PartNames list, so both must be changed together.
 */
#include "platform/input/InputComposite.h"

#include <cctype>
#include <cmath>
#include <map>

#include "platform/input/NameAndParameters.h"

namespace demolab {
namespace {

class Vector2Composite final : public InputComposite {
  public:
    std::vector<std::string> PartNames() const override { return {"up", "down", "left", "right"}; }
    bool SetParameter(std::string_view name, float value) override {
        // Fractions are cut off, so 1.5 selects mode 1; a refused value leaves the mode as it was.
        if (!EqualsIgnoreCase(name, "mode") || value < 0 || value > 2) return false;
        mode_ = static_cast<int>(value);
        return true;
    }
    InputValue Evaluate(const CompositeContext& c) const override {
        if (mode_ == 2)  // analogue: part values pass as they are
            return InputValue::Vec2({c.ReadFloat(3) - c.ReadFloat(2), c.ReadFloat(0) - c.ReadFloat(1)});
        // Digital modes count a part only from the default press point of 0.5: a stick at 0.4
        // gives 0, at 0.6 gives 1.
        auto b = [&](int part) { return c.ReadButton(part) ? 1.f : 0.f; };
        Vector2 v{b(3) - b(2), b(0) - b(1)};
        const float len = std::sqrt(v.x * v.x + v.y * v.y);
        // Up and right give (1, 1), of length 1.414, scaled to about (0.707, 0.707) so diagonals
        // are no stronger than straight directions. The length test avoids dividing by zero when
        // no part is held or opposite parts cancel out.
        if (mode_ == 0 && len > 0.f) v /= len;
        return InputValue::Vec2(v);
    }

  private:
    int mode_ = 0;
};

class AxisComposite final : public InputComposite {
  public:
    std::vector<std::string> PartNames() const override { return {"negative", "positive"}; }
    bool SetParameter(std::string_view name, float value) override {
        if (EqualsIgnoreCase(name, "minValue"))
            min_ = value;
        else if (EqualsIgnoreCase(name, "maxValue"))
            max_ = value;
        else if (EqualsIgnoreCase(name, "whichSideWins") && value >= 0 && value <= 2)
            side_ = static_cast<int>(value);
        else
            return false;
        return true;
    }
    InputValue Evaluate(const CompositeContext& c) const override {
        const float neg = c.ReadFloat(0), pos = c.ReadFloat(1);
        // Rest value, halfway between the limits. With limits 0 and 10 it is 5; positive at 0.5
        // gives 7.5 and negative at 1 gives 0.
        const float mid = (min_ + max_) * 0.5f;
        bool usePos = pos > 0.f, useNeg = neg > 0.f;
        if (usePos && useNeg) {
            if (side_ == 0) return InputValue::Float(mid);
            usePos = side_ == 1;
            useNeg = side_ == 2;
        }
        if (usePos) return InputValue::Float(mid + (max_ - mid) * pos);
        if (useNeg) return InputValue::Float(mid - (mid - min_) * neg);
        return InputValue::Float(mid);
    }

  private:
    float min_ = -1.f, max_ = 1.f;
    int side_ = 0;
};

// Map order that ignores case, so "2dvector" finds "2DVector"; a name that is a prefix of another
// sorts first.
struct LessIgnoreCase {
    bool operator()(const std::string& a, const std::string& b) const {
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
            // The cast matters because tolower is undefined for negative char values.
            const int x = std::tolower(static_cast<unsigned char>(a[i])),
                      y = std::tolower(static_cast<unsigned char>(b[i]));
            if (x != y) return x < y;
        }
        return a.size() < b.size();
    }
};

std::map<std::string, InputComposite::Factory, LessIgnoreCase>& Registry() {
    // Built on first use, so Register also works from static initialisers in other source files.
    static std::map<std::string, InputComposite::Factory, LessIgnoreCase> r = {
        {"2DVector", [] { return std::make_unique<Vector2Composite>(); }},
        {"1DAxis", [] { return std::make_unique<AxisComposite>(); }},
    };
    return r;
}

}  // namespace

void InputComposite::Register(std::string name, Factory factory) {
    Registry()[std::move(name)] = std::move(factory);
}

std::unique_ptr<InputComposite> InputComposite::Create(std::string_view name) {
    auto& r = Registry();
    auto it = r.find(std::string(name));
    // An empty factory counts as unknown, since calling an empty std::function would throw.
    if (it == r.end() || !it->second) return nullptr;
    return it->second();
}

}  // namespace demolab
