#pragma once
// Offers one more shot at the end of a campaign level, paid by a rewarded ad.
#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace demolab {

class GameObject;
class Image;
class Text;

class AnotherShotReward : public Component {
    DEMOLAB_COMPONENT(AnotherShotReward)
  public:
    static AnotherShotReward* instance;
    // Resumes the finished level for one more shot of gun `gunType`; the scene connects it.
    static std::function<void(int gunType)> resume;

    Ref<GameObject> anotherShotBtn;
    Ref<Image> anotherShotGunImg;
    Ref<Text> caption;  // the button's caption names the weapon
    // Icon groups under anotherShotGunImg (RewardIcon.h).
    std::string ballSprite = "BallIcon", lightningSprite = "LightningIcon", missileSprite = "MissileIcon";
    bool wasPinged = false;
    int gunType = 0;
    // The catalogue's index of the weapon each offer gives; the scene sets them from the catalogue
    // (the lightning is not the third weapon in every catalogue).
    int missileGun = 0, lightningGun = 2;

    void ResetPings();
    void PingAnotherShot();
    void ShowAnotherSHotMap();
    void VerifyAnotherShot();

    void Awake() override;
    void OnDestroy() override;

  private:
    void SetOffer(bool lightning);
};

}  // namespace demolab
