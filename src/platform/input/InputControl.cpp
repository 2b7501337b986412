/*
 * Turns a control path such as "<Gamepad>/leftStick/up" into an InputControl and reads that
 * control's current value from the devices. Parse does the text work once and stores a source, an
 * index and a vector part; Read then switches on the source without touching the path again.
 * Vector sources pass through ReadVector, which picks the stored part. A path that does not fit
 * its device's form is refused with nullopt, so no half-filled control gets out.
 */
#include "platform/input/InputControl.h"

#include <algorithm>
#include <vector>

#include "platform/input/Gamepad.h"
#include "platform/input/Keyboard.h"
#include "platform/input/Mouse.h"
#include "platform/input/NameAndParameters.h"
#include "platform/input/Touchscreen.h"

namespace demolab {
namespace {

// Cuts at each slash. The pieces are views into the caller's text and must not outlive it. A
// trailing slash adds no piece, so "w/" gives just "w", while "a//b" gives an empty middle piece,
// which counts towards the length.
std::vector<std::string_view> Split(std::string_view s) {
    std::vector<std::string_view> out;
    while (!s.empty()) {
        const size_t slash = s.find('/');
        out.push_back(s.substr(0, slash));
        if (slash == std::string_view::npos) break;
        s.remove_prefix(slash + 1);
    }
    return out;
}

struct NamedIndex {
    std::string_view name;
    int index;
};
// The number beside each name is what the caller gets back: an index, a position in a source table
// or a Part value. Reordering rows is harmless, changing their numbers is not.
std::optional<int> Lookup(std::initializer_list<NamedIndex> table, std::string_view name) {
    for (const auto& e : table)
        if (EqualsIgnoreCase(e.name, name)) return e.index;
    return std::nullopt;
}

// A negative index means the first touch in the list. Other indexes are positions in the current
// list, not lasting finger ids, so the same index can refer to another touch later. Null when
// there is no such touch; use the pointer at once, as it points into the live list.
const Touch* TouchAt(int index) {
    const auto& list = Touchscreen::current().touches();
    if (index < 0) return list.empty() ? nullptr : &list.front();
    return index < static_cast<int>(list.size()) ? &list[static_cast<size_t>(index)] : nullptr;
}

}  // namespace

std::optional<DeviceKind> InputControl::ParseDevice(std::string_view layout) {
    // Brackets are optional, so "<Mouse>" and "Mouse" both work. The size test comes first because
    // front and back need a non-empty view, and a lone "<" must not be trimmed.
    if (layout.size() >= 2 && layout.front() == '<' && layout.back() == '>')
        layout = layout.substr(1, layout.size() - 2);
    if (EqualsIgnoreCase(layout, "Keyboard")) return DeviceKind::Keyboard;
    if (EqualsIgnoreCase(layout, "Mouse")) return DeviceKind::Mouse;
    if (EqualsIgnoreCase(layout, "Gamepad")) return DeviceKind::Gamepad;
    if (EqualsIgnoreCase(layout, "Touchscreen")) return DeviceKind::Touchscreen;
    return std::nullopt;
}

std::optional<InputControl> InputControl::Parse(std::string_view path) {
    if (path.empty() || path.front() != '<') return std::nullopt;
    const size_t close = path.find('>');
    // Something must follow the bracket and it must start with a slash. In
    // "<Gamepad>/leftStick/up" the bracket closes at 8, so the control part starts at 10 and
    // splits into "leftStick" and "up".
    if (close == std::string_view::npos || close + 1 >= path.size() || path[close + 1] != '/')
        return std::nullopt;
    auto device = ParseDevice(path.substr(0, close + 1));
    if (!device) return std::nullopt;
    std::vector<std::string_view> parts = Split(path.substr(close + 2));
    // Three pieces is the longest form, as in "touch1/position/x". The check also guarantees that
    // parts[0] exists for the cases below.
    if (parts.empty() || parts.size() > 3) return std::nullopt;

    InputControl c;
    c.path_ = std::string(path);
    c.device_ = *device;
    // A trailing component of a vector control: x, y, up, down, left, right.
    auto takeVectorPart = [&](size_t at) -> bool {
        // `at` is where the component would stand. With nothing there the control is the whole
        // vector; fewer pieces than `at` is a failure.
        if (parts.size() <= at) {
            c.type_ = ControlType::Vector2;
            c.part_ = Part::Whole;
            return parts.size() == at;
        }
        if (parts.size() != at + 1) return false;
        // These numbers are cast straight to Part, so they must stay equal to its values.
        auto p = Lookup({{"x", 1}, {"y", 2}, {"up", 3}, {"down", 4}, {"left", 5}, {"right", 6}}, parts[at]);
        if (!p) return false;
        c.part_ = static_cast<Part>(*p);
        // x and y keep their sign and are axes; the four directions read from 0 upwards and count
        // as buttons.
        c.type_ = *p <= 2 ? ControlType::Axis : ControlType::Button;
        return true;
    };

    switch (*device) {
        case DeviceKind::Keyboard: {
            if (parts.size() != 1) return std::nullopt;
            c.type_ = ControlType::Button;
            // Real key names are tried before the group names below, so a key would win if both
            // shared a name.
            if (auto k = Keyboard::KeyFromName(parts[0])) {
                c.source_ = Source::Key;
                c.index_ = static_cast<int>(*k);
                return c;
            }
            auto s = Lookup({{"anyKey", 0}, {"shift", 1}, {"ctrl", 2}, {"alt", 3}, {"meta", 4}}, parts[0]);
            if (!s) return std::nullopt;
            // Indexed by the numbers in the lookup above; keep both in the same order.
            constexpr Source kSources[] = {Source::AnyKey, Source::Shift, Source::Ctrl, Source::Alt,
                                           Source::Meta};
            c.source_ = kSources[*s];
            return c;
        }
        case DeviceKind::Mouse: {
            if (auto b = Lookup({{"leftButton", 0},
                                 {"rightButton", 1},
                                 {"middleButton", 2},
                                 {"forwardButton", 3},
                                 {"backButton", 4}},
                                parts[0])) {
                // Buttons have no components, so "leftButton/x" is refused.
                if (parts.size() != 1) return std::nullopt;
                c.source_ = Source::MouseButton;
                c.index_ = *b;
                c.type_ = ControlType::Button;
                return c;
            }
            auto v = Lookup({{"position", 0}, {"delta", 1}, {"scroll", 2}}, parts[0]);
            if (!v) return std::nullopt;
            constexpr Source kSources[] = {Source::MousePosition, Source::MouseDelta, Source::MouseScroll};
            c.source_ = kSources[*v];
            if (!takeVectorPart(1)) return std::nullopt;
            return c;
        }
        case DeviceKind::Gamepad: {
            if (auto b = Lookup({{"buttonSouth", 0},
                                 {"buttonEast", 1},
                                 {"buttonWest", 2},
                                 {"buttonNorth", 3},
                                 {"leftShoulder", 4},
                                 {"rightShoulder", 5},
                                 {"start", 6},
                                 {"select", 7},
                                 {"leftStickPress", 8},
                                 {"rightStickPress", 9}},
                                parts[0])) {
                if (parts.size() != 1) return std::nullopt;
                c.source_ = Source::GamepadButton;
                c.index_ = *b;
                c.type_ = ControlType::Button;
                return c;
            }
            if (auto t = Lookup({{"leftTrigger", 0}, {"rightTrigger", 1}}, parts[0])) {
                if (parts.size() != 1) return std::nullopt;
                c.source_ = Source::GamepadTrigger;
                c.index_ = *t;
                // Typed as a button although Read returns the trigger's analogue value; a reader
                // decides from which value it counts as pressed.
                c.type_ = ControlType::Button;
                return c;
            }
            if (auto s = Lookup({{"leftStick", 0}, {"rightStick", 1}}, parts[0])) {
                c.source_ = Source::GamepadStick;
                c.index_ = *s;
                if (!takeVectorPart(1)) return std::nullopt;
                return c;
            }
            if (EqualsIgnoreCase(parts[0], "dpad")) {
                c.source_ = Source::GamepadDpad;
                if (!takeVectorPart(1)) return std::nullopt;
                return c;
            }
            return std::nullopt;
        }
        case DeviceKind::Touchscreen: {
            // Position of the piece that names the property: 0 for "position", 1 when
            // "primaryTouch" or a numbered touch comes first.
            size_t at = 0;
            c.index_ = -1;  // primary touch unless a finger is named
            if (EqualsIgnoreCase(parts[0], "primaryTouch")) {
                at = 1;
            } else if (parts[0].size() >= 6 && EqualsIgnoreCase(parts[0].substr(0, 5), "touch")) {
                // "touch3" gives 3. The number must be whole and below kMaxTouches, so "touch1.5"
                // is refused, as is "touchx". A bare "touch" is too short to get here and fails as
                // an unknown property.
                auto n = NameAndParameters::ToFloat(parts[0].substr(5));
                if (!n || *n < 0 || *n >= Touchscreen::kMaxTouches || *n != static_cast<int>(*n))
                    return std::nullopt;
                c.index_ = static_cast<int>(*n);
                at = 1;
            }
            // Naming a touch alone, as in "touch1", is not a control; a property must follow.
            if (parts.size() <= at) return std::nullopt;
            auto v = Lookup({{"position", 0}, {"delta", 1}, {"press", 2}}, parts[at]);
            if (!v) return std::nullopt;
            // A press is a plain button, so nothing may follow it, unlike position and delta.
            if (*v == 2) {
                if (parts.size() != at + 1) return std::nullopt;
                c.source_ = Source::TouchPress;
                c.type_ = ControlType::Button;
                return c;
            }
            c.source_ = *v == 0 ? Source::TouchPosition : Source::TouchDelta;
            if (!takeVectorPart(at + 1)) return std::nullopt;
            return c;
        }
    }
    return std::nullopt;
}

// Directions are one-sided: with x at -0.7, Left reads 0.7 and Right reads 0, while X reads -0.7.
// Up is positive y.
InputValue InputControl::ReadVector(Vector2 v) const {
    switch (part_) {
        case Part::Whole:
            return InputValue::Vec2(v);
        case Part::X:
            return InputValue::Float(v.x);
        case Part::Y:
            return InputValue::Float(v.y);
        case Part::Up:
            return InputValue::Float(std::max(v.y, 0.f));
        case Part::Down:
            return InputValue::Float(std::max(-v.y, 0.f));
        case Part::Left:
            return InputValue::Float(std::max(-v.x, 0.f));
        case Part::Right:
            return InputValue::Float(std::max(v.x, 0.f));
    }
    return {};
}

// Asks the devices anew on each call and keeps nothing, so the result is as fresh as their state.
InputValue InputControl::Read() const {
    const Keyboard& kb = Keyboard::current();
    const Mouse& mouse = Mouse::current();
    const Gamepad& pad = Gamepad::current();
    // Digital controls read exactly 1 or 0, the same scale as a trigger or a stick direction, so
    // composites can mix them.
    auto button = [](bool down) { return InputValue::Float(down ? 1.f : 0.f); };
    switch (source_) {
        case Source::Key:
            return button(kb.IsPressed(static_cast<Key>(index_)));
        case Source::AnyKey:
            return button(kb.AnyKeyPressed());
        case Source::Shift:
            // Either side's key counts, so letting go of one while the other is held still reads
            // as pressed.
            return button(kb.IsPressed(Key::LeftShift) || kb.IsPressed(Key::RightShift));
        case Source::Ctrl:
            return button(kb.IsPressed(Key::LeftCtrl) || kb.IsPressed(Key::RightCtrl));
        case Source::Alt:
            return button(kb.IsPressed(Key::LeftAlt) || kb.IsPressed(Key::RightAlt));
        case Source::Meta:
            return button(kb.IsPressed(Key::LeftMeta) || kb.IsPressed(Key::RightMeta));
        case Source::MouseButton:
            return button(mouse.IsPressed(static_cast<MouseButton>(index_)));
        case Source::MousePosition:
            return ReadVector(mouse.position());
        case Source::MouseDelta:
            return ReadVector(mouse.delta());
        case Source::MouseScroll:
            return ReadVector(mouse.scroll());
        case Source::GamepadButton:
            return button(pad.IsPressed(static_cast<GamepadButton>(index_)));
        case Source::GamepadStick:
            return ReadVector(index_ == 0 ? pad.leftStick() : pad.rightStick());
        case Source::GamepadDpad:
            return ReadVector(pad.dpad());
        case Source::GamepadTrigger:
            return InputValue::Float(index_ == 0 ? pad.leftTrigger() : pad.rightTrigger());
        case Source::TouchPosition: {
            const Touch* t = TouchAt(index_);
            // Without a touch the position reads as (0, 0), not the last known place; read the
            // press control to tell that apart from a real touch there.
            return ReadVector(t ? t->position : Vector2{0.f});
        }
        case Source::TouchDelta: {
            const Touch* t = TouchAt(index_);
            return ReadVector(t ? t->delta : Vector2{0.f});
        }
        case Source::TouchPress: {
            const Touch* t = TouchAt(index_);
            // A touch may still be listed after it has ended, so being in the list is not enough
            // to count as pressed.
            return button(t && t->isInProgress());
        }
    }
    return {};
}

}  // namespace demolab
