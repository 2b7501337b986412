#pragma once
// A weapon's icon in the lists: its shapes drawn as images inside a holder widget.
namespace demolab {

class GameObject;
class Gun;

// Replaces the holder's icon shapes with the gun's (the holder's own image, if any, stays).
void BuildWeaponIcon(GameObject* holder, const Gun& gun);

}  // namespace demolab
