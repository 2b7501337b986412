/*
 * Answers which keys are down and which changed during the current input update, and translates
 * between keys and their control-path names. Set stores the update number passed in with each
 * change of a key; the pressed and released queries compare that number with
 * InputSystem::updateCount(), so an edge expires by itself when the count moves on and no
 * per-frame reset is needed. State lives in the shared instance from current(), while the name
 * lookups are static and need only kNames, whose order has to match the Key enum.
 */
#include "platform/input/Keyboard.h"

#include <algorithm>

#include "platform/input/InputSystem.h"
#include "platform/input/NameAndParameters.h"

namespace demolab {
namespace {
// Indexed by Key.
constexpr std::string_view kNames[kKeyCount] = {"a",
                                                "b",
                                                "c",
                                                "d",
                                                "e",
                                                "f",
                                                "g",
                                                "h",
                                                "i",
                                                "j",
                                                "k",
                                                "l",
                                                "m",
                                                "n",
                                                "o",
                                                "p",
                                                "q",
                                                "r",
                                                "s",
                                                "t",
                                                "u",
                                                "v",
                                                "w",
                                                "x",
                                                "y",
                                                "z",
                                                "0",
                                                "1",
                                                "2",
                                                "3",
                                                "4",
                                                "5",
                                                "6",
                                                "7",
                                                "8",
                                                "9",
                                                "space",
                                                "enter",
                                                "escape",
                                                "tab",
                                                "backspace",
                                                "delete",
                                                "insert",
                                                "home",
                                                "end",
                                                "pageUp",
                                                "pageDown",
                                                "leftShift",
                                                "rightShift",
                                                "leftCtrl",
                                                "rightCtrl",
                                                "leftAlt",
                                                "rightAlt",
                                                "leftMeta",
                                                "rightMeta",
                                                "upArrow",
                                                "downArrow",
                                                "leftArrow",
                                                "rightArrow",
                                                "f1",
                                                "f2",
                                                "f3",
                                                "f4",
                                                "f5",
                                                "f6",
                                                "f7",
                                                "f8",
                                                "f9",
                                                "f10",
                                                "f11",
                                                "f12",
                                                "minus",
                                                "equals",
                                                "leftBracket",
                                                "rightBracket",
                                                "semicolon",
                                                "quote",
                                                "comma",
                                                "period",
                                                "slash",
                                                "backslash",
                                                "backquote",
                                                "capsLock",
                                                "numpad0",
                                                "numpad1",
                                                "numpad2",
                                                "numpad3",
                                                "numpad4",
                                                "numpad5",
                                                "numpad6",
                                                "numpad7",
                                                "numpad8",
                                                "numpad9",
                                                "numpadEnter",
                                                "numpadPlus",
                                                "numpadMinus",
                                                "numpadMultiply",
                                                "numpadDivide",
                                                "numpadPeriod"};
// Catches a forgotten entry at compile time: with one name missing, the last slot would be an
// empty view and the comparison fails. Two swapped names in the middle would still pass, so keep
// the order by hand when adding keys.
static_assert(kNames[static_cast<int>(Key::NumpadPeriod)] == "numpadPeriod");
}  // namespace

Keyboard& Keyboard::current() {
    static Keyboard k;
    return k;
}

// True while the update count equals the stamp of the last press. A key pressed and released
// within one update answers true here and in WasReleasedThisFrame, although IsPressed is already
// false. The key must be a real one, not Key::Count, since the index is used unchecked.
bool Keyboard::WasPressedThisFrame(Key k) const {
    // Stamps start at 0, and so can the count; without the second test every key would read as
    // just pressed before the first update.
    return pressedFrame_[Index(k)] == InputSystem::updateCount() && InputSystem::updateCount() > 0;
}
bool Keyboard::WasReleasedThisFrame(Key k) const {
    return releasedFrame_[Index(k)] == InputSystem::updateCount() && InputSystem::updateCount() > 0;
}
// Looks at down_ alone, so modifiers count as keys, and so does a key whose press went to a text
// field.
bool Keyboard::AnyKeyPressed() const {
    return std::any_of(std::begin(down_), std::end(down_), [](bool d) { return d; });
}

// The view points at a string literal in kNames and stays valid for the whole run. Key::Count and
// values beyond it give an empty view.
std::string_view Keyboard::KeyName(Key k) {
    const int i = Index(k);
    return i >= 0 && i < kKeyCount ? kNames[i] : std::string_view{};
}

// Tries the table first, then the aliases. An empty name matches nothing, because no table entry
// is empty.
std::optional<Key> Keyboard::KeyFromName(std::string_view name) {
    for (int i = 0; i < kKeyCount; ++i)
        if (EqualsIgnoreCase(kNames[i], name)) return static_cast<Key>(i);
    // Also accepted: "digit1", "return", "esc".
    if (name.size() == 6 && EqualsIgnoreCase(name.substr(0, 5), "digit") && name[5] >= '0' && name[5] <= '9')
        return static_cast<Key>(static_cast<int>(Key::Digit0) + (name[5] - '0'));
    if (EqualsIgnoreCase(name, "return")) return Key::Enter;
    if (EqualsIgnoreCase(name, "esc")) return Key::Escape;
    return std::nullopt;
}

// Records a change of state. With Set(Key::W, true, 5) the key is down and counts as pressed this
// frame while updateCount() is 5, but no longer at 6, so the frame has to be the count that
// readers will see.
void Keyboard::Set(Key k, bool down, uint64_t frame) {
    const int i = Index(k);
    // An unchanged state returns before the stamp is written; a second "down" for a held key would
    // otherwise look like a new press.
    if (i < 0 || i >= kKeyCount || down_[i] == down) return;
    down_[i] = down;
    (down ? pressedFrame_ : releasedFrame_)[i] = frame;
}

// Forgets held keys without stamping a release: all stamps go back to 0, so WasReleasedThisFrame
// stays false for keys that were down. The toInterface_ marks go as well.
void Keyboard::Clear() {
    *this = Keyboard{};
}

}  // namespace demolab
