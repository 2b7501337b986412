/*
 * Matches an icon's direct child groups against a sprite name and switches each on or off.
 */
#include "services/RewardIcon.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Widgets.h"

namespace demolab {

void ShowRewardIcon(Image* icon, const std::string& sprite) {
    if (!icon) return;
    icon->sprite = sprite;
    // An empty name disables the image and, below, hides every group.
    icon->set_enabled(!sprite.empty());
    Transform* t = icon->transform();
    for (int i = 0; i < t->childCount(); ++i) {
        GameObject* group = t->GetChild(i)->gameObject();
        group->SetActive(!sprite.empty() && group->name() == sprite);
    }
}

}  // namespace demolab
