/*
 * Counts enables across the whole run and asks the ad manager for an interstitial once the count
 * has reached its threshold. onEnable counts first and then runs iv, at once or through a 0.01
 * second timer, so iv sees its own enable in the count.
 */
#include "channel/InertEnable.h"

#include <limits>
#include <string>

#include "channel/ADManager.h"
#include "platform/core/Log.h"

namespace cr {

void InertEnable::describe(Describe<InertEnable>& d) {
    d.field("isdelay", &InertEnable::isdelay);
    d.op("iv", &InertEnable::iv);
}
CASEROLL_COMPONENT(InertEnable);

void InertEnable::onEnable() {
    int32_t& intime = shared(engine()).intime;
    // Past the threshold already; stopping short of the limit keeps it from wrapping below.
    if (intime < std::numeric_limits<int32_t>::max()) ++intime;
    if (isdelay) engine().invoke(*this, "iv", 0.01f);
    else
        iv();
}

void InertEnable::iv() {
    // Read when iv runs: with isdelay, enables counted during the wait are included.
    const int32_t intime = shared(engine()).intime;
    engine().log().line(object().name + "==onenable" + std::to_string(intime));
    ADManager* manager = ADManager::shared(engine())._instance.get();
    if (manager && intime >= manager->startAdtime) manager->showInsert();
}

} // namespace cr
