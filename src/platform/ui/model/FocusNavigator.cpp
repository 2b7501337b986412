/*
 * Moves a focus mark between buttons and toggles by directional commands. Navigate finds the
 * active screen, drops a focus that belonged to another screen, then activates, goes back or moves
 * to the best-scored neighbour. LateUpdate does the same screen check, picks a widget when none is
 * focused and hangs the frame on it. The two share focused_ and focusScreen_, so whichever runs
 * first after a screen change resets the focus. The static queries answer through the instance
 * that woke last.
 */
#include "platform/ui/FocusNavigator.h"

#include <cmath>
#include <limits>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/ui/ModalScreen.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/ui/UILayout.h"
#include "platform/ui/Widgets.h"

namespace demolab {

FocusNavigator* FocusNavigator::instance = nullptr;
int FocusNavigator::cancelFrame_ = -1;

namespace {
constexpr float kFrameOutset = 8.f;  // reference pixels the frame reaches past the widget
constexpr float kSideWeight = 2.f;   // sideways distance counts this much more than forward
constexpr float kMinForward = 1.f;   // screen pixels: a widget level with the focus is not "ahead"

Vector2 Screen() {
    const UIEventSystem* ui = UIEventSystem::current();
    return ui ? ui->screenSize() : Vector2(1280.f, 720.f);
}

UIRect RectOf(const Component* c) {
    return UILayout::ScreenRect(c->transform(), Screen());
}

bool Usable(const Selectable* s) {
    return s && s->interactable && s->isActiveAndEnabled() && s->gameObject()->activeInHierarchy();
}

// Scrolls the list that holds `t` so all of it is inside the list's viewport.
void ScrollIntoView(Transform* t) {
    // The climb begins at the parent, so a ScrollRect on the item itself is not considered. It
    // stops at the nearest one; outer scrollers are left alone.
    for (Transform* p = t->parent(); p; p = p->parent()) {
        ScrollRect* sr = p->gameObject()->GetComponent<ScrollRect>();
        if (!sr) continue;
        const Vector2 screen = Screen();
        const UIRect view = UILayout::ScreenRect(p, screen), item = UILayout::ScreenRect(t, screen);
        float dy = 0.f, dx = 0.f;
        if (item.y < view.y) dy = view.y - item.y;
        // With a view from 100 to 300, an item from 80 to 120 gives dy = 20. For an item that
        // sticks out at both ends this later test wins, so its top edge is lined up with the
        // view's top.
        if (item.y + item.height > view.y + view.height) dy = (view.y + view.height) - (item.y + item.height);
        if (item.x < view.x) dx = view.x - item.x;
        if (item.x + item.width > view.x + view.width) dx = (view.x + view.width) - (item.x + item.width);
        const float toCanvas = UILayout::ScreenToCanvasScale(t, screen);
        if (dx != 0.f || dy != 0.f) sr->ScrollBy(Vector2(dx, dy) * toCanvas);
        return;
    }
}
}  // namespace

void FocusNavigator::Awake() {
    instance = this;
}

bool FocusNavigator::HoldsPad() {
    const Screen* s = instance ? instance->activeScreen() : nullptr;
    return s && s->modal;
}

// back() may close the screen, after which activeScreen no longer offers a back handler.
// Remembering the frame keeps the answer true for the rest of it, so the same press is not also
// taken by a caller that asks later.
bool FocusNavigator::TakesCancel() {
    if (cancelFrame_ == Time::frameCount) return true;
    const Screen* s = instance ? instance->activeScreen() : nullptr;
    return s && s->back;
}

void FocusNavigator::OnDestroy() {
    // A newer instance may have taken over in Awake, and it must not be cleared by an older one
    // going away.
    if (instance == this) instance = nullptr;
}

// Buttons come before toggles, not in tree order. Navigate keeps the first of equal scores, so a
// button wins a tie with a toggle.
std::vector<Selectable*> FocusNavigator::Candidates(GameObject* root) {
    std::vector<Selectable*> out;
    if (!root || !root->activeInHierarchy()) return out;
    for (Button* b : root->GetComponentsInChildren<Button>())
        if (Usable(b)) out.push_back(b);
    for (Toggle* t : root->GetComponentsInChildren<Toggle>())
        if (Usable(t)) out.push_back(t);
    return out;
}

// With several roots active and no modal open, the earliest entry in screens wins. The result
// points into that vector and is good only until it changes.
const FocusNavigator::Screen* FocusNavigator::activeScreen() const {
    // A modal screen open: it has the focus, or nothing has (a blocker over everything).
    if (const ModalScreen* top = ModalScreen::Top()) {
        for (const Screen& s : screens)
            if (s.root && s.root.get() == top->gameObject()) return &s;
        return nullptr;
    }
    for (const Screen& s : screens)
        if (s.root && s.root->activeInHierarchy()) return &s;
    return nullptr;
}

// Usability is checked on each call, so a widget that gets disabled or hidden stops counting as
// focused without anyone clearing focused_.
Selectable* FocusNavigator::focused() const {
    auto* s = dynamic_cast<Selectable*>(focused_.get());
    return Usable(s) ? s : nullptr;
}

GameObject* FocusNavigator::focusedObject() const {
    Selectable* s = focused();
    return s ? s->gameObject() : nullptr;
}

Selectable* FocusNavigator::Pick(const Screen& screen) const {
    const std::vector<Selectable*> all = Candidates(screen.root.get());
    if (all.empty()) return nullptr;
    if (GameObject* f = screen.first.get())
        for (Selectable* s : all)
            if (s->gameObject() == f) return s;
    // Otherwise the top-left one: reading order.
    Selectable* best = nullptr;
    float bestTop = -std::numeric_limits<float>::max(), bestX = 0.f;
    for (Selectable* s : all) {
        const UIRect r = RectOf(s);
        const float top = r.y + r.height;
        // Tops within 1 pixel count as one row, where the smaller x wins. With tops 500 and 500.4
        // at x 300 and 40, the second is chosen.
        if (!best || top > bestTop + kMinForward || (std::abs(top - bestTop) <= kMinForward && r.x < bestX)) {
            best = s;
            bestTop = top;
            bestX = r.x;
        }
    }
    return best;
}

void FocusNavigator::Focus(Selectable* s) {
    focused_ = s;
    if (s) ScrollIntoView(s->transform());
}

// False means the command was not taken: no active screen, or Cancel without a back handler. A
// move that finds no neighbour still returns true.
bool FocusNavigator::Navigate(NavCommand cmd) {
    const Screen* screen = activeScreen();
    if (!screen) return false;
    if (focusScreen_.get() != screen->root.get()) {
        focusScreen_ = screen->root;
        focused_ = Ref<Component>();
    }
    Selectable* cur = focused();
    if (cur && !cur->transform()->IsChildOf(screen->root->transform())) cur = nullptr;
    switch (cmd) {
        case NavCommand::Submit:
            // With nothing focused, the first Submit just places the focus and presses nothing.
            if (!cur) {
                Focus(Pick(*screen));
                return true;
            }
            if (auto* b = dynamic_cast<Button*>(cur)) b->Press();
            if (auto* t = dynamic_cast<Toggle*>(cur)) t->SetIsOn(!t->isOn());
            return true;
        case NavCommand::Cancel:
            if (!screen->back) return false;
            // This is set before back() because code run by back() may already ask TakesCancel.
            // The screen pointer is not used after the call, which may change the screens.
            cancelFrame_ = Time::frameCount;
            screen->back();
            return true;
        default:
            break;
    }
    if (!cur) {
        Focus(Pick(*screen));
        return true;
    }
    const Vector2 dir = cmd == NavCommand::Up     ? Vector2(0, 1)
                        : cmd == NavCommand::Down ? Vector2(0, -1)
                        : cmd == NavCommand::Left ? Vector2(-1, 0)
                                                  : Vector2(1, 0);
    const Vector2 from = RectOf(cur).center();
    Selectable* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (Selectable* s : Candidates(screen->root.get())) {
        if (s == cur) continue;
        const Vector2 v = RectOf(s).center() - from;
        const float forward = glm::dot(v, dir);
        if (forward < kMinForward) continue;
        // The cross product with the unit direction gives the sideways distance. Moving right, a
        // widget at offset (100, 40) scores 100 + 2 * 40 = 180 and one at (150, 0) scores 150, so
        // the farther but level one wins.
        const float side = std::abs(v.x * dir.y - v.y * dir.x);
        const float score = forward + kSideWeight * side;
        if (score < bestScore) {
            bestScore = score;
            best = s;
        }
    }
    if (best) Focus(best);
    return true;
}

void FocusNavigator::LateUpdate() {
    const Screen* screen = activeScreen();
    if (screen && focusScreen_.get() != screen->root.get()) {
        focusScreen_ = screen->root;
        focused_ = Ref<Component>();
    }
    if (screen && !focused()) Focus(Pick(*screen));
    Selectable* cur = screen ? focused() : nullptr;
    if (!cur) {
        if (frame_) frame_->SetActive(false);
        return;
    }
    if (!frame_) {
        GameObject* go = GameObject::Create("FocusFrame");
        auto* rt = go->AddComponent<RectTransform>();
        rt->anchorMin = {0.f, 0.f};
        rt->anchorMax = {1.f, 1.f};
        // With the anchors stretched over the parent, sizeDelta is added to its size: 16 units in
        // all, 8 on each side.
        rt->sizeDelta = {2.f * kFrameOutset, 2.f * kFrameOutset};
        auto* img = go->AddComponent<Image>();
        img->sprite = "frame";
        img->raycastTarget = false;
        frame_ = go;
    }
    GameObject* f = frame_.get();
    if (auto* img = f->GetComponent<Image>()) img->color = frameColor;
    // The frame rides on the widget, drawn after its caption.
    Transform* t = cur->transform();
    if (f->transform()->parent() != t) f->transform()->SetParent(t, false);
    // Siblings are drawn in order, so the frame has to be the last child to lie over the caption.
    if (f->transform()->GetSiblingIndex() != t->childCount() - 1)
        f->transform()->SetSiblingIndex(t->childCount() - 1);
    if (!f->activeSelf()) f->SetActive(true);
}

}  // namespace demolab
