/*
 * Edits one line of UTF-8 text at a byte caret and mirrors it into a label and a placeholder.
 * Typed and assigned text both go through insert, which filters it; caret moves and edits end in
 * moveCaret, which restarts the blink and calls show. The focused field is held once per engine,
 * and press does nothing for a field that isn't it. Once focused, a field keeps its blink going by
 * delayed calls, which stop by themselves when focus is gone.
 */
#include "platform/ui/InputField.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"

namespace cr {

void InputField::describe(Describe<InputField>& d) {
    d.field("text", &InputField::text);
    d.field("textComponent", &InputField::textComponent);
    d.field("placeholder", &InputField::placeholder);
    d.field("characterLimit", &InputField::characterLimit);
    d.field("digitsOnly", &InputField::digitsOnly);
    d.field("interactable", &InputField::interactable);
    d.field("onSubmit", &InputField::onSubmit);
    // The delayed calls in moveCaret and blink use this name, so it must stay the same in all
    // three places.
    d.op("blink", &InputField::blink);
    d.op("clear", &InputField::clear);
}
CASEROLL_COMPONENT(InputField);

namespace {

struct Focus {
    Ref<InputField> field;
};

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Length in bytes of the well-formed UTF-8 character at the start of `s`, or 0.
size_t charLength(std::string_view s) {
    auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    // C0 and C1 could only begin overlong forms and F5 upwards would pass U+10FFFF, so they give
    // 0, as does a stray continuation byte.
    size_t n = b(0) < 0x80                   ? 1
               : b(0) >= 0xC2 && b(0) < 0xE0 ? 2
               : b(0) >= 0xE0 && b(0) < 0xF0 ? 3
               : b(0) >= 0xF0 && b(0) < 0xF5 ? 4
                                             : 0;
    // Must come before the bytes after the first are read; a character cut off at the end of `s`
    // gives 0.
    if (n == 0 || n > s.size()) return 0;
    for (size_t i = 1; i < n; ++i)
        if (!continuation(s[i])) return 0;
    // Overlong forms, UTF-16 surrogates and values past U+10FFFF.
    if ((b(0) == 0xE0 && b(1) < 0xA0) || (b(0) == 0xED && b(1) >= 0xA0) || (b(0) == 0xF0 && b(1) < 0x90) ||
        (b(0) == 0xF4 && b(1) >= 0x90))
        return 0;
    return n;
}

// Counts the bytes that start a character, so "aé" is 3 bytes but 2 characters.
size_t countChars(std::string_view s) {
    size_t n = 0;
    for (char c : s) n += !continuation(c);
    return n;
}

} // namespace

InputField* InputField::focused(Engine& e) { return e.shared<Focus>().field.get(); }

bool InputField::hasFocus() const { return focused(engine()) == this; }

void InputField::focus() {
    Engine& e = engine();
    InputField* before = focused(e);
    if (before == this || !interactable || !isActiveAndEnabled()) return;
    // Must run while the old field still holds the focus: leave() returns early otherwise, and the
    // old label would keep its caret.
    if (before) before->leave();
    e.shared<Focus>().field = this;
    moveCaret(text.size());
}

void InputField::leave() {
    if (!hasFocus()) return;
    engine().shared<Focus>().field = nullptr;
    show();
}

void InputField::setText(std::string_view t) {
    text.clear();
    caret = 0;
    insert(t);
}

// Keeps what may go in, in order: whole characters, no control characters, digits only when
// asked, up to the limit. Malformed UTF-8 (a paste can hold anything) is dropped.
void InputField::insert(std::string_view typed) {
    // With a limit of 5 and 3 characters present, room is 2; the min keeps a text already over the
    // limit from wrapping below zero. Without a limit the byte count serves, as there are never
    // more characters than bytes.
    size_t room =
        characterLimit > 0 ? size_t(characterLimit) - std::min(size_t(characterLimit), countChars(text)) : typed.size();
    std::string kept;
    for (size_t i = 0; i < typed.size() && room > 0;) {
        size_t n = charLength(typed.substr(i));
        if (n == 0) {
            // Only one byte is skipped, so a good character right after a broken one survives: C3
            // 41 still yields "A".
            ++i;
            continue;
        }
        unsigned char c = static_cast<unsigned char>(typed[i]);
        bool control = n == 1 && (c < 0x20 || c == 0x7F);
        if (!control && (!digitsOnly || (c >= '0' && c <= '9'))) {
            kept.append(typed.substr(i, n));
            --room;
        }
        i += n;
    }
    text.insert(caret, kept);
    moveCaret(caret + kept.size());
}

void InputField::moveCaret(size_t to) {
    caret = std::min(to, text.size());
    blinkFrom = engine().time().unscaledTime;
    show();
    // At most one call waits at a time; a key pressed meanwhile only moves blinkFrom, and blink()
    // makes up the difference.
    if (hasFocus() && !blinkDue) {
        blinkDue = true;
        engine().invoke(*this, "blink", blinkSeconds, true);
    }
}

// A delayed call at each change of the caret, so that an idle window wakes for it.
void InputField::blink() {
    blinkDue = false;
    if (!hasFocus()) return;
    show();
    // Waits for the rest of the current half-period. With a call due at 10.5 and a key at 10.3,
    // phase is 0.2, so the next call comes 0.3 later, at 10.8, just when the caret should hide.
    double phase = std::fmod(engine().time().unscaledTime - blinkFrom, double(blinkSeconds));
    blinkDue = true;
    engine().invoke(*this, "blink", float(blinkSeconds - phase), true);
}

void InputField::press(const KeyPress& k) {
    if (!hasFocus()) return;
    if (!interactable) { // locked while it had focus
        leave();
        return;
    }
    // The neighbouring character starts, found by stepping over continuation bytes: in "aé" with
    // the caret at 3, before is 1. At either end they equal the caret, so erasing removes nothing.
    size_t before = caret, after = caret;
    if (before > 0)
        for (--before; before > 0 && continuation(text[before]);) --before;
    if (after < text.size()) ++after;
    while (after < text.size() && continuation(text[after])) ++after;
    switch (k.key) {
    case Key::Text: insert(k.text); break;
    case Key::Backspace:
        text.erase(before, caret - before);
        moveCaret(before);
        break;
    case Key::Delete:
        text.erase(caret, after - caret);
        moveCaret(caret);
        break;
    case Key::Left: moveCaret(before); break;
    case Key::Right: moveCaret(after); break;
    case Key::Home: moveCaret(0); break;
    case Key::End: moveCaret(text.size()); break;
    case Key::Tab: focusNext(); break;
    case Key::Enter:
        // Focus goes first, so that a binding which focuses this field again is not undone.
        leave();
        runClickBindings(engine(), onSubmit);
        break;
    }
}

void InputField::focusNext() {
    std::vector<InputField*> fields;
    engine().forEachObject([&](Object& o) {
        for (auto& c : o.components())
            if (auto* f = dynamic_cast<InputField*>(c.get()); f && f->interactable && f->isActiveAndEnabled())
                fields.push_back(f);
    });
    auto at = std::find(fields.begin(), fields.end(), this);
    if (at == fields.end()) return;
    // Wraps from the last field to the first; a lone field gets itself, and focus() then does
    // nothing.
    InputField* next = ++at == fields.end() ? fields.front() : *at;
    next->focus();
}

void InputField::show() {
    if (Text* label = textComponent.get()) {
        label->text = text;
        label->markup = false; // what was typed shows as typed
        // Lit in the first half of each one-second cycle: 1.3 s after the last move gives 0.3,
        // shown; 0.7 s is hidden.
        bool lit = hasFocus() && std::fmod(engine().time().unscaledTime - blinkFrom, 2.0 * blinkSeconds) < blinkSeconds;
        label->caret = lit ? int32_t(caret) : -1;
    }
    if (Object* hint = placeholder.get()) hint->setActive(text.empty());
}

// Puts the text the field starts with through insert's rules. The copy is needed because setText
// clears `text` before reading its argument.
void InputField::start() { setText(std::string(text)); }

void InputField::onDisable() { leave(); }

} // namespace cr
