#pragma once
// The game's on-screen stick. Beyond the platform joystick it has a button mode (four arrow
// directions instead of a free stick), a shoot mode for the fire joystick (lifting the finger fires)
// and a placement mode stored in the preferences.
#include "platform/core/Object.h"
#include "platform/ui/Joystick.h"

namespace demolab {

class GameObject;

class VariableJoystick : public Joystick {
    DEMOLAB_COMPONENT(VariableJoystick)
  public:
    static constexpr float kDiagonal = 0.7071f;  // beyond this |x| the arrow is left/right
    inline static const Vector2 kDefaultFixedPosition{190.f, 190.f};  // when none was authored
    static constexpr float kUnplacedCoordinate = 10.f;  // an authored coordinate at or below this is unset
    static constexpr int kDefaultJostType = 2;          // dynamic

    bool buttonControl = false;  // four arrow directions
    bool shootType = false;      // the fire joystick
    Ref<GameObject> buttonsObj;  // the arrows shown in button mode

    void SetButsControl(bool butsCntrl);
    // Stores the mode under "JostType" and applies it; 3 or more mean fixed.
    void SetModeByInt(int joystType);

    void Start() override;
    void OnPointerUp(const PointerEventData& e) override;

  protected:
    void HandleInput(float magnitude, const Vector2& normalised, float radiusScreen) override;
};

}  // namespace demolab
