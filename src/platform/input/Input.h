#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace cr {

// The keys a text field edits with. Text is typed text: a key's character, what an input
// method composed, or what Ctrl+V pasted. Escape is the back key (backDown).
enum class Key { Text, Enter, Backspace, Delete, Left, Right, Home, End, Tab };

struct KeyPress {
    Key key = Key::Text;
    std::string text; // UTF-8, for Key::Text
};

// What the player did, as the frame sees it. Positions are in canvas units.
struct Input {
    Vec2 pointer;
    bool pointerDown = false; // pressed this frame
    bool pointerHeld = false;
    bool pointerUp = false; // released this frame
    float wheel = 0;        // scroll steps this frame, positive away from the player
    bool backDown = false;  // the back key went down this frame (repeats do not count)
    // Typing and editing keys this frame, in the order they came, repeats included. A focused
    // text field takes them all, and the back key with them, which makes it leave.
    std::vector<KeyPress> keys;
    // Where the focused text field is, while one has focus: the window takes text input
    // (and places an input method's window) only then. Kept across frames.
    std::optional<RectF> textArea;
    // A later step of one pass of the window's loop: no events came and nothing was drawn
    // since the step before, so what the pointer is over is taken as that step found it.
    bool sameEvents = false;

    // Clears the one-frame edges; held state and position carry over.
    void beginFrame() {
        pointerDown = pointerUp = backDown = false;
        wheel = 0;
        keys.clear();
    }
};

} // namespace cr
