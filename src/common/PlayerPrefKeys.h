#pragma once
// Preference keys of the player's settings that other parts of the game read directly. Only the
// setting item named after a key writes it.
namespace demolab::prefkeys {

inline constexpr const char* kFreeCam = "FreeCam";                  // present: the free camera
inline constexpr const char* kButsControl = "ButsControl";          // present: joystick buttons
inline constexpr const char* kJostType = "JostType";                // int: joystick placement mode
inline constexpr const char* kDebrisPerBlock = "DebrisPerBlock";    // int, defaults::kDebrisPerBlock
inline constexpr const char* kFXV = "FXV";                          // float effects volume
inline constexpr const char* kConnectionForce = "ConnectionForce";  // float, defaults::kConnectionForce_N
inline constexpr const char* kEverSaveSuffix = "EverSave";          // a toggle's default was written

}  // namespace demolab::prefkeys
