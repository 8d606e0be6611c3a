#include "menus/SaveNotice.h"

#include "localisation/LanguageManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/storage/SettingsStore.h"

namespace cr {

void SaveNotice::describe(Describe<SaveNotice>& d) {
    d.field("notice", &SaveNotice::notice);
    d.field("reason", &SaveNotice::reason);
}
CASEROLL_COMPONENT(SaveNotice);

void SaveNotice::start() { show(); }
void SaveNotice::update() { show(); }

void SaveNotice::show() {
    const std::string& failure = engine().settings().saveFailure();
    if (notice) notice->setActive(!failure.empty());
    if (reason && !failure.empty()) reason->text = LanguageManager::getLanguageText(engine(), lead) + failure;
}

} // namespace cr
