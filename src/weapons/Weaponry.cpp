/*
 * Turns the gun catalogue into two on-screen lists and keeps each gun's unlock, upgrade levels and
 * bought shots in step with the preference store and those lists. BuildInventory loads the stored
 * state, clones one upgrade item and one picker item per gun and wires their buttons to the
 * unlock, upgrade, add and remove methods. Those methods check the index, then the balance or
 * allowance, and only then change the gun and redraw its labels. Price colours follow separately:
 * Update compares the balances with those last coloured for. When a level starts, the chosen guns
 * go to the slot bar.
 */
#include "weapons/Weaponry.h"

#include <algorithm>
#include <initializer_list>

#include "common/CurrentLevel.h"
#include "common/MapCompaign.h"
#include "common/Wallet.h"
#include "explosives/Charge.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Widgets.h"
#include "player/PlayerController.h"
#include "services/AnalyticsManager.h"
#include "services/UserLogger.h"
#include "weapons/SlotsWeaponry.h"
#include "weapons/WeaponIcon.h"

namespace demolab {

// Set by Awake and BuildInventory. The button listeners reach the catalogue through this pointer
// at press time rather than holding a pointer of their own.
Weaponry* Weaponry::instance = nullptr;

namespace {

constexpr int kFallbackFirePower = 50;  // the allowance of a level without campaign settings

// The child at `path` (indices from the item down), null when the layout is short.
GameObject* Child(GameObject* item, std::initializer_list<int> path) {
    // Each index picks a child of the previous node: {2, 3, 1} means the item's child 2, its child
    // 3, then child 1 of that. A null item or an index past the children yields null, and the
    // helpers below pass that null on, so an item with fewer children simply shows less.
    Transform* t = item ? item->transform() : nullptr;
    for (int i : path) {
        if (!t || i >= static_cast<int>(t->childCount())) return nullptr;
        t = t->GetChild(i);
    }
    return t ? t->gameObject() : nullptr;
}

Text* ChildText(GameObject* item, std::initializer_list<int> path) {
    GameObject* go = Child(item, path);
    return go ? go->GetComponent<Text>() : nullptr;
}

void SetText(Text* t, const std::string& s) {
    if (t) t->text = s;
}

void SetFill(GameObject* go, float amount) {
    if (Image* img = go ? go->GetComponent<Image>() : nullptr) img->fillAmount = amount;
}

Button* ChildButton(GameObject* item, std::initializer_list<int> path) {
    GameObject* go = Child(item, path);
    return go ? go->GetComponent<Button>() : nullptr;
}

float ItemHeight(const GameObject* tmpl) {
    const auto* rt = tmpl ? tmpl->GetComponent<RectTransform>() : nullptr;
    return rt ? rt->sizeDelta.y : 0.f;
}

// The content is resized to hold n rows so that the list can scroll over them: 8 guns with items
// 60 high give (60 + 10) * 8 = 560. The content is the template's parent, so a template without
// one is left alone.
void SizeContent(GameObject* tmpl, size_t n) {
    if (!tmpl || !tmpl->transform()->parent()) return;
    auto* rt = tmpl->transform()->parent()->gameObject()->GetComponent<RectTransform>();
    if (rt) rt->sizeDelta.y = (ItemHeight(tmpl) + Weaponry::kItemSpacing) * static_cast<float>(n);
}

// "+40" / "-35" (appended: GCC 12 warns falsely on a literal plus a temporary string).
std::string Signed(char sign, int v) {
    std::string s(1, sign);
    s += std::to_string(v);
    return s;
}

constexpr float kRefusalSeconds = 3.f;

void SetColor(Text* t, const Color& c) {
    if (t) t->color = c;
}

// Says on the message line (and in the log) why a purchase was refused.
void Refused(const std::string& why) {
    Log::Info(why);
    if (UserLogger* u = UserLogger::instance) u->LogMessage(why, kRefusalSeconds);
}

std::string Cash(int thousands) {
    std::string s = std::to_string(thousands);
    s += 'k';
    return s;
}

// The MAX test comes first, so a next price is asked for only while there is a next level.
std::string PriceText(const Param& p) {
    return p.MaxUpgraded() ? "MAX" : std::to_string(p.GetUpgradePrice()) + "k $";
}

}  // namespace

// Cuts digits off instead of rounding: 1.25 gives whole 1, tenths 12 % 10 = 2 and hundredths 125 %
// 10 = 5, hence "1.25", while 2.5 gives "2.5" and 3 gives "3".
std::string Weaponry::RoundFloat(float v) {
    const int whole = static_cast<int>(v);
    const int tenths = static_cast<int>(v * 10.f) % 10;
    // The small addition before the cut keeps a value that a float stores just below its decimal
    // form from losing its last digit.
    const int hundredths = static_cast<int>((v + 0.0001f) * 100.f) % 10;
    if (tenths == 0) return std::to_string(whole);
    std::string s = std::to_string(whole) + "." + std::to_string(std::abs(tenths));
    if (hundredths != 0) s += std::to_string(std::abs(hundredths));
    return s;
}

const char* Weaponry::ParamAnalyticsName(int param) {
    switch (param) {
        case 0:
            return "Radius";
        case 1:
            return "Force";
        case 2:
            return "Duration";
        case 3:
            return "Potential Force";
        default:
            return "UNKNOWN";
    }
}

// Reads a gun's saved progress into the gun. A level that was never stored reads as 0, and the
// clamp keeps the level a valid index into the value table.
void Weaponry::LoadGunState(Gun& gun) {
    for (int j = 0; j < static_cast<int>(gun.stats.size()); ++j) {
        // A stored level outside the table (a hand-edited store) reads as the nearest valid one.
        const int lvl = PreferenceStore::GetInt(LevelKey(gun, j), 0);
        gun.stats[static_cast<size_t>(j)].level =
            std::clamp(lvl, 0, static_cast<int>(gun.stats[0].value.size()) - 1);
    }
    // The presence of the key is what marks the gun as unlocked; its value is not read.
    gun.gunUnlocked = PreferenceStore::HasKey(UnlockKey(gun));
}

void Weaponry::Awake() {
    instance = this;
    BuildInventory();
}

// Balances can change in other classes, so they are compared every frame, and the labels are
// touched only when cash, stars or remaining fire power differ.
void Weaponry::Update() {
    if (CurrentBasis() != pricedFor_) RefreshPrices();
}

// Without a wallet, cash and stars stay at -1, below any price of 0 or more, so those prices read
// as unpayable.
Weaponry::PriceBasis Weaponry::CurrentBasis() const {
    PriceBasis b;
    if (const Wallet* money = Wallet::current) {
        b.cash = money->CashHeld();
        b.stars = money->StarsHeld();
    }
    b.firePowerLeft = MaxFirePower() - firePowerInUse;
    return b;
}

void Weaponry::RefreshPrices() {
    // The basis is stored before colouring, so the next Update compares against exactly the
    // balances used here.
    pricedFor_ = CurrentBasis();
    const PriceBasis& b = pricedFor_;
    for (const GunPtr& g : guns) {
        if (!g) continue;
        GameObject* up = g->upgradeUIObject.get();
        for (int r = 0; up && r < kShownParams; ++r) {
            const Param& p = g->stats[static_cast<size_t>(r)];
            SetColor(ChildText(up, {2, r, 0}), p.MaxUpgraded()                 ? kNoPriceColor
                                               : b.cash >= p.GetUpgradePrice() ? kPayableColor
                                                                               : kUnpayableColor);
        }
        // The star price belongs to the lock panel, which is hidden once the gun is open, so it
        // needs a colour only while the gun is locked.
        if (up && !g->isUnlocked())
            SetColor(ChildText(up, {3, 0, 0}),
                     b.stars >= g->unlockPrice ? kStarPayableColor : kUnpayableColor);
        SetColor(ChildText(g->campaignPickerUIObject.get(), {2, 3, 1}),
                 b.firePowerLeft >= g->priceCampaign ? kPayableColor : kUnpayableColor);
    }
}

void Weaponry::OnDestroy() {
    // Another catalogue may already have taken over the pointer; clearing it then would cut off
    // that one's buttons.
    if (instance == this) instance = nullptr;
}

bool Weaponry::InCampaign() const {
    // campaignMode is tested before it is called: while nothing is set there, the game counts as
    // not being in a campaign.
    return PlayerController::modes.campaignMode && PlayerController::modes.campaignMode();
}

// The override wins, then the current map's campaign settings, then the fixed fallback, so a
// caller gets a number even with no level loaded.
int Weaponry::MaxFirePower() const {
    if (allowanceOverride > 0) return allowanceOverride;
    if (CurrentLevel* level = CurrentLevel::current)
        if (MapCompaign* mc = level->GetCurrentMapCampaign()) return mc->maxFirePower;
    return kFallbackFirePower;
}

int Weaponry::FindGun(const std::string& name) const {
    for (size_t i = 0; i < guns.size(); ++i)
        if (guns[i] && guns[i]->gunName == name) return static_cast<int>(i);
    return -1;
}

// Can run again at any time: it destroys the items of the previous build, reloads the stored state
// and sets the shots of each gun back to zero. Null entries in the catalogue are skipped but keep
// their index and their row position, since the listeners and the stacking both use the catalogue
// index.
void Weaponry::BuildInventory() {
    instance = this;
    GameObject* upTmpl = weaponItemTemplate.get();
    GameObject* pickTmpl = weaponItemCompanyTemplate.get();
    SizeContent(upTmpl, guns.size());
    SizeContent(pickTmpl, guns.size());
    for (size_t i = 0; i < guns.size(); ++i) {
        Gun* gun = guns[i].get();
        if (!gun) continue;
        const int id = static_cast<int>(i);
        // The stored state has to be in the gun before the rows, fills and lock panel below are
        // drawn from it.
        LoadGunState(*gun);
        for (Param& p : gun->stats) p.price = kUpgradePrices;
        gun->amountCampaign = 0;
        gun->priceCampaign = gun->firepower;
        gun->lastPriceCampaign = gun->firepower;

        if (GameObject* old = gun->upgradeUIObject.get()) Destroy(old);
        if (GameObject* old = gun->campaignPickerUIObject.get()) Destroy(old);
        GameObject* up = upTmpl ? Instantiate(upTmpl, upTmpl->transform()->parent()) : nullptr;
        GameObject* pick = pickTmpl ? Instantiate(pickTmpl, pickTmpl->transform()->parent()) : nullptr;
        // Both clones get the same treatment. With items 60 high, item 2 is placed at -(60 + 10) *
        // 2 - 30 = -170, half a height below the top of its row.
        for (GameObject* item : {up, pick}) {
            if (!item) continue;
            item->set_name(gun->gunName);
            // The templates are switched off at the end of a build, so on a rebuild the clones
            // must be switched on explicitly.
            item->SetActive(true);
            if (GameObject* icon = Child(item, {0})) BuildWeaponIcon(icon, *gun);
            // An item template may carry a name label beyond the addressed children.
            if (Transform* name = item->transform()->Find("Name"))
                if (Text* t = name->gameObject()->GetComponent<Text>()) t->text = gun->gunName;
            // Stacked from the top of the list's content.
            if (auto* rt = item->GetComponent<RectTransform>())
                rt->anchoredPosition.y =
                    -(ItemHeight(item) + kItemSpacing) * static_cast<float>(i) - ItemHeight(item) * 0.5f;
        }
        // In the picker, child 3 of the button row adds a shot and child 2 takes one back. The
        // listeners capture the index, not the gun or this object, and do nothing once the
        // catalogue is gone.
        if (Button* add = ChildButton(pick, {2, 3}))
            add->onClick.AddListener([id] {
                if (Weaponry* w = Weaponry::instance) w->AddWeapon(id);
            });
        if (Button* rem = ChildButton(pick, {2, 2}))
            rem->onClick.AddListener([id] {
                if (Weaponry* w = Weaponry::instance) w->RemoveWeapon(id);
            });
        for (int r = 0; r < kShownParams; ++r)
            if (Button* b = ChildButton(up, {2, r}))
                b->onClick.AddListener([id, r] {
                    if (Weaponry* w = Weaponry::instance) w->UpgradeParam(r, id);
                });
        // These references must be set before the three refresh calls that follow, because those
        // calls find their labels through the gun.
        gun->upgradeUIObject = up;
        gun->campaignPickerUIObject = pick;
        gun->amountCompaignT = ChildText(pick, {2, 0});
        gun->priceCompaignT = ChildText(pick, {2, 1});
        RefreshUpgradeItem(*gun);
        RefreshPickerFills(*gun);
        UpdateGunCampaign(id);

        GameObject* lock = Child(up, {3});
        if (gun->isUnlocked()) {
            if (lock) lock->SetActive(false);
        } else {
            // The picker item of a locked gun stays hidden, so no shots of it can be bought there
            // until UnlockGun shows the item again.
            if (pick) pick->SetActive(false);
            if (lock) lock->SetActive(true);
            if (Button* b = ChildButton(up, {3, 0}))
                b->onClick.AddListener([id] {
                    if (Weaponry* w = Weaponry::instance) w->UnlockGun(id);
                });
            SetText(ChildText(up, {3, 0, 0}), std::to_string(gun->unlockPrice));
        }
    }
    if (upTmpl) upTmpl->SetActive(false);
    if (pickTmpl) pickTmpl->SetActive(false);
    UpdatePowerInUse();
    RefreshPrices();
}

void Weaponry::RefreshUpgradeItem(Gun& gun) {
    GameObject* up = gun.upgradeUIObject.get();
    if (!up) return;
    for (int r = 0; r < kShownParams; ++r) {
        const Param& p = gun.stats[static_cast<size_t>(r)];
        SetText(ChildText(up, {1, r, 2}), RoundFloat(p.GetCurrentValue()));
        // Level 3 fills 3 * 0.2 = 0.6 of the bar and level 5 fills it whole; the clamp keeps the
        // fill between 0 and 1.
        SetFill(Child(up, {1, r, 0}), static_cast<float>(std::clamp(p.level, 0, 5)) * kFillPerLevel);
        SetText(ChildText(up, {2, r, 0}), PriceText(p));
    }
}

void Weaponry::RefreshPickerFills(Gun& gun) {
    GameObject* pick = gun.campaignPickerUIObject.get();
    for (int r = 0; r < kShownParams; ++r)
        SetFill(
            Child(pick, {1, r, 0}),
            static_cast<float>(std::clamp(gun.stats[static_cast<size_t>(r)].level, 0, 5)) * kFillPerLevel);
}

void Weaponry::UpdateWeapnUI(Gun& gun) {
    RefreshUpgradeItem(gun);
    RefreshPickerFills(gun);
}

void Weaponry::UnlockGun(int gunID) {
    // The index comes from a button listener or another caller, so the range and a null entry are
    // both checked before use.
    if (gunID < 0 || gunID >= static_cast<int>(guns.size()) || !guns[static_cast<size_t>(gunID)]) return;
    Gun& gun = *guns[static_cast<size_t>(gunID)];
    if (gun.isUnlocked()) return;  // a second press pays nothing
    // The stars paid and the unlock are one change in the store: a kill between them loses neither.
    PreferenceStore::Transaction tx;
    Wallet* money = Wallet::current;
    if (!money) return;
    if (!money->ApproveStarsPurchase(gun.unlockPrice)) {
        Refused("Not enough stars to unlock " + gun.gunName + ": " + std::to_string(gun.unlockPrice) +
                " needed, " + std::to_string(money->StarsHeld()) + " held");
        return;
    }
    if (AnalyticsManager* am = AnalyticsManager::instance)
        am->WeaponUnlockEvent(gun.gunName, gun.unlockPrice);
    if (GameObject* lock = Child(gun.upgradeUIObject.get(), {3})) lock->SetActive(false);
    // The field opens the gun for this session; the key below lets LoadGunState find it open in
    // the next.
    gun.gunUnlocked = true;
    PreferenceStore::SetString(UnlockKey(gun), "");
    if (GameObject* pick = gun.campaignPickerUIObject.get()) pick->SetActive(true);
}

void Weaponry::UpgradeParam(int param, int gunID) {
    if (gunID < 0 || gunID >= static_cast<int>(guns.size()) || !guns[static_cast<size_t>(gunID)]) return;
    // All four parameters are accepted here, although the list has buttons for only the first
    // three.
    if (param < 0 || param >= 4) return;
    Gun& gun = *guns[static_cast<size_t>(gunID)];
    Param& p = gun.stats[static_cast<size_t>(param)];
    if (p.MaxUpgraded()) return;
    // The price has to be read before the level rises, because it is the price of the step from
    // the current level.
    const int price = p.GetUpgradePrice();
    // The cash paid and the new level are one change in the store.
    PreferenceStore::Transaction tx;
    Wallet* money = Wallet::current;
    if (!money) return;
    if (!money->ApprovePurchase(price)) {
        Refused("Not enough cash: " + Cash(price) + " needed, " + Cash(money->CashHeld()) + " held");
        return;
    }
    // Sent before the level is raised, so the level reached is p.level + 1.
    if (AnalyticsManager* am = AnalyticsManager::instance)
        am->WeaponUpgradeEvent(gun.gunName, ParamAnalyticsName(param), p.level + 1, price);
    ++p.level;
    PreferenceStore::SetInt(LevelKey(gun, param), p.level);
    UpdateWeapnUI(gun);
}

// Each further shot of a gun costs more. With firepower 10 and an extra of 5, three shots cost 10,
// 15 and 20, after which 45 is in use, lastPriceCampaign is 20 and the next price is 25. A shot
// that uses up the allowance exactly is accepted.
void Weaponry::AddWeapon(int gunID) {
    if (gunID < 0 || gunID >= static_cast<int>(guns.size()) || !guns[static_cast<size_t>(gunID)]) return;
    Gun& gun = *guns[static_cast<size_t>(gunID)];
    if (firePowerInUse + gun.priceCampaign > MaxFirePower()) {
        Refused("Not enough fire power for another " + gun.gunName + ": " +
                std::to_string(gun.priceCampaign) + " needed, " +
                std::to_string(MaxFirePower() - firePowerInUse) + " left");
        return;
    }
    firePowerInUse += gun.priceCampaign;
    gun.amountCampaign += 1;
    gun.lastPriceCampaign = gun.priceCampaign;
    gun.priceCampaign += gun.priceExtraAmount;
    UpdateGunCampaign(gunID);
    UpdatePowerInUse();
    if (GameObject* b = startCampaignBtn.get()) b->SetActive(true);
}

// Undoes the latest AddWeapon by refunding the dearest shot. From the three shots above, 45 - 20 =
// 25 stays in use, the next price is 20 again and the last price becomes 15.
void Weaponry::RemoveWeapon(int gunID) {
    if (gunID < 0 || gunID >= static_cast<int>(guns.size()) || !guns[static_cast<size_t>(gunID)]) return;
    Gun& gun = *guns[static_cast<size_t>(gunID)];
    if (gun.amountCampaign <= 0) return;
    firePowerInUse -= gun.lastPriceCampaign;
    gun.amountCampaign -= 1;
    gun.priceCampaign -= gun.priceExtraAmount;
    gun.lastPriceCampaign = gun.priceCampaign - gun.priceExtraAmount;
    UpdateGunCampaign(gunID);
    UpdatePowerInUse();
}

void Weaponry::ResetWeaponsCampaign() {
    for (size_t i = 0; i < guns.size(); ++i) {
        if (!guns[i]) continue;
        guns[i]->amountCampaign = 0;
        // The price climbs with every shot bought, so it has to return to the gun's base cost
        // along with the count.
        guns[i]->priceCampaign = guns[i]->firepower;
        UpdateGunCampaign(static_cast<int>(i));
    }
    firePowerInUse = 0;
    UpdatePowerInUse();
    if (GameObject* b = startCampaignBtn.get()) b->SetActive(false);
}

void Weaponry::UpdatePowerInUse() {
    SetText(firePowerCampaignT.get(), std::to_string(firePowerInUse) + "/" + std::to_string(MaxFirePower()));
}

// Redraws the picker item from the gun's numbers and changes none of them, so it is called after
// the amount and prices have been updated.
void Weaponry::UpdateGunCampaign(int gunID) {
    if (gunID < 0 || gunID >= static_cast<int>(guns.size()) || !guns[static_cast<size_t>(gunID)]) return;
    Gun& gun = *guns[static_cast<size_t>(gunID)];
    GameObject* pick = gun.campaignPickerUIObject.get();
    const int n = gun.amountCampaign;
    if (GameObject* refund = Child(pick, {2, 2, 1})) {
        // With no shots there is nothing to refund, so the label is hidden.
        refund->SetActive(n != 0);
        SetText(refund->GetComponent<Text>(), Signed('+', gun.lastPriceCampaign));
    }
    SetText(ChildText(pick, {2, 3, 1}), Signed('-', gun.priceCampaign));
    SetText(gun.amountCompaignT.get(), std::to_string(n));
    // Working back from the last price gives the sum: 3 shots, the last at 20 with an extra of 5,
    // cost 3 * 20 - 5 * 3 * 2 / 2 = 45.
    const int last = gun.lastPriceCampaign;
    SetText(gun.priceCompaignT.get(),
            // The n shots cost last, last - extra, ...: what was paid for them.
            std::to_string(n == 0 ? 0 : n * last - gun.priceExtraAmount * n * (n - 1) / 2));
}

void Weaponry::WeaponsToSlots() {
    if (!InCampaign()) {
        AllWeaponsToSlots();
        return;
    }
    BoughtWeaponsToSlots();
}

void Weaponry::BoughtWeaponsToSlots() {
    if (AnalyticsManager* am = AnalyticsManager::instance) {
        const int level = CurrentLevel::current ? CurrentLevel::current->CurrentMapIndex() : 0;
        // The last two arguments are the fire power spent and the fire power left.
        am->LevelStartEvent(level, firePowerInUse, MaxFirePower() - firePowerInUse);
    }
    std::vector<GunPtr> bought;
    for (const GunPtr& g : guns)
        if (g && g->amountCampaign > 0) bought.push_back(g);
    if (SlotsWeaponry* s = SlotsWeaponry::instance) s->SetWeaponsList(bought, false);
}

void Weaponry::AllWeaponsToSlots() {
    std::vector<GunPtr> open;
    for (const GunPtr& g : guns)
        if (g && g->isUnlocked()) open.push_back(g);
    if (SlotsWeaponry* s = SlotsWeaponry::instance) s->SetWeaponsList(open, true);
}

// The extra shot is a gift: neither firePowerInUse nor the gun's price changes. The slot bar is
// handed the whole catalogue afterwards, even when the index matched no gun.
void Weaponry::AdditionalShot(int gunID) {
    if (gunID >= 0 && gunID < static_cast<int>(guns.size()) && guns[static_cast<size_t>(gunID)])
        guns[static_cast<size_t>(gunID)]->amountCampaign += 1;
    if (SlotsWeaponry* s = SlotsWeaponry::instance) s->SetWeaponsList(guns, false);
}

// True once no gun has a shot left, which also holds for an empty catalogue.
bool Weaponry::AllGunsUsed() const {
    for (const GunPtr& g : guns)
        if (g && g->amountCampaign > 0) return false;
    return true;
}

// Reaches the charges that are in the scene at the moment of the call; one placed later is not
// affected.
void Weaponry::StartTimer() {
    if (Scene* s = Scene::Current())
        for (Charge* c : s->FindObjectsOfType<Charge>()) c->StartTimer();
}

void Weaponry::StopTimer() {
    if (Scene* s = Scene::Current())
        for (Charge* c : s->FindObjectsOfType<Charge>()) c->StopTimer();
}

}  // namespace demolab
