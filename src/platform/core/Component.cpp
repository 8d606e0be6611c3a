/*
 * Switching a component records its state first, then runs the matching hook at once if its object
 * is active in an engine's tree.
 */
#include "platform/core/Component.h"

#include "platform/core/Engine.h"
#include "platform/core/Object.h"

namespace cr {

Engine& Component::engine() const { return owner->engine(); }

void Component::keepAcrossLoads(bool first) {
    Engine& e = engine();
    // destroy() only queues the object, so it is still valid below.
    if (!first) e.destroy(object());
    e.surviveLoads(object());
}

bool Component::isActiveAndEnabled() const { return enabledSelf && owner && owner->activeInHierarchy(); }

void Component::setEnabled(bool on) {
    if (on == enabledSelf) return;
    enabledSelf = on;
    Engine* e = owner ? owner->engineOrNull() : nullptr;
    if (!e) return; // detached: woken with its object
    e->markTreeChanged();
    if (!owner->activeInHierarchy()) return;
    e->runGuarded(*this, on ? "onEnable" : "onDisable", [&] {
        if (on) {
            // Set before the hook: if awake() enables its own component, activateComponent() then
            // skips a second onEnable().
            enableCalled = true;
            onEnable();
        } else if (enableCalled) {
            enableCalled = false;
            onDisable();
        }
    });
}

} // namespace cr
