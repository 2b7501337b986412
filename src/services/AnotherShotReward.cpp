/*
 * Decides by chance whether to offer another shot, shows the button, and passes the chosen gun on
 * once the shot is granted. PingAnotherShot makes the offer, ShowAnotherSHotMap asks for the ad
 * and VerifyAnotherShot calls resume; gunType carries the choice between them.
 */
#include "services/AnotherShotReward.h"

#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/ui/Widgets.h"
#include "services/AdsManager.h"
#include "services/RewardIcon.h"

namespace demolab {

AnotherShotReward* AnotherShotReward::instance = nullptr;
std::function<void(int)> AnotherShotReward::resume;

void AnotherShotReward::Awake() {
    instance = this;
}

void AnotherShotReward::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void AnotherShotReward::SetOffer(bool lightning) {
    gunType = lightning ? lightningGun : missileGun;
    ShowRewardIcon(anotherShotGunImg.get(), lightning ? lightningSprite : missileSprite);
    if (Text* t = caption.get()) t->text = lightning ? "ANOTHER SHOT: LIGHTNING" : "ANOTHER SHOT";
}

void AnotherShotReward::ResetPings() {
    if (GameObject* b = anotherShotBtn.get()) b->SetActive(false);
    wasPinged = false;
}

void AnotherShotReward::PingAnotherShot() {
    if (wasPinged) return;
    // A failed roll or an ad that is not ready leaves wasPinged false, so a later call can try
    // again.
    if (Random::Range(0, 3) != 0) return;
    AdsManager* ads = AdsManager::instance;
    if (!ads || !ads->isAdReady(AdType::AnotherShot)) return;
    wasPinged = true;
    if (GameObject* b = anotherShotBtn.get()) b->SetActive(true);
    // A roll of 96 gives the lightning, 95 still the missile.
    SetOffer(Random::Range(0, 100) > 95);
}

void AnotherShotReward::ShowAnotherSHotMap() {
    if (GameObject* b = anotherShotBtn.get()) b->SetActive(false);
    if (AdsManager* ads = AdsManager::instance) ads->ShowAd(AdType::AnotherShot);
}

void AnotherShotReward::VerifyAnotherShot() {
    if (resume) resume(gunType);
}

}  // namespace demolab
