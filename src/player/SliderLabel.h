#pragma once
// Prints a slider's value next to it: the integer part of multiplier * value (+0.001 so that a
// value stored as 2.9999 still reads 3).
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace demolab {

class Slider;
class Text;

class SliderLabel : public Component {
    DEMOLAB_COMPONENT(SliderLabel)
  public:
    static constexpr float kRoundingNudge = 0.001f;

    Ref<Text> _labelT;
    float _multLabel = 1.f;
    Ref<Slider> _slider;  // found on the same object when created

  private:
    float shown_ = -1e30f;
    void Awake() override;
    void Start() override;
    // A silent set (a restored setting) raises no change: the label catches up here.
    void LateUpdate() override;
    void Refresh();
};

}  // namespace demolab
