#pragma once
// A weapon: its name, kind, the templates its shots and blasts use, and four upgradeable
// parameters (radius, force, duration, potential force). Charges, breakers and the tornado read the
// current values; the weapon catalogue owns the guns and their upgrade state.
#include <array>
#include <memory>
#include <string>

#include "platform/core/Object.h"

namespace demolab {

class GameObject;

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

class Gun {
  public:
    enum Stat { kRadius = 0, kForce = 1, kDuration = 2, kPotentialForce = 3 };

    std::string gunName;
    Ref<GameObject> placeTemplate;           // what a shot creates
    Ref<GameObject> explosionTemplate;       // the blast effect of its charges
    Ref<GameObject> splitExplosionTemplate;  // a bomblet of a cluster charge, may be empty
    Ref<GameObject> brokenTemplate;          // the shell a cluster charge leaves, may be empty
    std::array<Param, 4> stats{};
    int unlockPrice = 20;
    int firepower = 30;
    int priceExtraAmount = 5;
    WeaponType type = WeaponType::Missile;
    bool gunUnlocked = false;

    float getRadius() const { return stats[kRadius].GetCurrentValue(); }
    float getForce() const { return stats[kForce].GetCurrentValue(); }
    float getDuration() const { return stats[kDuration].GetCurrentValue(); }
    float getPotetialForce() const { return stats[kPotentialForce].GetCurrentValue(); }
    bool isUnlocked() const { return unlockPrice == 0 || gunUnlocked; }
};

using GunPtr = std::shared_ptr<Gun>;

}  // namespace demolab
