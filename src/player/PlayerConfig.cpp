/*
 * Binds sliders and toggles to stored settings and passes their values on through onChange. Init
 * subscribes to the widget and then calls Load, which takes the stored value, sets the widget
 * silently and invokes onChange. From then on a move of the widget reaches Changed, which stores
 * the value and invokes onChange again. Start runs this for every item, so a listener added to
 * onChange after Start misses the restored value.
 */
#include "player/PlayerConfig.h"

#include "common/PlayerPrefKeys.h"
#include "platform/core/Application.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Widgets.h"

namespace demolab {

// ---------------------------------------------------------------- sliders

void ConfigSlider::Init() {
    // The listener keeps this item's address, so the item must stay in place while the slider can
    // call it; a second Init would handle each move twice.
    if (Slider* s = slider.get()) s->onValueChanged.AddListener([this](float v) { Changed(v); });
    Load();
}

void ConfigSlider::Load() {
    if (saveValue) value = PreferenceStore::GetFloat(name, value);
    // A notifying set would run Changed, which writes the value back and invokes onChange a second
    // time.
    if (Slider* s = slider.get()) s->SetValueWithoutNotify(value);
    onChange.Invoke(value);
}

void ConfigSlider::Changed(float v) {
    value = v;
    if (saveValue) PreferenceStore::SetFloat(name, value);
    onChange.Invoke(value);
}

void ConfigIntSlider::Init() {
    if (Slider* s = slider.get()) s->onValueChanged.AddListener([this](float v) { Changed(v); });
    Load();
}

void ConfigIntSlider::Load() {
    if (saveValue) value = PreferenceStore::GetInt(name, value);
    if (Slider* s = slider.get()) s->SetValueWithoutNotify(static_cast<float>(value));
    onChange.Invoke(value);
}

void ConfigIntSlider::Changed(float v) {
    value = static_cast<int>(v);  // towards zero: 3.9 is 3
    if (saveValue) PreferenceStore::SetInt(name, value);
    onChange.Invoke(value);
}

// ---------------------------------------------------------------- toggles

void ConfigToggle::Init() {
    for (const Ref<Toggle>& r : toggles)
        if (Toggle* t = r.get()) {
            // The callback holds its own reference, so a toggle that is gone by then is skipped.
            Ref<Toggle> self = r;
            t->onValueChanged.AddListener([this, self](bool) {
                if (Toggle* tt = self.get()) Changed(tt->isOn());
            });
        }
    Load();
}

// With a default of on, the first run writes both keys. Switching off deletes only the name key,
// so the next Load finds the marker alone and gives off, not the default.
void ConfigToggle::Load() {
    if (saveValue) {
        const std::string marker = name + prefkeys::kEverSaveSuffix;
        if (PreferenceStore::HasKey(marker)) {
            value = PreferenceStore::HasKey(name);
        } else {
            // First run: the authored default is written once.
            if (value) PreferenceStore::SetString(name, "");
            PreferenceStore::SetString(marker, "");
        }
    }
    for (const Ref<Toggle>& r : toggles)
        if (Toggle* t = r.get()) t->SetIsOnWithoutNotify(value);
    onChange.Invoke(value);
}

// The setting's other toggles follow silently; a notifying set could call Changed again from
// inside itself.
void ConfigToggle::Changed(bool on) {
    value = on;
    for (const Ref<Toggle>& r : toggles)
        if (Toggle* t = r.get()) t->SetIsOnWithoutNotify(value);
    if (saveValue) {
        if (value)
            PreferenceStore::SetString(name, "");
        else
            PreferenceStore::DeleteKey(name);
    }
    onChange.Invoke(value);
}

// ---------------------------------------------------------------- the component

PlayerConfig::FireOptions PlayerConfig::fireOptions;

void PlayerConfig::LimitFPS(bool limit60) {
    Application::targetFrameRate = limit60 ? kFrameRateHigh : kFrameRateLow;
}

void PlayerConfig::Start() {
    sensetivity.Init();
    camSpeed.Init();
    debrisAmount.Init();
    fpsLimit60.Init();
    flammableAnimation.Init();
    flamesParticles.Init();
    freezeDebris.Init();
    combineDebris.Init();
    loweredGraphics.Init();
    freeCamController.Init();
    effectsVolume.Init();
    touchControls.Init();
    loaded_ = true;
}

// Only the float sliders are searched; debrisAmount is reached through FindIntSlider. If two share
// a key, the first listed wins.
ConfigSlider* PlayerConfig::FindSlider(const std::string& key) {
    for (ConfigSlider* s : {&sensetivity, &camSpeed, &flamesParticles, &effectsVolume})
        if (s->name == key) return s;
    return nullptr;
}

ConfigIntSlider* PlayerConfig::FindIntSlider(const std::string& key) {
    return debrisAmount.name == key ? &debrisAmount : nullptr;
}

ConfigToggle* PlayerConfig::FindToggle(const std::string& key) {
    for (ConfigToggle* t : {&fpsLimit60, &flammableAnimation, &freezeDebris, &combineDebris, &loweredGraphics,
                            &freeCamController, &touchControls})
        if (t->name == key) return t;
    return nullptr;
}

}  // namespace demolab
