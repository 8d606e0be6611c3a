#pragma once
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace cr {

class Engine;
class Object;
class Button;
class ScrollView;
struct Input;

// Turns the pointer state into enter/exit hooks, clicks, scroll drags and wheel steps.
// A press that moves further than dragThreshold before its release is a drag, not a click.
// Presses also move the focus between input fields; the focused one gets the frame's keys.
// The back key goes to the focused field, else to an open panel that closes on it.
class PointerSystem {
public:
    explicit PointerSystem(Engine& e) : engine(e) {}
    void step();
    // The topmost object that takes the pointer at a canvas point, or null.
    Object* hitTest(Vec2 p) const;

    static constexpr float dragThreshold = 14;

private:
    void updateHover(Object* hit);
    void typeIntoFocus(Input& in);
    // The back key closes the open panel that asks for it (the last in drawing order), and
    // then nothing else sees the key.
    void backClosesPanel(Input& in);
    Engine& engine;
    std::vector<Ref<Object>> hovered;
    Ref<Button> pressedButton;
    Ref<ScrollView> pressedScroll;
    Vec2 pressAt, lastAt;
    bool dragging = false;
};

} // namespace cr
