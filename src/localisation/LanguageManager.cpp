#include "localisation/LanguageManager.h"

#include "platform/core/Log.h"

namespace cr {

Ref<LanguageManager> LanguageManager::_instance;

CASEROLL_RESET([] { LanguageManager::_instance = nullptr; });

void LanguageManager::describe(Describe<LanguageManager>& d) {
    d.field("printTextArrr", &LanguageManager::printTextArrr);
}
CASEROLL_COMPONENT(LanguageManager);

void LanguageManager::awake() {
    Engine& e = Engine::current();
    if (!_instance)
        _instance = this;
    else
        e.destroy(object());
    e.surviveLoads(object());
    logLine("=========LanguageManager=========");
}

} // namespace cr
