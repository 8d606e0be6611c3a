#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphics.h"

namespace cr {

// A one-line text field. A press on it gives it focus, a press elsewhere takes it away. While
// it has focus it takes every typed text (also what an input method composed, and a paste)
// and editing key of the frame, and the back key with them: Backspace and Delete remove a
// character, Left, Right, Home and End move the caret, Enter leaves the field and runs
// `onSubmit` (bindings like a button's), the back key (Escape) leaves it, Tab moves to the
// next field in tree order. Its label `textComponent` shows the text, with a blinking caret
// while it has focus; `placeholder` shows while the text is empty. The field clips what its
// children draw, so a long text scrolls inside it to keep the caret in view. One field of an
// engine has focus at a time.
class InputField : public Component {
public:
    static constexpr const char* typeName = "InputField";
    static void describe(Describe<InputField>& d);

    std::string text;
    Ref<Text> textComponent;
    Ref<Object> placeholder;
    int32_t characterLimit = 0; // characters at most; 0: no limit
    bool digitsOnly = false;    // only 0 to 9 go in
    bool interactable = true;
    std::vector<ClickBinding> onSubmit;

    static constexpr float blinkSeconds = 0.5f; // the caret shows this long, then hides as long

    // The field of that engine that has focus, or null.
    static InputField* focused(Engine& e);
    bool hasFocus() const;
    void focus();
    void leave();
    // One key of the frame; the pointer system hands a focused field all of them.
    void press(const KeyPress& k);
    // Replaces the text, keeping to the limit and the digits-only rule; the caret goes to its end.
    void setText(std::string_view t);
    // Empties the field; a dialog binds it to the press that opens it, so that it starts afresh.
    void clear() { setText({}); }
    size_t caretPosition() const { return caret; } // in bytes of `text`, at a character's start

    // The caret's next change; the field calls it later by itself.
    void blink();

    void start() override;
    void onDisable() override;
    bool clipsChildren() const override { return true; }

private:
    void insert(std::string_view typed);
    void moveCaret(size_t to);
    void focusNext();
    void show();
    size_t caret = 0;
    double blinkFrom = 0;  // unscaled time of the last edit or caret move: the caret shows from it
    bool blinkDue = false; // a call of blink() is waiting
};

} // namespace cr
