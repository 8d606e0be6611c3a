#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace cr {

// Placement of an object inside its parent's rectangle, in canvas units (y up).
// The rectangle spans from anchorMin to anchorMax of the parent (fractions) plus sizeDelta;
// the pivot point sits at `position` from the anchors' reference point.
struct RectTransform {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100, 100};
    Vec2 position{0, 0};
    Vec2 scale{1, 1};
};

struct TypeInfo;
class Engine;

class Object : public Tracked {
public:
    explicit Object(std::string name = {});
    ~Object();

    std::string name;
    std::string tag;
    RectTransform rect;

    // The engine whose tree this object is in; throws std::logic_error for an object not
    // (yet) in one, such as a freshly loaded scene before the engine takes it.
    Engine& engine() const;

    Object* parent() const { return parentObject; }
    size_t childCount() const { return kids.size(); }
    Object* child(size_t i) const { return kids[i].get(); }
    const std::vector<std::unique_ptr<Object>>& children() const { return kids; }
    // Position among the parent's children (or among the roots).
    size_t siblingIndex() const;

    bool activeSelf() const { return active; }
    bool activeInHierarchy() const;
    void setActive(bool on);

    // Attach under a new parent (nullptr: become a root). keepWorld keeps the world
    // position and scale by adjusting the local ones.
    void setParent(Object* newParent, bool keepWorld);

    // Finds a descendant by a path of names joined by '/', e.g. "Canvas_AD/ADTest/native".
    Object* find(std::string_view path) const;
    // This object and all its descendants, hidden ones included, depth first from here.
    std::vector<Object*> branch();

    Component* addComponent(const TypeInfo& type);
    template <class T>
    T* addComponent();
    template <class T>
    T* getComponent() const;
    template <class T>
    T* getComponentInChildren() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return comps; }

    // Where an object sits in the world: its own size, its pivot point and its scale.
    struct Placement {
        Vec2 size;
        Vec2 pivot;
        Vec2 scale;
    };
    Placement placement() const;
    // The placement of this object given its parent's, without walking the ancestors: for
    // many siblings at once.
    Placement placementIn(const Placement& parent) const;
    // One axis of that (0: x, 1: y): where the rectangle starts and ends in the world, and
    // the world scale along it. Half the work, for tests that can fail on one axis.
    struct Span {
        float min, max, scale;
    };
    Span spanIn(const Placement& parent, int axis) const;
    RectF rectOf(const Placement& p) const;

    // World geometry, computed from the chain of parents on demand.
    RectF worldRect() const;
    Vec2 worldPosition() const; // the pivot point
    Vec2 worldScale() const;
    void setWorldPosition(Vec2 p);
    // Size of the own rectangle in local units.
    Vec2 size() const;
    void setSize(Vec2 s); // adjusts sizeDelta for the current anchors

    bool surviveLoads() const { return survives; }
    bool destroyRequested() const { return dying; }

private:
    friend class Engine;
    friend class Component;
    friend class SceneLoader;
    // The engine of the tree, or nullptr for a detached object.
    Engine* engineOrNull() const;
    void propagateActive(bool wasActive);
    Vec2 parentSize() const;
    // setWorldPosition for an object with a parent, whose placement the caller already has.
    void placeUnder(Vec2 p, const Placement& parentAt);
    // After a move under a parent: the local scale and position that keep the world ones.
    void keepWorld(Vec2 worldPivot, Vec2 worldScale, const Placement& parentAt);

    Object* parentObject = nullptr;
    Engine* tree = nullptr; // read at roots only: set as the object becomes one of an engine
    std::vector<std::unique_ptr<Object>> kids;
    std::vector<std::unique_ptr<Component>> comps;
    bool active = true;
    bool survives = false;
    bool dying = false;
};

template <class T>
T* Object::getComponent() const {
    for (auto& c : comps)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
T* Object::getComponentInChildren() const {
    if (auto* t = getComponent<T>()) return t;
    for (auto& k : kids)
        if (auto* t = k->getComponentInChildren<T>()) return t;
    return nullptr;
}

} // namespace cr

#include "platform/reflect/TypeInfo.h"

template <class T>
T* cr::Object::addComponent() {
    return static_cast<T*>(addComponent(typeInfoOf<T>()));
}
