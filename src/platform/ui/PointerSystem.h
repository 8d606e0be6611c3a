#pragma once
#include <unordered_map>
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
    // An object the walk visits: one that takes the pointer, or holds one that does. The rest
    // (labels, pictures) are never hit and are left out, until the tree changes.
    struct Target {
        Object* object;
        std::vector<Target> below;
    };
    void findTargets() const;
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
    Ref<Object> lastHit; // what the last walk found at walkedAt, in tree version walkedIn
    Vec2 walkedAt;
    unsigned long walkedIn = 0;
    mutable std::unordered_map<const Object*, Target> targets; // by root; absent: nothing below takes the pointer
    mutable unsigned long targetsOf = 0;                       // the tree version they were found in
    mutable bool targetsFound = false;
};

} // namespace cr
