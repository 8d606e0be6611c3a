#include "channel/MoreScript.h"

#include "channel/ADManager.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"

namespace cr {

void MoreScript::describe(Describe<MoreScript>& d) { d.op("clickMore", &MoreScript::clickMore); }
CASEROLL_COMPONENT(MoreScript);

void MoreScript::start() {
    // Without an ad manager there is no domestic build to show it in.
    const ADManager* ad = ADManager::shared(engine())._instance.get();
    if (!ad || !ad->isGuoNei || !ad->hasMore || ad->isApplication) object().setActive(false);
}

void MoreScript::clickMore() {
    if (ADManager* ad = ADManager::shared(engine())._instance.get()) ad->more();
    else
        engine().log().warn("MoreScript: no ad manager to ask for more games");
}

} // namespace cr
