/*
 * Hides the privacy-policy button at start unless there is an ad manager with isGuoNei set, and
 * hands a click to the manager's yizc, or logs a warning when there is no manager.
 */
#include "channel/YszcScripte.h"

#include "channel/ADManager.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"

namespace cr {

void YszcScripte::describe(Describe<YszcScripte>& d) { d.op("clickMore", &YszcScripte::clickMore); }
CASEROLL_COMPONENT(YszcScripte);

void YszcScripte::start() {
    const ADManager* ad = ADManager::shared(engine())._instance.get();
    if (!ad || !ad->isGuoNei) object().setActive(false);
}

void YszcScripte::clickMore() {
    if (ADManager* ad = ADManager::shared(engine())._instance.get()) ad->yizc();
    else
        engine().log().warn("YszcScripte: no ad manager to show the privacy policy");
}

} // namespace cr
