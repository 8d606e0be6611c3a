/*
 * Keeps a tree in which parents own their children, and works out where each object sits on the
 * canvas. No world geometry is stored: a query steps a placement down from the canvas through the
 * ancestors, and the world setters invert the last of those steps to get local values. Changes to
 * the active flag or the parent compare the effective state before and after, and wake or put to
 * sleep a subtree only when it flips.
 */
#include "platform/core/Object.h"

#include <algorithm>
#include <stdexcept>

#include "platform/core/Engine.h"

namespace cr {

// The handle table keeps a void* that Ref<Object> casts straight back to Object*, so exactly that
// pointer type must go in.
Object::Object(std::string n) : Tracked(static_cast<Object*>(this)), name(std::move(n)) {}
Object::~Object() = default;

Engine* Object::engineOrNull() const {
    const Object* o = this;
    while (o->parentObject) o = o->parentObject;
    return o->tree;
}

Engine& Object::engine() const {
    Engine* e = engineOrNull();
    if (!e) throw std::logic_error("object " + name + " is not in an engine's tree");
    return *e;
}

// A root searches the engine's list, so a detached root throws here.
size_t Object::siblingIndex() const {
    const auto& list = parentObject ? parentObject->kids : engine().roots();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return i;
    return 0;
}

bool Object::activeInHierarchy() const {
    for (const Object* o = this; o; o = o->parentObject)
        if (!o->active) return false;
    return true;
}

void Object::setActive(bool on) {
    if (on == active) return;
    bool was = activeInHierarchy();
    active = on;
    propagateActive(was);
}

// The caller must sample wasActive before its change. Switching a flag under a hidden parent gives
// false both times, so nothing is propagated.
void Object::propagateActive(bool wasActive) {
    bool now = activeInHierarchy();
    if (now == wasActive) return;
    // A detached object only keeps its flag: the engine wakes it when it takes it.
    Engine* e = engineOrNull();
    if (!e) return;
    e->markTreeChanged();
    if (now) e->activateSubtree(*this);
    else
        e->deactivateSubtree(*this);
}

// An empty path gives this object itself. Among children of the same name the first is taken, with
// no return to the others if the rest of the path fails below it.
Object* Object::find(std::string_view path) const {
    const Object* at = this;
    while (!path.empty() && at) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Object* next = nullptr;
        for (auto& k : at->kids)
            if (k->name == part) {
                next = k.get();
                break;
            }
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Object*>(at);
}

std::vector<Object*> Object::branch() {
    std::vector<Object*> out, stack{this};
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        out.push_back(o);
        // Pushed in reverse so that the first child is popped next: children a and b come out as
        // a, a's descendants, then b.
        for (auto k = o->kids.rbegin(); k != o->kids.rend(); ++k) stack.push_back(k->get());
    }
    return out;
}

Component* Object::addComponent(const TypeInfo& type) {
    if (!type.create) throw std::logic_error("component type " + type.name + " cannot be created");
    auto c = type.create();
    c->owner = this;
    c->typeInfo = &type;
    Component* raw = c.get();
    comps.push_back(std::move(c));
    // Owner and type are set by now, as activation may need them. Under a hidden or detached
    // object the component is only stored.
    if (Engine* e = engineOrNull(); e && activeInHierarchy()) e->activateComponent(*raw);
    return raw;
}

// The anchors' reference point for an object's pivot, in its parent's local space (whose
// origin is the parent's pivot); for a root, in canvas space.
static Vec2 anchorReference(const RectTransform& r, Vec2 parentSize, Vec2 parentPivot) {
    Vec2 parentMin = parentPivot * parentSize * -1.f;
    Vec2 anchor = r.anchorMin + (r.anchorMax - r.anchorMin) * r.pivot;
    return parentMin + anchor * parentSize;
}

namespace {
using Placement = Object::Placement;

template <int A>
float along(Vec2 v) {
    if constexpr (A == 0) return v.x;
    else
        return v.y;
}

// One axis of a placement: size, pivot and scale along x (0) or y (1).
struct Axis {
    float size, pivot, scale;
};

// The parent's scale stretches offsets but not the size, which stays in local units. With parent
// size 200, pivot 0.5 at 400 and scale 2, anchors 0 to 1, own pivot 0, sizeDelta -20 and position
// 5: size is 180, the anchor offset -100, and the pivot lands at 400 + 2 * (-95) = 210.
template <int A>
Axis stepAxis(const RectTransform& r, const Placement& parent, Vec2 parentPivot) {
    float psize = along<A>(parent.size), amin = along<A>(r.anchorMin), amax = along<A>(r.anchorMax);
    float anchor = (amin + (amax - amin) * along<A>(r.pivot) - along<A>(parentPivot)) * psize;
    float pscale = along<A>(parent.scale);
    return {(amax - amin) * psize + along<A>(r.sizeDelta),
            along<A>(parent.pivot) + pscale * (anchor + along<A>(r.position)), pscale * along<A>(r.scale)};
}

Placement step(const RectTransform& r, const Placement& parent, Vec2 parentPivot) {
    Axis x = stepAxis<0>(r, parent, parentPivot), y = stepAxis<1>(r, parent, parentPivot);
    return {{x.size, y.size}, {x.pivot, y.pivot}, {x.scale, y.scale}};
}

// Walks from the root down once, so every query costs one pass over the ancestors.
Placement place(const Object& o) {
    const Object* chain[64];
    int n = 0;
    for (const Object* p = &o; p; p = p->parent()) {
        // Checked before the write, so 64 levels fit and one more throws instead of overrunning
        // the array.
        if (n == 64) throw std::logic_error("objects nest deeper than 64 levels at " + o.name);
        chain[n++] = p;
    }
    // The canvas stands in as a parent with its pivot at the lower left, so roots take the same
    // step as children.
    Placement at{Engine::referenceCanvas, {0, 0}, {1, 1}};
    Vec2 parentPivot{0, 0};
    for (int i = n - 1; i >= 0; --i) {
        at = step(chain[i]->rect, at, parentPivot);
        parentPivot = chain[i]->rect.pivot;
    }
    return at;
}
} // namespace

