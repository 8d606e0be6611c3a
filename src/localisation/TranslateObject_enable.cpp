#include "localisation/TranslateObject_enable.h"

#include "localisation/LanguageManager.h"
#include "platform/ui/Graphics.h"

namespace cr {

CASEROLL_COMPONENT(TranslateObject_enable);

void TranslateObject_enable::changetext() {
    // An object without a label of its own logs an empty line and still has its branch translated.
    const Text* own = object().getComponent<Text>();
    engine().log().line(own ? own->text : std::string());
    if (LanguageManager* m = LanguageManager::shared(engine())._instance.get()) m->changeTextPart(object());
}

} // namespace cr
