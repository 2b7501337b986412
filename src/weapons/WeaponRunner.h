#pragma once
// The weapons' scenario actions select_gun, shoot, hold_fire, unlock, upgrade and buy, and the
// report sections shots, weapons and tornado.
namespace demolab {

void RegisterWeaponRunnerHooks();

}  // namespace demolab
