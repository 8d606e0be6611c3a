/*
 * Checks the ad mode 0.01 s after enable rather than at once, so a manager that wakes in between
 * still counts.
 */
#include "channel/ADGGType.h"

#include "channel/ADManager.h"

namespace cr {

void ADGGType::describe(Describe<ADGGType>& d) { d.op("hideWhenOff", &ADGGType::hideWhenOff); }
CASEROLL_COMPONENT(ADGGType);

void ADGGType::onEnable() { engine().invoke(*this, "hideWhenOff", 0.01f); }

void ADGGType::hideWhenOff() {
    ADManager* manager = ADManager::shared(engine())._instance.get();
    if (!manager || manager->ggtype == 0) object().setActive(false);
}

} // namespace cr
