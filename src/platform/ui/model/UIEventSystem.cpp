/*
 * Turns pointer, wheel, text and key input into calls on widgets. A position is raycast through
 * the canvases from front to back, and the hit object's ancestors are then climbed to a component
 * that takes that kind of event. PointerDown opens an entry per pointer id in pointers_, which
 * lasts until PointerUp or PointerCancel; a move or release without one does nothing. Text and
 * keys go to the focused input field, which a click sets and which a press elsewhere, Enter or
 * Escape clears.
 */
#include "platform/ui/UIEventSystem.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/DragArea.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/ModalScreen.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/TouchOnly.h"
#include "platform/ui/ViewSurface.h"
#include "platform/ui/Widgets.h"

namespace demolab {

namespace {
constexpr int kMousePointer = -1;
}
namespace {
std::vector<UIEventSystem*>& Systems() {
    static std::vector<UIEventSystem*> s;
    return s;
}

// An Image counts only with raycastTarget set, so a purely decorative picture lets the pointer
// reach what lies behind it. Disabled components are passed over.
bool IsTarget(const GameObject* go) {
    for (auto& c : go->components()) {
        if (!c->enabled()) continue;
        if (auto* img = dynamic_cast<const Image*>(c.get()); img && img->raycastTarget) return true;
        if (dynamic_cast<const Selectable*>(c.get()) || dynamic_cast<const PointerHandler*>(c.get()))
            return true;
    }
    return false;
}

// The first component from go upwards that takes this kind of event.
Component* FindHandler(GameObject* go, int kind) {
    // Press and drag are looked up separately, so one touch on a button in a list can find the
    // button for the press and the list for the drag.
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
        for (auto& c : t->gameObject()->components()) {
            if (!c->enabled()) continue;
            if (auto* s = dynamic_cast<Selectable*>(c.get())) {
                // Sliders drag themselves; the others only press. Disabled ones swallow the event.
                const bool wants = kind == PointerHandler::kPress ||
                                   (kind == PointerHandler::kDrag && dynamic_cast<Slider*>(s));
                if (wants) return s;
            }
            if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && (h->pointerKinds() & kind))
                return c.get();
        }
        if (t->gameObject()->GetComponent<Canvas>() && !t->parent()) break;
    }
    return nullptr;
}

void SetSliderFromPointer(Slider* s, const Vector2& pos, const Vector2& screen) {
    const UIRect r = UILayout::ScreenRect(s->transform(), screen);
    if (r.width <= 0.f) return;
    // With the slider's left edge at 100, a width of 200 and a range of 0 to 10, a pointer at 150
    // gives t = 0.25 and the value 2.5. Positions beyond either end clamp to that end.
    const float t = std::clamp((pos.x - r.x) / r.width, 0.f, 1.f);
    s->SetValue(s->minValue + (s->maxValue - s->minValue) * t);
}

}  // namespace

UIEventSystem::UIEventSystem() {
    Systems().push_back(this);
}
UIEventSystem::~UIEventSystem() {
    std::erase(Systems(), this);
}
// The newest living system is the current one; when it is destroyed, the one created before it
// takes over again.
UIEventSystem* UIEventSystem::current() {
    return Systems().empty() ? nullptr : Systems().back();
}

void UIEventSystem::SetScreenSize(const Vector2& size) {
    // A zero-sized window is treated as one pixel a side, so the layout does not work from an
    // empty screen.
    screen_ = glm::max(size, Vector2(1.f));
}

