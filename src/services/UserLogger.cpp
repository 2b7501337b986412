#include "services/UserLogger.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Widgets.h"

namespace demolab {

UserLogger* UserLogger::instance = nullptr;

void UserLogger::Awake() {
    instance = this;
}

void UserLogger::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void UserLogger::LogMessage(const std::string& msg, float duration) {
    // The panel stays up: only the last message's routine hides it.
    if (displayRoutine.IsRunning()) StopRoutine(displayRoutine);
    displayRoutine = StartRoutine(Display(msg, duration));
}

Routine UserLogger::Display(std::string msg, float duration) {
    if (GameObject* panel = logCanvas.get()) panel->SetActive(true);
    if (Text* t = logT.get()) t->text = msg;
    // Real time, so a frozen or slowed game still clears the message.
    co_await WaitForSecondsRealtime(duration);
    if (GameObject* panel = logCanvas.get()) panel->SetActive(false);
}

}  // namespace demolab
