/*
 * Schedules dispear by name at start; the string passed to invoke must match the one registered in
 * describe.
 */
#include "localisation/loadingEnable.h"

#include "platform/core/Engine.h"

namespace cr {

void loadingEnable::describe(Describe<loadingEnable>& d) { d.op("dispear", &loadingEnable::dispear); }
CASEROLL_COMPONENT(loadingEnable);

void loadingEnable::start() { engine().invoke(*this, "dispear", 2.0f); }

void loadingEnable::dispear() { object().setActive(false); }

} // namespace cr
