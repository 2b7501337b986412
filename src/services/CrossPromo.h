#pragma once
// A one-time full-screen panel for another game of ours, a minute into the first sessions; once
// closed it never opens again.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace demolab {

class GameObject;

class CrossPromo : public Component {
    DEMOLAB_COMPONENT(CrossPromo)
  public:
    static constexpr const char* kSeenKey = "SeenCrossPromoNPF";
    static constexpr double kDelaySeconds = 60.0;

    std::string newGameLink = "https://demolab.example/store/demolab-2";  // a setting
    Ref<GameObject> FullCrossPromo;
    bool enabled = true;  // scripted runs leave it off unless told

    void CheckFullCrossPromo();
    void CloseFullPromo();
    void SeeNewGamePage();
    void OpenLink(const std::string& link);

    void Start() override;
    void Update() override;

  private:
    double startedAt_ = 0.0;
};

}  // namespace demolab
