/*
 * Opens a promotion panel after a delay and stores a key when it is closed, which keeps it from
 * opening again.
 */
#include "services/CrossPromo.h"

#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/prefs/PreferenceStore.h"
#include "services/AnalyticsManager.h"

namespace demolab {

void CrossPromo::Start() {
    startedAt_ = Time::unscaledTime;
}

void CrossPromo::Update() {
    if (enabled) CheckFullCrossPromo();
}

void CrossPromo::CheckFullCrossPromo() {
    GameObject* panel = FullCrossPromo.get();
    if (!panel || panel->activeSelf()) return;
    if (PreferenceStore::HasKey(kSeenKey)) return;
    // Counted from Start in unscaled time: started at 10, the panel can open just after 70.
    if (Time::unscaledTime - startedAt_ <= kDelaySeconds) return;
    if (AnalyticsManager* am = AnalyticsManager::instance) am->ShortEvent("CrossPromo_Show");
    panel->SetActive(true);
}

void CrossPromo::CloseFullPromo() {
    if (AnalyticsManager* am = AnalyticsManager::instance) am->ShortEvent("CrossPromo_Close");
    // CheckFullCrossPromo tests whether the key exists, not its value. Without it the next Update
    // would reopen the panel, as the delay has already passed.
    PreferenceStore::SetString(kSeenKey, "");
    if (GameObject* panel = FullCrossPromo.get()) panel->SetActive(false);
}

void CrossPromo::SeeNewGamePage() {
    if (AnalyticsManager* am = AnalyticsManager::instance) am->ShortEvent("CrossPromo_Visit");
    OpenLink(newGameLink);
}

void CrossPromo::OpenLink(const std::string& link) {
    Application::OpenURL(link);
}

}  // namespace demolab