Placement Object::placement() const { return place(*this); }

void Object::setParent(Object* newParent, bool keepWorld) {
    if (newParent == parentObject) return;
    // Starts at newParent itself, so an object is also refused as its own parent.
    for (Object* p = newParent; p; p = p->parentObject)
        if (p == this) throw std::logic_error("setParent: " + name + " cannot become its own descendant");
    // World placement and activity must be read while the old parent is still linked.
    Placement here = place(*this);
    Vec2 wp = here.pivot, ws = here.scale;
    bool was = activeInHierarchy();

    // Throws for a detached object before anything has been changed.
    Engine& e = engine();
    auto& from = parentObject ? parentObject->kids : e.roots();
    auto it = std::find_if(from.begin(), from.end(), [this](auto& p) { return p.get() == this; });
    // Ownership is taken out before the emptied slot is erased; erasing it directly would destroy
    // this object.
    std::unique_ptr<Object> self = std::move(*it);
    from.erase(it);
    parentObject = newParent;
    // engineOrNull() reads the pointer at the root, which this object now is.
    if (!newParent) tree = &e;
    (newParent ? newParent->kids : e.roots()).push_back(std::move(self));

    if (keepWorld) {
        if (newParent) {
            this->keepWorld(wp, ws, place(*newParent));
        } else {
            // A root's parent scale is 1, so its world scale is its local one.
            rect.scale = ws;
            setWorldPosition(wp);
        }
    }
    e.markTreeChanged();
    propagateActive(was);
}

Placement Object::placementIn(const Placement& parent) const {
    return step(rect, parent, parentObject ? parentObject->rect.pivot : Vec2{0, 0});
}

Object::Span Object::spanIn(const Placement& parent, int axis) const {
    Vec2 parentPivot = parentObject ? parentObject->rect.pivot : Vec2{0, 0};
    Axis at = axis ? stepAxis<1>(rect, parent, parentPivot) : stepAxis<0>(rect, parent, parentPivot);
    // Size 100, scale 2 and pivot 0.25 at 300 give length 200 and a span from 250 to 450.
    float length = at.size * at.scale, lo = at.pivot - (axis ? rect.pivot.y : rect.pivot.x) * length;
    return {lo, lo + length, at.scale};
}

RectF Object::rectOf(const Placement& at) const {
    Vec2 s = at.size * at.scale;
    return {at.pivot.x - rect.pivot.x * s.x, at.pivot.y - rect.pivot.y * s.y, s.x, s.y};
}

Vec2 Object::parentSize() const { return parentObject ? place(*parentObject).size : Engine::referenceCanvas; }

Vec2 Object::size() const { return place(*this).size; }

// Solves the size formula for sizeDelta: anchors 0 to 1 in a parent of 200 need -20 for a size of
// 180. With the anchors apart, the size still follows later changes of the parent's.
void Object::setSize(Vec2 s) {
    Vec2 ps = parentSize();
    rect.sizeDelta = s - (rect.anchorMax - rect.anchorMin) * ps;
    if (Engine* e = engineOrNull()) e->markLayoutDirty();
}

Vec2 Object::worldScale() const { return place(*this).scale; }
Vec2 Object::worldPosition() const { return place(*this).pivot; }

void Object::setWorldPosition(Vec2 p) {
    if (parentObject) placeUnder(p, place(*parentObject));
    else
        rect.position = p - anchorReference(rect, Engine::referenceCanvas, {0, 0});
}

void Object::keepWorld(Vec2 worldPivot, Vec2 worldScale, const Placement& parentAt) {
    Vec2 ps = parentAt.scale;
    // No local scale can undo a parent scale of 0, so the world value is stored as it is instead
    // of dividing by zero.
    rect.scale = {ps.x != 0 ? worldScale.x / ps.x : worldScale.x, ps.y != 0 ? worldScale.y / ps.y : worldScale.y};
    placeUnder(worldPivot, parentAt);
}

// The inverse of stepAxis for the position. In the example there, a world pivot of 210 gives (210
// - 400) / 2 = -95, and taking off the anchor offset of -100 leaves position 5. It reads the pivot
// through parentObject, so the new parent must already be linked.
void Object::placeUnder(Vec2 p, const Placement& parentAt) {
    Vec2 sc = parentAt.scale;
    Vec2 local = (p - parentAt.pivot) / Vec2{sc.x != 0 ? sc.x : 1, sc.y != 0 ? sc.y : 1};
    rect.position = local - anchorReference(rect, parentAt.size, parentObject->rect.pivot);
}

RectF Object::worldRect() const { return rectOf(place(*this)); }

} // namespace cr
