/*
 * Shows or hides its object by the shown language at start, and the loading overlay along with it.
 */
#include "localisation/guoneishow.h"

#include "localisation/LanguageManager.h"

namespace cr {

void guoneishow::describe(Describe<guoneishow>& d) { d.field("loading", &guoneishow::loading); }
CASEROLL_COMPONENT(guoneishow);

void guoneishow::start() {
    Engine& e = engine();
    // A reference, so setting it below marks the whole run and later copies leave the overlay
    // alone.
    bool& hasshow = shared(e).hasshow;
    if (LanguageManager::getLanguageType(e) == 1) {
        object().setActive(true);
        if (loading && !hasshow) {
            hasshow = true;
            loading->setActive(true);
        }
    } else {
        object().setActive(false);
        if (loading) loading->setActive(false);
    }
}

} // namespace cr
