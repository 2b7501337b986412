#include "platform/ui/Widgets.h"

#include <cmath>

#include "platform/core/GameObject.h"

namespace demolab {

void Button::Press() {
    if (interactable && isActiveAndEnabled()) onClick.Invoke();
}

void Toggle::SetIsOn(bool on) {
    if (on == isOn_) return;
    isOn_ = on;
    onValueChanged.Invoke(on);
}

float Slider::Clean(float v) const {
    const float lo = minValue < maxValue ? minValue : maxValue;
    const float hi = minValue < maxValue ? maxValue : minValue;
    if (v < lo) v = lo;
    if (v > hi) v = hi;
    if (wholeNumbers) v = std::round(v);
    return v;
}
void Slider::SetValue(float v) {
    v = Clean(v);
    if (v == value_) return;
    value_ = v;
    onValueChanged.Invoke(v);
}
void Slider::SetValueWithoutNotify(float v) {
    value_ = Clean(v);
}
float Slider::normalizedValue() const {
    return maxValue == minValue ? 0.f : (value_ - minValue) / (maxValue - minValue);
}

void InputField::SetText(const std::string& t) {
    std::string v = t;
    if (characterLimit > 0 && static_cast<int>(v.size()) > characterLimit)
        v.resize(static_cast<size_t>(characterLimit));
    if (v == text_) return;
    text_ = v;
    onValueChanged.Invoke(text_);
}
void InputField::SetTextWithoutNotify(const std::string& t) {
    text_ = t;
    if (characterLimit > 0 && static_cast<int>(text_.size()) > characterLimit)
        text_.resize(static_cast<size_t>(characterLimit));
}

}  // namespace demolab
