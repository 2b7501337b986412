/*
 * Builds the list of weapon slots by cloning an inactive template, and keeps track of which slot
 * is picked. A tap on a slot, PickNext and a freshly set list all end in PickGun, which hands the
 * gun to PlayerShooting, folds the list away and repaints the open button. The guns and items_
 * vectors run in parallel, so one index serves both. Shot counts are read from the Gun objects
 * when a label is written, so the list follows a changed count only after UpdateGunCampaign is
 * called.
 */
#include "weapons/SlotsWeaponry.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/ui/Widgets.h"
#include "weapons/PlayerShooting.h"
#include "weapons/WeaponIcon.h"

namespace demolab {

SlotsWeaponry* SlotsWeaponry::instance = nullptr;

namespace {

void Show(const Ref<GameObject>& go, bool on) {
    if (GameObject* g = go.get()) g->SetActive(on);
}

// Only the upper bound is tested, so i must not be negative; a null item or a missing child gives
// null.
GameObject* ChildAt(GameObject* item, int i) {
    if (!item || i >= item->transform()->childCount()) return nullptr;
    return item->transform()->GetChild(i)->gameObject();
}

float SlotHeight(const GameObject* tmpl) {
    const auto* rt = tmpl ? tmpl->GetComponent<RectTransform>() : nullptr;
    return rt ? rt->sizeDelta.y : 0.f;
}

}  // namespace

void SlotsWeaponry::Awake() {
    instance = this;
    if (GameObject* t = slotTemplate.get()) {
        // The content rect is taken from the template's parent because SetWeaponsList puts the
        // clones under that same parent.
        if (Transform* parent = t->transform()->parent())
            contentRect = parent->gameObject()->GetComponent<RectTransform>();
        t->SetActive(false);
    }
    if (RectTransform* frame = scrollRect.get()) frame->gameObject()->SetActive(false);
}

void SlotsWeaponry::OnDestroy() {
    // Clears the pointer only while it still names this object, so a bar that woke later keeps its
    // registration.
    if (instance == this) instance = nullptr;
}

GunPtr SlotsWeaponry::pickedGun() const {
    if (pickedSlot < 0 || pickedSlot >= static_cast<int>(guns.size())) return nullptr;
    return guns[static_cast<size_t>(pickedSlot)];
}

void SlotsWeaponry::RefreshLabel(const Gun& gun, GameObject* item) const {
    GameObject* label = ChildAt(item, 0);
    if (!label) return;
    label->SetActive(!infiniteGuns);
    if (Text* t = label->GetComponent<Text>()) t->text = std::to_string(gun.amountCampaign);
}

// Replaces the whole list: old items are destroyed and the pick is reset before new ones are
// built. A null gun, or a missing template, leaves an empty reference in items_, and the other
// methods test for that before using an item.
void SlotsWeaponry::SetWeaponsList(const std::vector<GunPtr>& _guns, bool infinite) {
    infiniteGuns = infinite;
    for (Ref<GameObject>& old : items_)
        if (GameObject* go = old.get()) Destroy(go);
    items_.clear();
    guns = _guns;
    hasTimedWeapons = false;
    pickedSlot = -1;
    GameObject* tmpl = slotTemplate.get();
    const float h = SlotHeight(tmpl);
    for (size_t i = 0; i < guns.size(); ++i) {
        Gun* gun = guns[i].get();
        items_.emplace_back();  // kept in step with the list, so slot i is items_[i]
        if (!gun) continue;
        if (gun->type != WeaponType::Missile) hasTimedWeapons = true;
        GameObject* item = tmpl ? Instantiate(tmpl, tmpl->transform()->parent()) : nullptr;
        if (!item) continue;
        items_.back() = item;
        item->set_name("Slot_" + gun->gunName);
        item->SetActive(true);
        // Each slot lies one height plus the spacing below the last, shifted by half a height.
        // With h = 100 and a spacing of 10, slots 0, 1 and 2 get y = -50, -160 and -270.
        if (auto* rt = item->GetComponent<RectTransform>())
            rt->anchoredPosition.y = -(h + kSlotSpacing) * static_cast<float>(i) - h * 0.5f;
        if (GameObject* icon = ChildAt(item, 1)) BuildWeaponIcon(icon, *gun);
        const int id = static_cast<int>(i);
        // The listener captures only the index and looks the bar up when tapped, so a tap after
        // the bar is gone does nothing.
        if (Button* b = item->GetComponent<Button>()) b->onClick.AddListener([id] {
            if (SlotsWeaponry* s = SlotsWeaponry::instance) s->PickGun(id);
        });
        gun->slotUIObject = item;
        RefreshLabel(*gun, item);
    }
    const float n = static_cast<float>(guns.size());
    if (RectTransform* content = contentRect.get()) content->sizeDelta.y = (h + kSlotSpacing) * n;
    if (RectTransform* frame = scrollRect.get()) {
        // The last slot needs no gap after it, hence the subtracted spacing. With h = 100, three
        // slots give 320, one gives 100 and is raised to 110, and six give 650 and are cut to 600.
        frame->sizeDelta.y = std::clamp((h + kSlotSpacing) * n - kSlotSpacing, kMinFrameHeight, kMaxFrameHeight);
        frame->gameObject()->SetActive(true);
    }
    Show(detonateBut, hasTimedWeapons);
    // PickGun also folds the list that was just shown and sets the detonate button again, this
    // time for the first gun alone. An empty list skips this and keeps the frame open.
    if (!guns.empty()) PickGun(0);
}

void SlotsWeaponry::PickGun(int gunID) {
    // An index out of range or a null gun leaves the current pick and the buttons as they were.
    if (gunID < 0 || gunID >= static_cast<int>(guns.size()) || !guns[static_cast<size_t>(gunID)]) return;
    const GunPtr& gun = guns[static_cast<size_t>(gunID)];
    pickedSlot = gunID;
    if (PlayerShooting* s = PlayerShooting::instance) s->SetActiveGun(gun);
    HideSlots(true);
    Show(fireBut, true);
    Show(detonateBut, gun->type != WeaponType::Missile);
    RefreshPickedButton();
    // The picked slot stands out in the list when it is opened again.
    for (size_t i = 0; i < items_.size(); ++i)
        if (GameObject* item = items_[i].get())
            if (Image* img = item->GetComponent<Image>())
                img->color = static_cast<int>(i) == gunID ? Color{0.85f, 0.45f, 0.12f, 0.92f}
                                                          : Color{0.12f, 0.14f, 0.18f, 0.85f};
}

void SlotsWeaponry::RefreshPickedButton() {
    GameObject* btn = showSlotsBtn.get();
    const GunPtr gun = pickedGun();
    if (!btn || !gun) return;
    Transform* t = btn->transform();
    if (Transform* icon = t->Find("PickedIcon")) BuildWeaponIcon(icon->gameObject(), *gun);
    if (Transform* shots = t->Find("PickedShots"))
        if (Text* label = shots->gameObject()->GetComponent<Text>())
            label->text = infiniteGuns ? "" : std::to_string(gun->amountCampaign);
    if (Transform* caption = t->Find("Caption"))
        if (Text* label = caption->gameObject()->GetComponent<Text>()) label->text = gun->gunName;
}

void SlotsWeaponry::PickNext(int step) {
    const int n = static_cast<int>(guns.size());
    if (n == 0) return;
    const int from = pickedSlot < 0 ? 0 : pickedSlot;
    // The second modulo handles negative steps, since % keeps the sign in C++: with n = 5, from =
    // 0 and step = -1, -1 % 5 is -1, then -1 + 5 = 4 picks the last slot.
    PickGun(((from + step) % n + n) % n);
}

// Finds the slot by the gun's address, not its contents, so the caller must pass the very object
// held in the list; a copy matches nothing. Only the first matching slot is refreshed.
void SlotsWeaponry::UpdateGunCampaign(const Gun& gun) {
    for (size_t i = 0; i < guns.size(); ++i)
        if (guns[i].get() == &gun) {
            RefreshLabel(gun, i < items_.size() ? items_[i].get() : nullptr);
            RefreshPickedButton();
            return;
        }
}

void SlotsWeaponry::HideSlots(bool showBtn) {
    Show(showSlotsBtn, showBtn);
    if (RectTransform* frame = scrollRect.get()) frame->gameObject()->SetActive(false);
}

void SlotsWeaponry::ShowSlots() {
    Show(showSlotsBtn, false);
    if (RectTransform* frame = scrollRect.get()) frame->gameObject()->SetActive(true);
}

}  // namespace demolab
