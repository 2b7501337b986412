#pragma once
// The two information links of the menu: the contacts page and the privacy policy.
#include <string>

#include "platform/core/Component.h"

namespace demolab {

class InfoLinks : public Component {
    DEMOLAB_COMPONENT(InfoLinks)
  public:
    // Settings; content/scene.json may override them.
    std::string contactsLink = "https://demolab.games/contacts";
    std::string privacyPolicyLink = "https://demolab.games/privacy";

    void GoToContacts();
    void GoToPrivacyPolicy();
    // The platform opens only web addresses.
    static bool OpenLink(const std::string& link);
};

}  // namespace demolab
