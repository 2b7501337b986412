#pragma once
// The level's weapon slot bar: a scrollable list of the guns that may be fired, with the shots
// left of each in a campaign level. Picking a slot selects the gun for the shooting component and
// shows the detonate button for timed weapons.
#include <vector>

#include "common/Gun.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace demolab {

class GameObject;
class RectTransform;

class SlotsWeaponry : public Component {
    DEMOLAB_COMPONENT(SlotsWeaponry)
  public:
    static SlotsWeaponry* instance;

    static constexpr float kSlotSpacing = 10.f;      // reference pixels between slots
    static constexpr float kMinFrameHeight = 110.f;  // one slot still shows whole
    static constexpr float kMaxFrameHeight = 600.f;  // beyond this the list scrolls

    Ref<GameObject> showSlotsBtn;
    Ref<GameObject> slotTemplate;  // icon at child 1, amount label at child 0
    Ref<GameObject> fireBut;
    Ref<GameObject> detonateBut;
    Ref<RectTransform> scrollRect;   // the list's frame
    Ref<RectTransform> contentRect;  // the template's parent
    std::vector<GunPtr> guns;
    bool infiniteGuns = false;
    bool hasTimedWeapons = false;
    int pickedSlot = -1;  // the slot last picked, -1 before any

    void Awake() override;
    void OnDestroy() override;

    void SetWeaponsList(const std::vector<GunPtr>& _guns, bool infinite);
    void PickGun(int gunID);
    void UpdateGunCampaign(const Gun& gun);
    void HideSlots(bool showBtn);
    void ShowSlots();
    // The next or previous slot, wrapping (the mouse wheel).
    void PickNext(int step);

    GunPtr pickedGun() const;

  private:
    void RefreshLabel(const Gun& gun, GameObject* item) const;
    // The open button shows the picked gun: icon, name and shots left.
    void RefreshPickedButton();
    std::vector<Ref<GameObject>> items_;
};

}  // namespace demolab
