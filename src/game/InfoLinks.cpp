/*
 * Hands the configured link strings to Application::OpenURL; both GoTo methods discard the success
 * flag OpenLink returns.
 */
#include "game/InfoLinks.h"

#include "platform/core/Application.h"

namespace demolab {

void InfoLinks::GoToContacts() {
    OpenLink(contactsLink);
}

void InfoLinks::GoToPrivacyPolicy() {
    OpenLink(privacyPolicyLink);
}

bool InfoLinks::OpenLink(const std::string& link) {
    return Application::OpenURL(link);
}

}  // namespace demolab
