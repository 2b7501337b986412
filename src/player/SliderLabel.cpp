/*
 * Keeps a text in step with a slider by two routes, the change event and a per-frame comparison
 * with the value last printed; both end in Refresh.
 */
#include "player/SliderLabel.h"

#include <string>

#include "platform/core/GameObject.h"
#include "platform/ui/Widgets.h"

namespace demolab {

void SliderLabel::Awake() {
    if (!_slider) _slider = GetComponent<Slider>();
    if (Slider* s = _slider.get()) {
        Ref<SliderLabel> self(this);
        s->onValueChanged.AddListener([self](float) {
            if (SliderLabel* l = self.get()) l->Refresh();
        });
    }
}

void SliderLabel::Start() {
    Refresh();
}

void SliderLabel::LateUpdate() {
    if (Slider* s = _slider.get(); s && s->value() != shown_) Refresh();
}

void SliderLabel::Refresh() {
    Slider* s = _slider.get();
    Text* t = _labelT.get();
    // Leaving before shown_ is updated lets LateUpdate try again on later frames.
    if (!s || !t) return;
    shown_ = s->value();
    t->text = std::to_string(static_cast<int>(_multLabel * s->value() + kRoundingNudge));
}

}  // namespace demolab
