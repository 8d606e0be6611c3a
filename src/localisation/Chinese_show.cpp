/*
 * Compares the shown language with Chinese and sets the object's active state from the result; a
 * chinaShow value outside the two cases leaves that state alone.
 */
#include "localisation/Chinese_show.h"

#include "localisation/LanguageManager.h"

namespace cr {

void Chinese_show::describe(Describe<Chinese_show>& d) { d.field("chinaShow", &Chinese_show::chinaShow); }
CASEROLL_COMPONENT(Chinese_show);

void Chinese_show::showorhide() {
    const bool chinese = LanguageManager::getLanguageType(engine()) == 1;
    switch (chinaShow) {
    case showType::chinese_show: object().setActive(chinese); break;
    case showType::english_show: object().setActive(!chinese); break;
    }
}

} // namespace cr
