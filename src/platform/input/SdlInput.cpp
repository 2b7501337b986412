/*
 * Translates SDL2 events into InputSystem's queue calls and carries the wanted cursor state back
 * to SDL. FeedSdlEvent maps scan codes, buttons and axes to the engine's own enums, flips SDL's
 * downward y axis, and drops whatever has no mapping. Open controllers are kept in one map that
 * the added, removed and stick events share, and ShutdownSdlInput closes what is left in it.
 * ApplySdlCursorState remembers what it last applied, so SDL is called only when the state
 * changes.
 */
#include "platform/input/SdlInput.h"

#include <SDL.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>

#include "platform/core/Log.h"
#include "platform/input/Clipboard.h"
#include "platform/input/InputSystem.h"

namespace demolab {
namespace {

// Owns the open controller handles, keyed by joystick instance id. An entry must be closed with
// SDL_GameControllerClose before it is erased, since the map holds plain pointers.
std::map<SDL_JoystickID, SDL_GameController*>& Controllers() {
    static std::map<SDL_JoystickID, SDL_GameController*> c;
    return c;
}
// Last state handed to SDL. The initial values match SDL's own start, a free and visible cursor,
// so the first ApplySdlCursorState does nothing unless something else is wanted.
bool g_appliedLocked = false;
bool g_appliedVisible = true;

// Ranges are mapped by offset, which works because letters, digits 1 to 9, F1 to F12 and keypad 1
// to 9 are consecutive both in SDL and in Key. Reordering Key inside such a run breaks the mapping
// without a compile error. Keys not listed give nullopt.
std::optional<Key> KeyFromScancode(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (sc - SDL_SCANCODE_A));
    // SDL follows the USB order, where 0 comes after 9, while Key has Digit0 before Digit1. So 0
    // is left out of the range and handled in the switch; the keypad has the same split.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Digit1) + (sc - SDL_SCANCODE_1));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (sc - SDL_SCANCODE_F1));
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9)
        return static_cast<Key>(static_cast<int>(Key::Numpad1) + (sc - SDL_SCANCODE_KP_1));
    switch (sc) {
        case SDL_SCANCODE_0:
            return Key::Digit0;
        case SDL_SCANCODE_KP_0:
            return Key::Numpad0;
        case SDL_SCANCODE_SPACE:
            return Key::Space;
        case SDL_SCANCODE_RETURN:
            return Key::Enter;
        case SDL_SCANCODE_ESCAPE:
            return Key::Escape;
        case SDL_SCANCODE_TAB:
            return Key::Tab;
        case SDL_SCANCODE_BACKSPACE:
            return Key::Backspace;
        case SDL_SCANCODE_DELETE:
            return Key::Delete;
        case SDL_SCANCODE_INSERT:
            return Key::Insert;
        case SDL_SCANCODE_HOME:
            return Key::Home;
        case SDL_SCANCODE_END:
            return Key::End;
        case SDL_SCANCODE_PAGEUP:
            return Key::PageUp;
        case SDL_SCANCODE_PAGEDOWN:
            return Key::PageDown;
        case SDL_SCANCODE_LSHIFT:
            return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT:
            return Key::RightShift;
        case SDL_SCANCODE_LCTRL:
            return Key::LeftCtrl;
        case SDL_SCANCODE_RCTRL:
            return Key::RightCtrl;
        case SDL_SCANCODE_LALT:
            return Key::LeftAlt;
        case SDL_SCANCODE_RALT:
            return Key::RightAlt;
        case SDL_SCANCODE_LGUI:
            return Key::LeftMeta;
        case SDL_SCANCODE_RGUI:
            return Key::RightMeta;
        case SDL_SCANCODE_UP:
            return Key::UpArrow;
        case SDL_SCANCODE_DOWN:
            return Key::DownArrow;
        case SDL_SCANCODE_LEFT:
            return Key::LeftArrow;
        case SDL_SCANCODE_RIGHT:
            return Key::RightArrow;
        case SDL_SCANCODE_MINUS:
            return Key::Minus;
        case SDL_SCANCODE_EQUALS:
            return Key::Equals;
        case SDL_SCANCODE_LEFTBRACKET:
            return Key::LeftBracket;
        case SDL_SCANCODE_RIGHTBRACKET:
            return Key::RightBracket;
        case SDL_SCANCODE_SEMICOLON:
            return Key::Semicolon;
        case SDL_SCANCODE_APOSTROPHE:
            return Key::Quote;
        case SDL_SCANCODE_COMMA:
            return Key::Comma;
        case SDL_SCANCODE_PERIOD:
            return Key::Period;
        case SDL_SCANCODE_SLASH:
            return Key::Slash;
        case SDL_SCANCODE_BACKSLASH:
            return Key::Backslash;
        case SDL_SCANCODE_GRAVE:
            return Key::Backquote;
        case SDL_SCANCODE_CAPSLOCK:
            return Key::CapsLock;
        case SDL_SCANCODE_KP_ENTER:
            return Key::NumpadEnter;
        case SDL_SCANCODE_KP_PLUS:
            return Key::NumpadPlus;
        case SDL_SCANCODE_KP_MINUS:
            return Key::NumpadMinus;
        case SDL_SCANCODE_KP_MULTIPLY:
            return Key::NumpadMultiply;
        case SDL_SCANCODE_KP_DIVIDE:
            return Key::NumpadDivide;
        case SDL_SCANCODE_KP_PERIOD:
            return Key::NumpadPeriod;
        default:
            return std::nullopt;
    }
}

