/*
 * Translates SDL mouse, touch, wheel, text and key events into calls on the UI event system.
 * Positions are first turned into drawable pixels counted from the bottom-left. Between events it
 * keeps the last mouse position, which wheel events use, and a table that gives each finger on the
 * screen a small id until it lifts.
 */
#include "platform/app/SdlPointerFeed.h"

#include <algorithm>

#include "platform/ui/UIEventSystem.h"

namespace demolab {

void SdlPointerFeed::Handle(const SDL_Event& e, SDL_Window* win, UIEventSystem& ui) {
    // The starting 1s and the max below keep the scale from dividing by zero when a size comes
    // back as 0.
    int ww = 1, wh = 1, dw = 1, dh = 1;
    SDL_GetWindowSize(win, &ww, &wh);
    SDL_GL_GetDrawableSize(win, &dw, &dh);
    const float sx = static_cast<float>(dw) / static_cast<float>(std::max(1, ww));
    const float sy = static_cast<float>(dh) / static_cast<float>(std::max(1, wh));
    // Mouse positions come in window units from the top-left. With an 800x600 window on a
    // 1600x1200 drawable both scales are 2, so (100, 50) becomes (200, 1100).
    auto toScreen = [&](int x, int y) {
        return Vector2(static_cast<float>(x) * sx, static_cast<float>(dh) - static_cast<float>(y) * sy);
    };
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            // SDL can also report a touch as a mouse event with this id. Those are skipped here
            // and below, or one tap would press twice: as the mouse and as a finger.
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                ui.PointerDown(-1, toScreen(e.button.x, e.button.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                ui.PointerUp(-1, toScreen(e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID) {
                mouse_ = toScreen(e.motion.x, e.motion.y);
                ui.PointerMove(-1, mouse_);
            }
            break;
        case SDL_MOUSEWHEEL:
            if (e.wheel.which != SDL_TOUCH_MOUSEID)
                ui.Scroll(mouse_, Vector2(static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions run from 0 to 1 across the window, so they need no window scale: y
            // 0.25 on a 1200 pixel high drawable becomes 900.
            const Vector2 p(e.tfinger.x * static_cast<float>(dw),
                            (1.f - e.tfinger.y) * static_cast<float>(dh));
            const int id = FingerId(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) ui.PointerDown(id, p);
            if (e.type == SDL_FINGERMOTION) ui.PointerMove(id, p);
            if (e.type == SDL_FINGERUP) {
                ui.PointerUp(id, p);
                // Released after PointerUp has used the id, which makes the number free for the
                // next finger.
                fingers_.erase(e.tfinger.fingerId);
            }
            break;
        }
        case SDL_TEXTINPUT:
            ui.TextInput(e.text.text);
            break;
        case SDL_KEYDOWN:
            // Held keys repeat here: a held backspace keeps deleting.
            if (ui.focusedField()) {
                switch (e.key.keysym.sym) {
                    case SDLK_BACKSPACE:
                        ui.KeyDown(UIKey::Backspace);
                        break;
                    case SDLK_DELETE:
                        ui.KeyDown(UIKey::Delete);
                        break;
                    case SDLK_LEFT:
                        ui.KeyDown(UIKey::Left);
                        break;
                    case SDLK_RIGHT:
                        ui.KeyDown(UIKey::Right);
                        break;
                    case SDLK_HOME:
                        ui.KeyDown(UIKey::Home);
                        break;
                    case SDLK_END:
                        ui.KeyDown(UIKey::End);
                        break;
                    case SDLK_RETURN:
                    case SDLK_KP_ENTER:
                        ui.KeyDown(UIKey::Enter);
                        break;
                    case SDLK_ESCAPE:
                        ui.KeyDown(UIKey::Escape);
                        break;
                    default:
                        break;
                }
            }
            break;
        default:
            break;
    }
}

// A known finger keeps its id, a new one gets the lowest number not in use. With 0 and 1 down,
// lifting the first frees 0, and the next finger gets 0 while the other stays 1.
int SdlPointerFeed::FingerId(SDL_FingerID f) {
    auto it = fingers_.find(f);
    if (it != fingers_.end()) return it->second;
    int id = 0;
    for (bool used = true; used; ++id) {
        used = false;
        for (auto& [k, v] : fingers_)
            if (v == id) used = true;
        if (!used) break;
    }
    fingers_[f] = id;
    return id;
}

}  // namespace demolab
