#pragma once
// The on-screen message line: one short message at a time, for a number of seconds of real time.
// A new message replaces the one on screen at once; there is no queue.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace demolab {

class GameObject;
class Text;

class UserLogger : public Component {
    DEMOLAB_COMPONENT(UserLogger)
  public:
    static UserLogger* instance;

    Ref<GameObject> logCanvas;  // the message panel, shown while a message is on screen
    Ref<Text> logT;
    RoutineHandle displayRoutine;

    void LogMessage(const std::string& msg, float duration);

    void Awake() override;
    void OnDestroy() override;

  private:
    Routine Display(std::string msg, float duration);
};

}  // namespace demolab
