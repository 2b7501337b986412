#include "multiplayer/MultiplayerManager.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Widgets.h"

namespace demolab {

MultiplayerManager* MultiplayerManager::instance = nullptr;

namespace {
bool g_connected = false;
MultiplayerManager::EventSender g_sender;
}  // namespace

bool MultiplayerManager::IsMultiplayerMode() {
    return g_connected;
}
void MultiplayerManager::SetConnected(bool connected) {
    g_connected = connected;
}
void MultiplayerManager::SetEventSender(EventSender sender) {
    g_sender = std::move(sender);
}

void MultiplayerManager::RaiseEventToOthers(uint8_t code, const NetPayload& payload) {
    if (!g_connected || !g_sender) return;
    g_sender(code, payload);
}

void MultiplayerManager::PlayerTimeFreeze(bool freeze) {
    RaiseEventToOthers(TimeFreezeCode, {freeze});
}

void MultiplayerManager::Awake() {
    instance = this;
    if (Text* t = playerCountT.get()) t->gameObject()->SetActive(false);
}

void MultiplayerManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

}  // namespace demolab