std::optional<MouseButton> MouseButtonFromSdl(Uint8 b) {
    switch (b) {
        case SDL_BUTTON_LEFT:
            return MouseButton::Left;
        case SDL_BUTTON_RIGHT:
            return MouseButton::Right;
        case SDL_BUTTON_MIDDLE:
            return MouseButton::Middle;
        // X1 is the back side button and X2 the forward one, the reverse of the order in
        // MouseButton.
        case SDL_BUTTON_X2:
            return MouseButton::Forward;
        case SDL_BUTTON_X1:
            return MouseButton::Back;
        default:
            return std::nullopt;
    }
}

// Face buttons are named by position: SDL's A is the lower one, hence South. Buttons beyond the
// listed ones give nullopt and are ignored.
std::optional<GamepadButton> PadButtonFromSdl(Uint8 b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A:
            return GamepadButton::South;
        case SDL_CONTROLLER_BUTTON_B:
            return GamepadButton::East;
        case SDL_CONTROLLER_BUTTON_X:
            return GamepadButton::West;
        case SDL_CONTROLLER_BUTTON_Y:
            return GamepadButton::North;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return GamepadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return GamepadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_START:
            return GamepadButton::Start;
        case SDL_CONTROLLER_BUTTON_BACK:
            return GamepadButton::Select;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return GamepadButton::LeftStickPress;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return GamepadButton::RightStickPress;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return GamepadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return GamepadButton::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return GamepadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return GamepadButton::DpadRight;
        default:
            return std::nullopt;
    }
}

// Window height for turning SDL's top-left origin into our bottom-left one; 0 without a window.
int WindowHeight(Uint32 windowId) {
    SDL_Window* w = windowId ? SDL_GetWindowFromID(windowId) : nullptr;
    if (!w) return 0;
    int width = 0, height = 0;
    SDL_GetWindowSize(w, &width, &height);
    return height;
}
int WindowWidth(Uint32 windowId) {
    SDL_Window* w = windowId ? SDL_GetWindowFromID(windowId) : nullptr;
    if (!w) return 0;
    int width = 0, height = 0;
    SDL_GetWindowSize(w, &width, &height);
    return width;
}

