/*
 * Passes its own object to the run's LanguageManager at start; without a manager nothing is
 * translated.
 */
#include "localisation/TranslateObject.h"

#include "localisation/LanguageManager.h"

namespace cr {

CASEROLL_COMPONENT(TranslateObject);

void TranslateObject::start() {
    if (LanguageManager* m = LanguageManager::shared(engine())._instance.get()) m->changeTextPart(object());
}

} // namespace cr
