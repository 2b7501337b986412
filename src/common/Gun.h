#pragma once
// A weapon: its name, kind, the templates its shots and blasts use, and four upgradeable
// parameters (radius, force, duration, potential force). Charges, breakers and the tornado read the
// current values; the weapon catalogue owns the guns and their upgrade state.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace demolab {

class GameObject;
class Text;

enum class WeaponType : int { Missile = 0, Velcro = 1, Bomb = 2, Lightning = 3, OnTerrain = 4 };

// One upgradeable parameter: six values for levels 0 to 5 and the prices of the five upgrades.
struct Param {
    int level = 0;
    std::array<float, 6> value{};
    std::array<int, 5> price{};

    float GetCurrentValue() const { return GetLevelValue(level); }
    float GetLevelValue(int lvl) const;
    int GetUpgradePrice() const;
    bool MaxUpgraded() const { return level >= static_cast<int>(value.size()) - 1; }
};

// One shape of a weapon's icon, in the icon's unit square (0,0 lower left, 1,1 upper right).
struct IconShape {
    enum class Kind { Rect, Round, Circle, Ring };
    Kind kind = Kind::Rect;
    Vector2 center{0.5f, 0.5f};
    Vector2 size{1.f, 1.f};
    Color color{1, 1, 1, 1};
};

class Gun {
  public:
    enum Stat { kRadius = 0, kForce = 1, kDuration = 2, kPotentialForce = 3 };

    std::string gunName;
    std::string sprite;                      // the icon's name
    std::vector<IconShape> icon;             // the icon, drawn from shapes in every list
    Ref<GameObject> placeTemplate;           // what a shot creates
    Ref<GameObject> explosionTemplate;       // the blast effect of its charges
    Ref<GameObject> splitExplosionTemplate;  // a bomblet of a cluster charge, may be empty
    Ref<GameObject> brokenTemplate;          // the shell a cluster charge leaves, may be empty
    // This gun's items in the upgrade list, the campaign picker and the level's slot bar.
    Ref<GameObject> upgradeUIObject;
    Ref<GameObject> campaignPickerUIObject;
    Ref<GameObject> slotUIObject;
    Ref<Text> amountCompaignT, priceCompaignT;  // the picker item's amount and spent labels
    int amountCampaign = 0;                     // shots left in the current campaign level
    int priceCampaign = 30;                     // fire power of the next shot bought in the picker
    int lastPriceCampaign = 30;                 // fire power the last bought shot cost (refunded on removal)
    std::array<Param, 4> stats{};
    int unlockPrice = 20;  // stars; 0: always unlocked
    int firepower = 30;    // fire power of the first shot in a campaign level
    int priceExtraAmount = 5;
    WeaponType type = WeaponType::Missile;
    bool gunUnlocked = false;

    float getRadius() const { return stats[kRadius].GetCurrentValue(); }
    float getForce() const { return stats[kForce].GetCurrentValue(); }
    float getDuration() const { return stats[kDuration].GetCurrentValue(); }
    float getPotetialForce() const { return stats[kPotentialForce].GetCurrentValue(); }
    int GetRadiusLevel() const { return stats[kRadius].level; }
    int GetForceLevel() const { return stats[kForce].level; }
    int GetDurationLevel() const { return stats[kDuration].level; }
    int GetPotentialFroceLevel() const { return stats[kPotentialForce].level; }
    bool isUnlocked() const { return unlockPrice == 0 || gunUnlocked; }
};

using GunPtr = std::shared_ptr<Gun>;

}  // namespace demolab