// Sticks drift a little at rest: a radial dead zone, rescaled so the full range stays reachable.
Vector2 StickValue(Sint16 rawX, Sint16 rawY) {
    constexpr float kDead = 0.1f;
    // Raw values run from -32768 to 32767, so the lowest one would fall just below -1 without the
    // clamp. The y value is clamped first and negated after, which keeps a full push upwards at
    // exactly 1.
    Vector2 v{std::max(-1.f, rawX / 32767.f), -std::max(-1.f, rawY / 32767.f)};  // SDL's y points down
    const float len = std::sqrt(v.x * v.x + v.y * v.y);
    // The early return also keeps a zero length away from the division below.
    if (len <= kDead) return Vector2{0.f};
    // Starts at 0 at the edge of the dead zone, so there is no jump: a length of 0.5 becomes (0.5
    // - 0.1) / 0.9, about 0.44. Diagonals can exceed length 1 and are capped, while the direction
    // is kept.
    const float scaled = std::min(1.f, (len - kDead) / (1.f - kDead));
    return v * (scaled / len);
}

// An axis event carries one axis, but the radial dead zone needs both, so the current x and y are
// read from the controller itself. A controller that is not in the map is ignored.
void UpdateStick(SDL_JoystickID which, bool left) {
    auto it = Controllers().find(which);
    if (it == Controllers().end()) return;
    SDL_GameController* c = it->second;
    const Sint16 x =
        SDL_GameControllerGetAxis(c, left ? SDL_CONTROLLER_AXIS_LEFTX : SDL_CONTROLLER_AXIS_RIGHTX);
    const Sint16 y =
        SDL_GameControllerGetAxis(c, left ? SDL_CONTROLLER_AXIS_LEFTY : SDL_CONTROLLER_AXIS_RIGHTY);
    InputSystem::QueueGamepadStick(left ? GamepadStick::Left : GamepadStick::Right, StickValue(x, y));
}

}  // namespace

