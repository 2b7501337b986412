/*
 * Holds the state changes of the interactive widgets. Notifying setters compare the new value with
 * the stored one, store it, and only then raise the event, so a listener reads the new state and
 * setting the same value again from inside it stops there. Text edits build a modified copy and
 * hand it to InputField::Changed, which applies the cap, places the caret and notifies. Caret
 * positions are byte offsets into UTF-8, so the editing code steps over whole characters.
 */
#include "platform/ui/Widgets.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"

namespace demolab {

void Button::Press() {
    if (interactable && isActiveAndEnabled()) onClick.Invoke();
}

void Toggle::SetIsOn(bool on) {
    if (on == isOn_) return;
    isOn_ = on;
    onValueChanged.Invoke(on);
}

float Slider::Clean(float v) const {
    // Orders the bounds so a reversed slider clamps too: with minValue 10 and maxValue 0, 12
    // becomes 10.
    const float lo = minValue < maxValue ? minValue : maxValue;
    const float hi = minValue < maxValue ? maxValue : minValue;
    if (v < lo) v = lo;
    if (v > hi) v = hi;
    if (wholeNumbers) v = std::round(v);
    return v;
}
void Slider::SetValue(float v) {
    v = Clean(v);
    if (v == value_) return;
    value_ = v;
    onValueChanged.Invoke(v);
}
void Slider::SetValueWithoutNotify(float v) {
    value_ = Clean(v);
}
float Slider::normalizedValue() const {
    // Equal bounds would divide by zero. Reversed bounds work: from 10 to 0, a value of 2 gives -8
    // / -10 = 0.8. The value is clamped only when set, so set the bounds first.
    return maxValue == minValue ? 0.f : (value_ - minValue) / (maxValue - minValue);
}

namespace {
bool IsContinuation(char c) {
    // UTF-8 bytes after the first of a character have the form 10xxxxxx.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
// Byte length of the first `chars` characters of s (all of it when shorter).
size_t PrefixBytes(const std::string& s, size_t chars) {
    // For "né!" and 2 characters, i goes to 1, then past both bytes of "é" to 3.
    size_t i = 0;
    for (size_t n = 0; i < s.size() && n < chars; ++n) {
        ++i;
        while (i < s.size() && IsContinuation(s[i])) ++i;
    }
    return i;
}
// What typing may add: printable text only (a pasted tab or newline would break the one line).
std::string Printable(const std::string& utf8) {
    std::string out;
    for (char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out.push_back(c);
    return out;
}
}  // namespace

size_t InputField::CharacterCount(const std::string& utf8) {
    size_t n = 0;
    for (char c : utf8)
        if (!IsContinuation(c)) ++n;
    return n;
}

void InputField::Changed(std::string t, size_t caret) {
    allSelected_ = false;
    // The cap counts characters, and cuts on a character boundary.
    if (characterLimit > 0) t.resize(PrefixBytes(t, static_cast<size_t>(characterLimit)));
    // A caret of npos lands at the end. This runs before the equality check, so the caret moves
    // even when the text stays the same.
    caret_ = std::min(caret, t.size());
    while (caret_ > 0 && caret_ < t.size() && IsContinuation(t[caret_])) --caret_;
    if (t == text_) return;
    text_ = std::move(t);
    onValueChanged.Invoke(text_);
}

void InputField::SetText(const std::string& t) {
    Changed(t, std::string::npos);
}
void InputField::SetTextWithoutNotify(const std::string& t) {
    allSelected_ = false;
    text_ = t;
    if (characterLimit > 0) text_.resize(PrefixBytes(text_, static_cast<size_t>(characterLimit)));
    caret_ = text_.size();
}

void InputField::BeginEdit() {
    editStart_ = text_;
    caret_ = text_.size();
    allSelected_ = selectAllOnFocus && !text_.empty();
}

void InputField::Insert(const std::string& utf8) {
    std::string add = Printable(utf8);
    if (add.empty()) return;
    if (allSelected_) {
        allSelected_ = false;
        text_.clear();  // the typing replaces it: one change below, not two
        caret_ = 0;
    }
    if (characterLimit > 0) {
        const size_t have = CharacterCount(text_);
        const size_t cap = static_cast<size_t>(characterLimit);
        // Only the inserted part is trimmed, so existing text survives: with a limit of 5, typing
        // "xyz" at the start of "abcd" gives "xabcd". The comparison keeps the unsigned
        // subtraction from wrapping when the text is already over the cap.
        const size_t room = have >= cap ? 0 : cap - have;
        add.resize(PrefixBytes(add, room));
    }
    if (add.empty()) return;
    std::string t = text_;
    t.insert(caret_, add);
    Changed(std::move(t), caret_ + add.size());
}

void InputField::Backspace() {
    if (allSelected_) {
        Changed(std::string(), 0);
        return;
    }
    if (caret_ == 0) return;
    // Walks back to the character's first byte, so a two-byte "é" is erased whole.
    size_t from = caret_ - 1;
    while (from > 0 && IsContinuation(text_[from])) --from;
    std::string t = text_;
    t.erase(from, caret_ - from);
    Changed(std::move(t), from);
}

void InputField::DeleteForward() {
    if (allSelected_) {
        Changed(std::string(), 0);
        return;
    }
    if (caret_ >= text_.size()) return;
    size_t to = caret_ + 1;
    while (to < text_.size() && IsContinuation(text_[to])) ++to;
    std::string t = text_;
    t.erase(caret_, to - caret_);
    Changed(std::move(t), caret_);
}

void InputField::MoveCaret(int characters) {
    allSelected_ = false;
    for (; characters < 0 && caret_ > 0; ++characters) {
        --caret_;
        while (caret_ > 0 && IsContinuation(text_[caret_])) --caret_;
    }
    for (; characters > 0 && caret_ < text_.size(); --characters) {
        ++caret_;
        while (caret_ < text_.size() && IsContinuation(text_[caret_])) ++caret_;
    }
}

void InputField::CancelEdit() {
    // Relies on BeginEdit having stored the text. Listeners hear of the restored text if it
    // differs from the current one.
    Changed(editStart_, std::string::npos);
}

}  // namespace demolab
