#include "localisation/LanguageManager.h"

namespace cr {

void LanguageManager::describe(Describe<LanguageManager>& d) {
    d.field("printTextArrr", &LanguageManager::printTextArrr);
}
CASEROLL_COMPONENT(LanguageManager);

void LanguageManager::awake() {
    Engine& e = engine();
    Ref<LanguageManager>& first = shared(e)._instance;
    if (!first)
        first = this;
    else
        e.destroy(object());
    e.surviveLoads(object());
    e.log().line("=========LanguageManager=========");
}

} // namespace cr
