#pragma once
// The weapon catalogue of the scene: every gun in display order, their stored unlocks and upgrade
// levels, the upgrade list (unlock for stars, upgrade for cash) and the campaign picker (shots of
// each gun bought out of the level's fire-power allowance). It hands the level's weapons to the
// slot bar and starts or stops every charge's timer.
#include <string>
#include <vector>

#include "common/Gun.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace demolab {

class GameObject;
class Text;

class Weaponry : public Component {
    DEMOLAB_COMPONENT(Weaponry)
  public:
    static Weaponry* instance;

    // Every parameter of every gun costs the same to upgrade (thousands of cash, level i to i + 1).
    static constexpr std::array<int, 5> kUpgradePrices{35, 75, 100, 150, 250};
    static constexpr float kItemSpacing = 10.f;  // reference pixels between list items
    static constexpr int kShownParams = 3;       // radius, force, duration; potential force has no row
    static constexpr float kFillPerLevel = 0.2f;
    // Prices the balance covers read in the cash green (stars in gold), the others in red; MAX is
    // no price.
    static constexpr Color kPayableColor{0.55f, 0.95f, 0.45f, 1.f};
    static constexpr Color kStarPayableColor{1.f, 0.84f, 0.2f, 1.f};
    static constexpr Color kUnpayableColor{0.95f, 0.35f, 0.3f, 1.f};
    static constexpr Color kNoPriceColor{1.f, 1.f, 1.f, 0.7f};

    Ref<GameObject> weaponItemTemplate;         // upgrade-list item; its parent is the list's content
    Ref<GameObject> weaponItemCompanyTemplate;  // picker item; its parent is the picker's content
    Ref<GameObject> startCampaignBtn;
    std::vector<GunPtr> guns;
    Ref<Text> firePowerCampaignT;  // "in use/max"
    int firePowerInUse = 0;
    int allowanceOverride = 0;  // > 0: replaces the level's allowance (tests, tools)

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // Builds the two lists; Awake does it. Building again rebuilds the items.
    void BuildInventory();

    void UnlockGun(int gunID);
    void UpgradeParam(int param, int gunID);
    void AddWeapon(int gunID);
    void RemoveWeapon(int gunID);
    void ResetWeaponsCampaign();
    void UpdatePowerInUse();
    void WeaponsToSlots();
    void AllWeaponsToSlots();
    // The campaign's side of WeaponsToSlots: the bought guns, limited shots.
    void BoughtWeaponsToSlots();
    void AdditionalShot(int gunID);
    bool AllGunsUsed() const;
    void StartTimer();
    void StopTimer();
    const std::vector<GunPtr>& GetGunsArray() const { return guns; }
    void UpdateGunCampaign(int gunID);
    void UpdateWeapnUI(Gun& gun);
    // Colours every price by whether it can be paid now: cash for upgrades, stars for unlocks, the
    // fire power left for the picker's shots. Update calls it when a balance changes.
    void RefreshPrices();

    // The gun's index in the catalogue by name, -1 when there is none.
    int FindGun(const std::string& name) const;
    // The allowance of the current campaign level.
    int MaxFirePower() const;

    static void LoadGunState(Gun& gun);
    static std::string UnlockKey(const Gun& gun) { return "Gun" + gun.gunName; }
    static std::string LevelKey(const Gun& gun, int param) {
        return "Gun" + gun.gunName + "stat" + std::to_string(param) + "level";
    }
    // A parameter's value as the lists show it: whole part, then tenths and hundredths when not 0.
    static std::string RoundFloat(float v);
    static const char* ParamAnalyticsName(int param);

  private:
    // What the lists last coloured their prices for.
    struct PriceBasis {
        int cash = -1, stars = -1, firePowerLeft = -1;
        bool operator==(const PriceBasis&) const = default;
    };
    PriceBasis CurrentBasis() const;
    PriceBasis pricedFor_;

    void RefreshUpgradeItem(Gun& gun);
    void RefreshPickerFills(Gun& gun);
    bool InCampaign() const;
};

}  // namespace demolab
