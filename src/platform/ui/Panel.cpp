/*
 * Shows or hides a panel by switching its own object active or inactive, and describes both calls
 * as named operations.
 */
#include "platform/ui/Panel.h"

#include "platform/core/Object.h"

namespace cr {

void Panel::describe(Describe<Panel>& d) {
    d.field("closesOnBack", &Panel::closesOnBack);
    d.op("show", &Panel::show);
    d.op("hide", &Panel::hide);
}
CASEROLL_COMPONENT(Panel);
CASEROLL_COMPONENT(Mask);

void Panel::show() { object().setActive(true); }
void Panel::hide() { object().setActive(false); }

} // namespace cr
