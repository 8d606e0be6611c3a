#pragma once
#include "platform/core/Handle.h"

namespace cr {

class Engine;
class Object;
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

    Object& object() const { return *owner; }
    // The engine of the owner's tree: its services (settings, host, audio, random source,
    // log, resources) and its frame.
    Engine& engine() const;
    const TypeInfo& type() const { return *typeInfo; }

    bool enabled() const { return enabledSelf; }
    void setEnabled(bool on);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

private:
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
