#include "platform/ui/PointerSystem.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/DrawPass.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ScrollView.h"

namespace cr {

namespace {
// Disabled components do not count, so the pointer falls through to whatever lies beneath.
bool takesPointer(const Object& o) {
    for (auto& c : o.components())
        if (c->enabled() && c->takesPointer()) return true;
    return false;
}

// Starts at `o` itself and goes up, so a press on a label inside a button finds the button. A
// disabled component is passed over and the search goes on; a null `o` gives null.
template <class T>
T* nearest(Object* o) {
    for (; o; o = o->parent())
        if (auto* t = o->getComponent<T>(); t && t->enabled()) return t;
    return nullptr;
}

bool clips(const Object& o) {
    for (auto& c : o.components())
        if (c->clipsChildren()) return true;
    return false;
}

// Tree order is drawing order, so the last object hit is the topmost. Placements are passed
// down, so each object costs one step instead of a walk up to its root.
struct HitWalk {
    Vec2 p;
    Object* hit = nullptr;

    template <class T>
    void visit(const T& t, const Object::Placement& parentAt) {
        Object& o = *t.object;
        if (!o.activeSelf() || o.destroyRequested()) return;
        Object::Placement at = o.placementIn(parentAt);
        bool inside = o.rectOf(at).contains(p);
        if (inside && takesPointer(o)) hit = &o;
        // A scroll view hides whatever of its content lies outside it: nothing below is hit.
        if (!inside && !t.below.empty() && clips(o)) return;
        for (auto& k : t.below) visit(k, at);
    }
};
} // namespace

// Objects switched off, going or without a pointer taker below are left out: switching one
// on, a component's enabling and a move in the tree all change the tree's version.
void PointerSystem::findTargets() const {
    targets.clear();
    std::function<bool(Object&, Target&)> find = [&](Object& o, Target& t) {
        if (!o.activeSelf() || o.destroyRequested()) return false;
        t.object = &o;
        for (auto& k : o.children()) {
            Target below{};
            if (find(*k, below)) t.below.push_back(std::move(below));
        }
        return takesPointer(o) || !t.below.empty();
    };
    for (auto& root : engine.roots())
        if (Target t{}; find(*root, t)) targets.emplace(root.get(), std::move(t));
    targetsOf = engine.treeVersion();
    targetsFound = true;
}

Object* PointerSystem::hitTest(Vec2 p) const {
    if (!targetsFound || targetsOf != engine.treeVersion()) findTargets();
    HitWalk walk{p};
    const Object::Placement canvas{engine.canvasSize(), {0, 0}, {1, 1}};
    for (Object* root : drawOrderRoots(engine))
        if (auto t = targets.find(root); t != targets.end()) walk.visit(t->second, canvas);
    return walk.hit;
}

// An object counts as hovered while the hit is it or a descendant, so moving from a button to its
// label does not exit the button. If the chain goes from A/B/C to A/D, C and then B exit, A hears
// nothing, and D enters.
void PointerSystem::updateHover(Object* hit) {
    std::vector<Object*> chain;
    for (Object* o = hit; o; o = o->parent()) chain.push_back(o);
    auto contains = [](const auto& list, Object* o) {
        return std::find_if(list.begin(), list.end(), [o](auto& x) { return &*x == o || x == o; }) != list.end();
    };
    std::vector<Object*> before;
    // An object that no longer exists since the last step is dropped here without an exit hook.
    for (auto& r : hovered)
        if (Object* o = r.get()) before.push_back(o);
    for (Object* o : before)
        if (!contains(chain, o)) {
            for (auto& c : o->components()) engine.runGuarded(*c, "onPointerExit", [&] { c->onPointerExit(); });
            if (auto* b = o->getComponent<Button>()) b->setHovered(false);
        }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (!contains(before, *it)) {
            for (auto& c : (*it)->components()) engine.runGuarded(*c, "onPointerEnter", [&] { c->onPointerEnter(); });
            if (auto* b = (*it)->getComponent<Button>()) b->setHovered(true);
        }
    hovered.clear();
    for (Object* o : chain) hovered.emplace_back(o);
}

void PointerSystem::step() {
    Input& in = engine.input();
    engine.ensureLayout();
    // The steps of one pass all see the state its first step walked: the frame drawn after them
    // shows what that step found, and the next pass walks again.
    const bool same = in.sameEvents && in.pointer == walkedAt && walkedIn == engine.treeVersion();
    Object* hit = same ? lastHit.get() : hitTest(in.pointer);
    lastHit = hit;
    walkedAt = in.pointer;
    walkedIn = engine.treeVersion();
    updateHover(hit);

    if (in.pointerDown) {
        // A press on a field gives it focus; anywhere else, it takes focus away.
        InputField* field = nearest<InputField>(hit);
        if (field && field->interactable) field->focus();
        else if (InputField* f = InputField::focused(engine))
            f->leave();
        pressedButton = nearest<Button>(hit);
        pressedScroll = nearest<ScrollView>(hit);
        pressAt = lastAt = in.pointer;
        dragging = false;
    }
    if (in.pointerHeld && !in.pointerDown) {
        Vec2 d = in.pointer - pressAt;
        if (!dragging && pressedScroll && std::hypot(d.x, d.y) > dragThreshold) dragging = true;
        if (dragging)
            if (ScrollView* s = pressedScroll.get()) s->dragBy(in.pointer - lastAt);
        lastAt = in.pointer;
    }
    if (Button* b = pressedButton.get()) b->setPressed(in.pointerHeld && !dragging);
    if (in.pointerUp) {
        Button* b = pressedButton.get();
        if (dragging) {
            if (ScrollView* s = pressedScroll.get()) s->endDrag();
        } else if (b && b->interactable && nearest<Button>(hit) == b && b->object().activeInHierarchy()) {
            b->click();
        }
        if (b) b->setPressed(false);
        pressedButton = nullptr;
        pressedScroll = nullptr;
        dragging = false;
    }
    if (in.wheel != 0)
        if (ScrollView* s = nearest<ScrollView>(hit)) s->scrollWheel(in.wheel);
    typeIntoFocus(in);
    backClosesPanel(in);
}

void PointerSystem::backClosesPanel(Input& in) {
    if (!in.backDown) return;
    // In drawing order, as the pointer goes: a layer drawn above the scene (the host's
    // overlays) takes the key before any panel it covers.
    Panel* top = nullptr;
    std::function<void(Object&)> visit = [&](Object& o) {
        if (!o.activeSelf() || o.destroyRequested()) return;
        if (Panel* p = o.getComponent<Panel>(); p && p->closesOnBack) top = p;
        for (auto& k : o.children()) visit(*k);
    };
    for (Object* root : drawOrderRoots(engine)) visit(*root);
    if (!top) return;
    top->hide();
    in.backDown = false;
}

void PointerSystem::typeIntoFocus(Input& in) {
    if (InputField::focused(engine)) {
        // The field takes the frame's keys and the back key: none reaches the game. A key
        // that moves or ends the focus hands the rest to the field that has it then.
        for (const KeyPress& k : in.keys)
            if (InputField* f = InputField::focused(engine)) f->press(k);
        // Looked up again because a key such as Enter may have ended the focus. The keys and the
        // back key are cleared even then.
        if (InputField* f = InputField::focused(engine); f && in.backDown) f->leave();
        in.keys.clear();
        in.backDown = false;
    }
    // The focus may have changed above, so the area follows the field that has it now, and is
    // empty when none does.
    InputField* f = InputField::focused(engine);
    in.textArea = f ? std::optional<RectF>(f->object().worldRect()) : std::nullopt;
}

} // namespace cr
