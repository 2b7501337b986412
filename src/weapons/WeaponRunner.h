#pragma once
// The weapons' scenario actions select_gun, shoot, hold_fire, unlock, upgrade, buy, add_money and
// the report sections shots, money, weapons and tornado.
namespace demolab {

void RegisterWeaponRunnerHooks();

}  // namespace demolab
