#pragma once
// The duel's settings panel: firepower and blocks sliders (whole numbers) that only the host may
// move; their values travel as the duel settings text "firepower*10/blocks*20".
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace demolab {

class GameObject;
class Slider;

class DuelConfig final : public Component {
    DEMOLAB_COMPONENT(DuelConfig)
  public:
    static DuelConfig* Instance;

    Ref<Slider> firepowerSlider;
    Ref<Slider> blocksSlider;
    Ref<GameObject> duelUI;  // the duel settings panel

    void ShowDuelUI();
    void HideDuelUI();
    // Both sliders usable (the host) or not (guests).
    void SetAvailalbeSliders(bool available);
    // Set a slider without raising its change.
    void SetFirePower(int val);
    void SetBlocks(int val);
    // "50/40" for firepower 5 and blocks 2.
    std::string GetCurrentConfig() const;
    // Reads a settings text back; a field that does not parse leaves its slider as it is.
    void LoadConfigFromString(const std::string& confStr);
    // The sliders' change on the host: sends the new settings to the room.
    void HostUpdatedConfig();

    void Awake() override;
    void Start() override;  // listens to both sliders
    void OnDestroy() override;

  private:
    bool listening_ = false;
};

}  // namespace demolab
