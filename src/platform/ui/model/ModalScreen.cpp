/*
 * Keeps a list of the enabled modal screens and answers which one is on top, by order of opening
 * rather than by place in the hierarchy. OnEnable stamps a screen with a rising number and
 * OnDisable takes it off the list; Top, TopCoveringHud and CloseAll read that list. HudElement
 * asks it whether a covering screen is up that the element is not meant to show over.
 */
#include "platform/ui/ModalScreen.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace demolab {

namespace {
std::vector<ModalScreen*>& Open() {
    static std::vector<ModalScreen*> open;
    return open;
}
uint64_t g_openCount = 0;
constexpr uint64_t kAboveAll = uint64_t{1} << 62;  // later than any screen will ever open
}  // namespace

void ModalScreen::OnEnable() {
    openedAt_ = ++g_openCount;
    // Opening order still holds within the raised group: stamps 3 and 5 become 2^62 + 3 and 2^62 +
    // 5.
    if (aboveAll) openedAt_ += kAboveAll;
    if (std::find(Open().begin(), Open().end(), this) == Open().end()) Open().push_back(this);
    // Drawn over what it covers.
    if (Transform* parent = transform()->parent()) transform()->SetSiblingIndex(parent->childCount() - 1);
}

void ModalScreen::OnDisable() {
    std::erase(Open(), this);
}

ModalScreen* ModalScreen::Top() {
    ModalScreen* top = nullptr;
    for (ModalScreen* s : Open())
        if (s->gameObject()->activeInHierarchy() && (!top || s->openedAt_ > top->openedAt_)) top = s;
    return top;
}

ModalScreen* ModalScreen::TopCoveringHud() {
    ModalScreen* top = nullptr;
    for (ModalScreen* s : Open())
        if (s->coversHud && s->gameObject()->activeInHierarchy() && (!top || s->openedAt_ > top->openedAt_))
            top = s;
    return top;
}

void ModalScreen::CloseAll() {
    // Walks a copy, because SetActive(false) can lead to OnDisable, which erases from the list
    // itself.
    for (ModalScreen* s : std::vector<ModalScreen*>(Open()))
        if (s->closesWithPlay) s->gameObject()->SetActive(false);
}

bool HudElement::Covered() const {
    const ModalScreen* top = ModalScreen::TopCoveringHud();
    if (!top) return false;
    for (const Ref<GameObject>& g : shownOver)
        if (g.get() == top->gameObject()) return false;
    return true;
}

}  // namespace demolab
