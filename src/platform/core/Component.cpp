#include "platform/core/Component.h"

#include "platform/core/Engine.h"
#include "platform/core/Object.h"

namespace cr {

bool Component::isActiveAndEnabled() const { return enabledSelf && owner && owner->activeInHierarchy(); }

void Component::setEnabled(bool on) {
    if (on == enabledSelf) return;
    enabledSelf = on;
    Engine::current().markTreeChanged();
    if (!owner || !owner->activeInHierarchy()) return;
    Engine::current().runGuarded(*this, on ? "onEnable" : "onDisable", [&] {
        if (on) {
            enableCalled = true;
            onEnable();
        } else if (enableCalled) {
            enableCalled = false;
            onDisable();
        }
    });
}

} // namespace cr