// Handles one event per call; null and unlisted event types are ignored.
void FeedSdlEvent(const void* sdlEvent) {
    if (!sdlEvent) return;
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Auto-repeat of a held key is no new press.
            if (e.key.repeat) break;
            if (auto k = KeyFromScancode(e.key.keysym.scancode))
                InputSystem::QueueKey(*k, e.type == SDL_KEYDOWN);
            break;
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // fingers arrive as touches
            InputSystem::QueueMouseMove(
                {static_cast<float>(e.motion.xrel), -static_cast<float>(e.motion.yrel)});
            // Rows count from 0, so the flip needs the extra 1: in a window 720 high, y 0 becomes
            // 719 and y 719 becomes 0. With no window the y value is passed on unflipped.
            const int h = WindowHeight(e.motion.windowID);
            InputSystem::QueueMousePosition(
                {static_cast<float>(e.motion.x),
                 h > 0 ? static_cast<float>(h - 1 - e.motion.y) : static_cast<float>(e.motion.y)});
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            // Where the press lands decides whether it is the interface's or the game's.
            const int h = WindowHeight(e.button.windowID);
            InputSystem::QueueMousePosition(
                {static_cast<float>(e.button.x),
                 h > 0 ? static_cast<float>(h - 1 - e.button.y) : static_cast<float>(e.button.y)});
            // An unmapped button is dropped here, though its position has already been queued.
            if (auto b = MouseButtonFromSdl(e.button.button))
                InputSystem::QueueMouseButton(*b, e.type == SDL_MOUSEBUTTONDOWN);
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            // With flipped scrolling SDL reports the opposite sign; multiplying by -1 restores the
            // usual direction.
            const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
            InputSystem::QueueMouseScroll({e.wheel.preciseX * flip, e.wheel.preciseY * flip});
            break;
        }
        case SDL_CONTROLLERDEVICEADDED: {
            if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) break;
            // In the added event "which" is a device index, but in the removed, button and axis
            // events it is an instance id. The id is therefore fetched from the opened controller
            // and used as the map key.
            SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
            if (!c) {
                Log::Warning(std::string("Input: a game controller could not be opened: ") + SDL_GetError());
                break;
            }
            const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
            if (Controllers().count(id)) {
                // Opening a controller again raises SDL's reference count, so this close only
                // balances the extra open and the handle in the map stays usable.
                SDL_GameControllerClose(c);  // already open: SDL reports pads present at start twice
                break;
            }
            Controllers()[id] = c;
            const char* name = SDL_GameControllerName(c);
            Log::Info(std::string("Input: game controller connected: ") + (name ? name : "unnamed"));
            InputSystem::QueueGamepadConnected(true);
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            // Controllers that never opened are not in the map, so their removal queues no
            // disconnect.
            auto it = Controllers().find(e.cdevice.which);
            if (it == Controllers().end()) break;
            SDL_GameControllerClose(it->second);
            Controllers().erase(it);
            InputSystem::QueueGamepadConnected(false);
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (auto b = PadButtonFromSdl(e.cbutton.button))
                InputSystem::QueueGamepadButton(*b, e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION:
            switch (e.caxis.axis) {
                case SDL_CONTROLLER_AXIS_LEFTX:
                case SDL_CONTROLLER_AXIS_LEFTY:
                    UpdateStick(e.caxis.which, true);
                    break;
                case SDL_CONTROLLER_AXIS_RIGHTX:
                case SDL_CONTROLLER_AXIS_RIGHTY:
                    UpdateStick(e.caxis.which, false);
                    break;
                case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
                case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
                    // Triggers rest at 0 and reach 32767, giving 0 to 1; 16384 becomes about 0.5.
                    // No dead zone is applied.
                    InputSystem::QueueGamepadTrigger(e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT
                                                         ? GamepadTrigger::Left
                                                         : GamepadTrigger::Right,
                                                     std::max(0.f, e.caxis.value / 32767.f));
                    break;
                default:
                    break;
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger coordinates are fractions of the window with y pointing down: at height 720,
            // a y of 0.25 becomes 0.75 * 720 = 540 from the bottom.
            const int w = WindowWidth(e.tfinger.windowID), h = WindowHeight(e.tfinger.windowID);
            // Without a known window the normalised position is kept as it is.
            const Vector2 p = w > 0 && h > 0 ? Vector2{e.tfinger.x * w, (1.f - e.tfinger.y) * h}
                                             : Vector2{e.tfinger.x, 1.f - e.tfinger.y};
            const TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                                     : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                              : TouchPhase::Moved;
            InputSystem::QueueTouch(static_cast<int64_t>(e.tfinger.fingerId), phase, p);
            break;
        }
        case SDL_WINDOWEVENT:
            // The key-up events of keys held during a focus change may go to another window.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                InputSystem::QueueReleaseAll();  // no stuck keys
            break;
        default:
            break;
    }
}

void InstallSdlClipboard() {
    // SDL returns 0 on success, so the setter reports true when the text was taken.
    Clipboard::SetBackend([](const std::string& text) { return SDL_SetClipboardText(text.c_str()) == 0; },
                          [] {
                              std::string out;
                              // SDL allocates the returned text, so it is copied first and then
                              // given back with SDL_free. A null result reads as empty text.
                              if (char* text = SDL_GetClipboardText()) {
                                  out = text;
                                  SDL_free(text);
                              }
                              return out;
                          });
}

void ApplySdlCursorState() {
    const bool locked = InputSystem::cursorLocked(), visible = InputSystem::cursorVisible();
    if (locked == g_appliedLocked && visible == g_appliedVisible) return;
    // Returns before the state is recorded, so a change requested before video is up is applied by
    // a later call.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    if (SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE) != 0)
        Log::Warning(std::string("Input: relative mouse mode not available: ") + SDL_GetError());
    // A locked cursor is hidden even when InputSystem says visible.
    SDL_ShowCursor(visible && !locked ? SDL_ENABLE : SDL_DISABLE);
    // Recorded even if relative mode failed, so the warning comes once per change and not every
    // frame.
    g_appliedLocked = locked;
    g_appliedVisible = visible;
}

// Clearing the map drops the closed handles, so a second call finds nothing to close. No
// disconnect is queued.
void ShutdownSdlInput() {
    for (auto& [id, c] : Controllers()) SDL_GameControllerClose(c);
    Controllers().clear();
}

}  // namespace demolab