std::vector<Canvas*> UIEventSystem::CanvasesInOrder() {
    std::vector<Canvas*> out;
    Scene* scene = Scene::Current();
    if (!scene) return out;
    // Nested canvases are left out: CollectDrawOrder reaches their contents through the outer
    // canvas, and listing them too would visit those objects twice.
    for (Canvas* c : scene->FindObjectsOfType<Canvas>())
        if (c->enabled() && UILayout::CanvasOf(c->transform()) == c) out.push_back(c);
    // Back to front. The sort is stable, so canvases with equal sortingOrder keep the order in
    // which the scene returned them.
    std::stable_sort(out.begin(), out.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

bool UIEventSystem::HiddenByScreens(const GameObject* go) {
    if (const HudElement* hud = go->GetComponent<HudElement>(); hud && hud->enabled() && hud->Covered())
        return true;
    const TouchOnly* t = go->GetComponent<TouchOnly>();
    return t && t->enabled() && !TouchOnly::Shown();
}

// Lists a parent before its children and earlier siblings before later ones, so later entries lie
// on top. A root with children A and B gives root, A, B, and Raycast reads that backwards.
// Returning early on an inactive or hidden object drops its whole subtree.
void UIEventSystem::CollectDrawOrder(GameObject* root, std::vector<GameObject*>& out) {
    if (!root->activeInHierarchy()) return;
    if (HiddenByScreens(root)) return;
    out.push_back(root);
    for (Transform* ch : root->transform()->children()) CollectDrawOrder(ch->gameObject(), out);
}

void UIEventSystem::ArrangeLayouts() {
    Scene* scene = Scene::Current();
    if (!scene) return;
    for (LayoutGroup* g : scene->FindObjectsOfType<LayoutGroup>())
        if (g->enabled()) g->Arrange();
}

// Starts at the parent, so a scroll area is not clipped by itself. With nested scroll areas the
// point has to lie inside every one of them.
bool UIEventSystem::Clipped(const GameObject* go, const Vector2& p) const {
    for (Transform* t = go->transform()->parent(); t; t = t->parent())
        if (t->gameObject()->GetComponent<ScrollRect>() && !UILayout::ScreenRect(t, screen_).Contains(p))
            return true;
    return false;
}

GameObject* UIEventSystem::Raycast(const Vector2& p) const {
    // The rectangles are read below, so the layout groups have to place their children first;
    // otherwise the test could use positions from before the latest change.
    ArrangeLayouts();
    // Only the top screen takes input: whatever lies outside it, above or below, is not hit.
    const ModalScreen* modal = ModalScreen::Top();
    Transform* top = modal ? modal->transform() : nullptr;
    std::vector<Canvas*> canvases = CanvasesInOrder();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        std::vector<GameObject*> order;
        CollectDrawOrder((*it)->gameObject(), order);
        for (auto o = order.rbegin(); o != order.rend(); ++o) {
            GameObject* go = *o;
            if (go->GetComponent<Canvas>() == *it) continue;  // the canvas itself is the whole screen
            if (!IsTarget(go)) continue;
            if (top && !go->transform()->IsChildOf(top)) continue;
            if (!UILayout::ScreenRect(go->transform(), screen_).Contains(p)) continue;
            if (Clipped(go, p)) continue;
            return go;
        }
    }
    return nullptr;
}

bool UIEventSystem::TakesMouse(const Vector2& p) const {
    if (ignoreMouse) return false;
    GameObject* hit = Raycast(p);
    // A hit that belongs to a ViewSurface does not count as taken, so the mouse stays free for the
    // view shown there.
    return hit && !hit->GetComponentInParent<ViewSurface>();
}

PointerEventData UIEventSystem::MakeData(int id, const PointerState& s, const Vector2& pos) const {
    PointerEventData d;
    d.pointerId = id;
    d.position = pos;
    // Measured from the previous event, so PointerMove has to build its data before it stores the
    // new lastPosition.
    d.delta = pos - s.lastPosition;
    d.pressPosition = s.pressPosition;
    d.pointerPress = s.pressObject.get();
    d.screenSize = screen_;
    return d;
}

void UIEventSystem::Unfocus(bool cancel) {
    auto* f = dynamic_cast<InputField*>(focused_.get());
    // Cleared before the edit ends, so code that EndEdit or CancelEdit runs already finds no field
    // in focus.
    focused_ = nullptr;
    if (!f || !f->focused) return;  // hidden meanwhile: its edit is simply over
    f->focused = false;
    if (cancel)
        f->CancelEdit();
    else
        f->EndEdit();
}

InputField* UIEventSystem::focusedField() const {
    auto* f = dynamic_cast<InputField*>(focused_.get());
    // A field that was disabled or lost its own focused flag yields null here even while focused_
    // still points to it.
    return f && f->focused && f->isActiveAndEnabled() ? f : nullptr;
}

// A press on empty space also makes an entry, but with neither target, so that pointer is not
// captured.
bool UIEventSystem::IsPointerCaptured(int id) const {
    auto it = pointers_.find(id);
    return it != pointers_.end() && (it->second.pressTarget || it->second.dragTarget);
}

void UIEventSystem::PointerDown(int id, const Vector2& pos) {
    if (ignoreMouse && id == kMousePointer) {
        if (pointers_.count(id)) PointerCancel(id);
        return;
    }
    // A second down without a release in between ends the old press first, so its handler still
    // gets OnPointerUp.
    if (pointers_.count(id)) PointerCancel(id);
    // Has to come before the raycast, whose HiddenByScreens check asks TouchOnly::Shown.
    if (id != kMousePointer) TouchOnly::touchSeen = true;  // a finger: the touch controls appear
    PointerState s;
    s.pressPosition = s.lastPosition = pos;
    GameObject* hit = Raycast(pos);
    s.pressObject = hit;
    Component* press = FindHandler(hit, PointerHandler::kPress);
    Component* drag = FindHandler(hit, PointerHandler::kDrag);
    // Pressing the focused field again keeps its edit going; a press on anything else, empty space
    // included, ends it.
    if (focused_ && press != focused_.get()) Unfocus();
    s.pressTarget = press;
    s.dragTarget = drag;
    // Stored before the handler is called, so a handler that asks about this pointer or cancels it
    // finds the entry.
    pointers_[id] = s;
    const PointerEventData d = MakeData(id, s, pos);
    if (auto* sel = dynamic_cast<Selectable*>(press)) {
        if (sel->interactable && sel->isActiveAndEnabled()) {
            sel->pressed = true;
            // The value jumps to the pointer on the press itself, without waiting for the drag
            // threshold.
            if (auto* slider = dynamic_cast<Slider*>(sel)) SetSliderFromPointer(slider, pos, screen_);
        }
    } else if (auto* h = dynamic_cast<PointerHandler*>(press)) {
        h->OnPointerDown(d);
    }
}

void UIEventSystem::PointerMove(int id, const Vector2& pos) {
    if (ignoreMouse && id == kMousePointer) {
        if (pointers_.count(id)) PointerCancel(id);
        return;
    }
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;  // hovering: nothing to do
    PointerState& s = it->second;
    PointerEventData d = MakeData(id, s, pos);
    Component* drag = s.dragTarget.get();
    // Distance counts from the press, not from the last move: with a threshold of 10, two moves of
    // 6 in one direction start the drag at 12. Once started, the drag goes on even if the pointer
    // returns to where it began.
    if (!s.dragging && drag && glm::length(pos - s.pressPosition) >= dragThreshold) {
        s.dragging = true;
        // A drag that starts on a button inside a list scrolls the list instead of clicking.
        if (s.pressTarget.get() != drag) {
            if (auto* sel = dynamic_cast<Selectable*>(s.pressTarget.get()))
                sel->pressed = false;
            else if (auto* h = dynamic_cast<PointerHandler*>(s.pressTarget.get()))
                h->OnPointerUp(d);
            // With no press target left, PointerUp returns before it can click.
            s.pressTarget = nullptr;
        }
        if (auto* h = dynamic_cast<PointerHandler*>(drag)) h->OnBeginDrag(d);
    }
    if (s.dragging && drag) {
        if (auto* slider = dynamic_cast<Slider*>(drag)) {
            if (slider->interactable && slider->isActiveAndEnabled())
                SetSliderFromPointer(slider, pos, screen_);
        } else if (auto* h = dynamic_cast<PointerHandler*>(drag)) {
            h->OnDrag(d);
        }
    } else if (auto* sel = dynamic_cast<Selectable*>(s.pressTarget.get())) {
        // Pressed look only while the pointer is still over the widget.
        sel->pressed = sel->interactable && UILayout::ScreenRect(sel->transform(), screen_).Contains(pos);
    }
    s.lastPosition = pos;
}

void UIEventSystem::PointerUp(int id, const Vector2& pos) {
    if (ignoreMouse && id == kMousePointer) {
        if (pointers_.count(id)) PointerCancel(id);
        return;
    }
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;
    // Copied and erased before any handler runs: a handler may come back into the pointer methods
    // and change the map, and the pointer should no longer count as captured.
    PointerState s = it->second;
    pointers_.erase(it);
    PointerEventData d = MakeData(id, s, pos);
    // If the same handler took both press and drag, it gets OnEndDrag first and then OnPointerUp,
    // but no OnPointerClick.
    if (s.dragging) {
        if (auto* h = dynamic_cast<PointerHandler*>(s.dragTarget.get())) h->OnEndDrag(d);
    }
    Component* press = s.pressTarget.get();
    if (!press) return;
    // A click needs the release over the same widget that was pressed.
    const bool over = FindHandler(Raycast(pos), PointerHandler::kPress) == press;
    if (auto* sel = dynamic_cast<Selectable*>(press)) {
        // Reset before the checks below, so the pressed look also goes away when the release is
        // elsewhere or the widget was switched off meanwhile.
        sel->pressed = false;
        if (!over || !sel->interactable || !sel->isActiveAndEnabled()) return;
        if (auto* b = dynamic_cast<Button*>(sel)) {
            b->Press();
        } else if (auto* t = dynamic_cast<Toggle*>(sel)) {
            t->SetIsOn(!t->isOn());
        } else if (auto* f = dynamic_cast<InputField*>(sel)) {
            // A click into the field that is already being edited must not start its edit afresh.
            if (focusedField() != f) {
                f->focused = true;
                f->BeginEdit();
                focused_ = f;
            }
        }
    } else if (auto* h = dynamic_cast<PointerHandler*>(press)) {
        h->OnPointerUp(d);
        if (over && !s.dragging) h->OnPointerClick(d);
    }
}

// Ends a press as PointerUp does, with OnEndDrag and OnPointerUp but without a click. It uses the
// last known position, so the delta in the event is zero.
void UIEventSystem::PointerCancel(int id) {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;
    PointerState s = it->second;
    pointers_.erase(it);
    PointerEventData d = MakeData(id, s, s.lastPosition);
    if (s.dragging)
        if (auto* h = dynamic_cast<PointerHandler*>(s.dragTarget.get())) h->OnEndDrag(d);
    if (auto* sel = dynamic_cast<Selectable*>(s.pressTarget.get()))
        sel->pressed = false;
    else if (auto* h = dynamic_cast<PointerHandler*>(s.pressTarget.get()))
        h->OnPointerUp(d);
}

void UIEventSystem::Scroll(const Vector2& pos, const Vector2& delta) {
    // Needs no earlier press. A Selectable takes presses and, if a slider, drags, so a wheel turn
    // over a button climbs on to a parent that scrolls.
    Component* c = FindHandler(Raycast(pos), PointerHandler::kScroll);
    if (auto* h = dynamic_cast<PointerHandler*>(c)) {
        PointerEventData d;
        d.pointerId = -1;
        d.position = pos;
        d.scrollDelta = delta;
        d.screenSize = screen_;
        h->OnScroll(d);
    }
}

void UIEventSystem::TextInput(const std::string& utf8) {
    InputField* f = focusedField();
    if (!f || !f->interactable) return;
    f->Insert(utf8);
}

void UIEventSystem::KeyDown(UIKey key) {
    InputField* f = focusedField();
    if (!f) return;
    // A field that is not interactable ignores text and deletion, but its caret still moves and
    // Enter or Escape still leaves it.
    switch (key) {
        case UIKey::Backspace:
            if (f->interactable) f->Backspace();
            break;
        case UIKey::Delete:
            if (f->interactable) f->DeleteForward();
            break;
        case UIKey::Left:
            f->MoveCaret(-1);
            break;
        case UIKey::Right:
            f->MoveCaret(1);
            break;
        case UIKey::Home:
            f->CaretToStart();
            break;
        case UIKey::End:
            f->CaretToEnd();
            break;
        // Enter finishes through EndEdit, Escape through CancelEdit.
        case UIKey::Enter:
            Unfocus();
            break;
        case UIKey::Escape:
            Unfocus(true);
            break;
    }
}

}  // namespace demolab
