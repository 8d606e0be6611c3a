#pragma once
#include "platform/core/Handle.h"

namespace cr {

class Engine;
class Object;
class Painter;
struct RectF;
struct TypeInfo;

// Base of every behaviour attached to an object. Hooks run on the frame loop in the order
// the engine documents: awake when created active, onEnable, start before the first
// update, update every frame, onDisable / onDestroy on the way out.
class Component : public Tracked {
public:
    Component() : Tracked(static_cast<Component*>(this)) {}
    virtual ~Component() = default;

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onPointerEnter() {}
    virtual void onPointerExit() {}

    // The draw pass: what this component shows over its object's rectangle (world, canvas
    // units), called in tree order while it is enabled on an active object.
    virtual void draw(Painter&, const RectF&) const {}
    // Its object's children are clipped to the object's rectangle, for the painter and the
    // pointer alike, enabled or not.
    virtual bool clipsChildren() const { return false; }
    // The pointer stops at its object (enabled components only).
    virtual bool takesPointer() const { return false; }

    Object& object() const { return *owner; }
    // The engine of the owner's tree: its services (settings, host, audio, random source,
    // log, resources) and its frame.
    Engine& engine() const;
    const TypeInfo& type() const { return *typeInfo; }

    bool enabled() const { return enabledSelf; }
    void setEnabled(bool on);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

protected:
    // For a manager that lives the whole run: the first copy becomes `instance` and survives
    // scene loads; a copy from a later scene is destroyed at the end of the frame (the rest of
    // its creation step still runs).
    template <class T>
    void keepFirstAcrossLoads(Ref<T>& instance) {
        const bool first = !instance;
        if (first) instance = static_cast<T*>(this);
        keepAcrossLoads(first);
    }

private:
    void keepAcrossLoads(bool first);

    friend class Object;
    friend class Engine;
    friend class SceneLoader;
    Object* owner = nullptr;
    const TypeInfo* typeInfo = nullptr;
    bool enabledSelf = true;
    bool awoken = false;
    bool started = false;
    bool enableCalled = false;
};

} // namespace cr
