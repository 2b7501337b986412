#pragma once
// The settings screen's values: each on-screen control is bound to a value kept in the preference
// store. The stored values are restored on the screen's first frame, and every value, restored or
// changed, is handed on through the item's change event to whatever the setting drives.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"

namespace demolab {

class Slider;
class Toggle;

struct ConfigClass {
    std::string name;       // the preference key
    bool saveValue = true;  // persist or not
};

struct ConfigSlider : ConfigClass {
    Event<float> onChange;
    Ref<Slider> slider;
    float value = 1.f;
    void Init();
    void Load();
    void Changed(float v);
};

struct ConfigIntSlider : ConfigClass {
    Event<int> onChange;
    Ref<Slider> slider;
    int value = 3;
    void Init();
    void Load();
    void Changed(float v);  // truncated towards zero
};

// "On" is stored as the presence of the key, "off" as its absence; the marker key name+"EverSave"
// says the default was written once, so a later absence means the player switched it off.
struct ConfigToggle : ConfigClass {
    Event<bool> onChange;
    std::vector<Ref<Toggle>> toggles;  // every control that shows this setting
    bool value = false;
    void Init();
    void Load();
    void Changed(bool on);
};

class PlayerConfig : public Component {
    DEMOLAB_COMPONENT(PlayerConfig)
  public:
    static constexpr int kFrameRateHigh = 60;
    static constexpr int kFrameRateLow = 30;

    ConfigSlider sensetivity;
    ConfigSlider camSpeed;
    ConfigSlider flamesParticles;
    ConfigIntSlider debrisAmount;
    ConfigToggle fpsLimit60;
    ConfigToggle flammableAnimation;
    ConfigToggle freezeDebris;
    ConfigToggle combineDebris;
    ConfigToggle loweredGraphics;
    ConfigToggle freeCamController;
    // The effects volume ("FXV"): new sounds read it, playing ones are rescaled.
    ConfigSlider effectsVolume;
    // The touch sticks and buttons on a desktop too (they show by themselves once a finger touches).
    ConfigToggle touchControls;

    // The fire options as the player set them, for the fire simulation to read.
    struct FireOptions {
        float flameParticles = 1.f;     // multiplier on flame particle amounts
        bool materialAnimation = true;  // burning wood animates its material
    };
    static FireOptions fireOptions;

    // Target of the frame-rate toggle: 60 frames a second when on, else 30.
    static void LimitFPS(bool limit60);

    // Every item by its preference key (null when none has it); for the runner and tests.
    ConfigSlider* FindSlider(const std::string& key);
    ConfigIntSlider* FindIntSlider(const std::string& key);
    ConfigToggle* FindToggle(const std::string& key);

    void Start() override;
    bool loaded() const { return loaded_; }

  private:
    bool loaded_ = false;
};

}  // namespace demolab
