#pragma once
// Retained user-interface widgets: plain components that game code writes into (a label's text,
// a button's interactable flag). The UI drawer walks active canvases and draws them; without a
// window they exist and behave the same, only nothing is drawn.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"

namespace demolab {

// Placement inside the parent rect: anchors (0..1 of the parent), pivot, size and offset in
// reference pixels (the canvas scales them to the window).
class RectTransform final : public Component {
    DEMOLAB_COMPONENT(RectTransform)
  public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0.f, 0.f};
    Vector2 sizeDelta{100.f, 30.f};
};

// Root of a widget tree. Canvases draw in sortingOrder; a higher one is on top and gets input first.
class Canvas final : public Component {
    DEMOLAB_COMPONENT(Canvas)
  public:
    int sortingOrder = 0;
    Vector2 referenceResolution{1280.f, 720.f};
    // 0: scale with the width, 1: with the height, between: a blend (in log space).
    float matchWidthOrHeight = 0.5f;
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text final : public Component {
    DEMOLAB_COMPONENT(Text)
  public:
    std::string text;
    Color color{1, 1, 1, 1};
    float fontSize = 20.f;
    TextAnchor alignment = TextAnchor::MiddleCenter;
};

enum class ImageFill { Simple, Horizontal, Vertical, Radial };

class Image final : public Component {
    DEMOLAB_COMPONENT(Image)
  public:
    std::string sprite;  // name of a procedural sprite; empty draws a plain rect
    Color color{1, 1, 1, 1};
    ImageFill fillMethod = ImageFill::Simple;
    float fillAmount = 1.f;  // 0..1, used by the filled methods
    bool raycastTarget = true;
};

// Base of the interactive widgets.
class Selectable : public Component {
  public:
    bool interactable = true;
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    bool pressed = false;  // pointer held down on it right now (drawn darker)
};

class Button final : public Selectable {
    DEMOLAB_COMPONENT(Button)
  public:
    Event<> onClick;
    // Raises onClick when interactable and active, as a click does.
    void Press();
};

class Toggle final : public Selectable {
    DEMOLAB_COMPONENT(Toggle)
  public:
    Event<bool> onValueChanged;
    bool isOn() const { return isOn_; }
    void SetIsOn(bool on);  // raises onValueChanged when it changes
    void SetIsOnWithoutNotify(bool on) { isOn_ = on; }

  private:
    bool isOn_ = false;
};

class Slider final : public Selectable {
    DEMOLAB_COMPONENT(Slider)
  public:
    float minValue = 0.f;
    float maxValue = 1.f;
    bool wholeNumbers = false;
    Event<float> onValueChanged;
    float value() const { return value_; }
    void SetValue(float v);  // clamped (and rounded for whole numbers); raises onValueChanged on change
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;

  private:
    float Clean(float v) const;
    float value_ = 0.f;
};

// A one-line text field. A click or tap focuses it (the event system owns the focus); while it is
// focused the window sends typed text and editing keys here, and the game sees none of those keys.
// Focusing selects the whole text, so the first key typed replaces it (a name is typed anew, not
// appended to), and a caret key keeps it instead. Enter, or a press elsewhere, ends the edit
// (onEndEdit); Escape cancels it: the text goes back to what it was when the edit began and
// onEndEdit is not raised.
class InputField final : public Selectable {
    DEMOLAB_COMPONENT(InputField)
  public:
    int characterLimit = 0;  // in characters (UTF-8 code points); 0: none
    std::string placeholder;
    bool selectAllOnFocus = true;
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;
    const std::string& text() const { return text_; }
    void SetText(const std::string& t);  // capped; raises onValueChanged on change; caret to the end
    void SetTextWithoutNotify(const std::string& t);
    void EndEdit() { onEndEdit.Invoke(text_); }
    bool focused = false;

    // Editing while focused. The caret is a byte offset into text(), always on a character
    // boundary (0: before the first character).
    size_t caretPosition() const { return caret_; }
    bool allSelected() const { return allSelected_; }  // the next typing or deletion replaces it all
    void BeginEdit();  // remembers the text for a cancel; caret to the end, the text selected
    void Insert(const std::string& utf8);  // at the caret, as much as the cap leaves room for
    void Backspace();                      // the character before the caret
    void DeleteForward();                  // the character after the caret
    void MoveCaret(int characters);        // left (negative) or right, stopping at the ends
    void CaretToStart() {
        allSelected_ = false;
        caret_ = 0;
    }
    void CaretToEnd() {
        allSelected_ = false;
        caret_ = text_.size();
    }
    void CancelEdit();  // back to the text the edit began with

    static size_t CharacterCount(const std::string& utf8);

    void OnDisable() override { focused = false; }  // a hidden field types nothing

  private:
    void Changed(std::string t, size_t caret);
    std::string text_;
    std::string editStart_;
    size_t caret_ = 0;
    bool allSelected_ = false;
};

}  // namespace demolab
