/*
 * Reads the failure texts of the settings store and of the journal table on each update; if either
 * is not empty, the notice is shown, otherwise it is hidden.
 */
#include "menus/SaveNotice.h"

#include "game/Journal.h"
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
    const SettingsStore& s = engine().settings();
    const std::string& failure = s.saveFailure();
    const std::string& journal = JournalTable::of(engine().settings()).failure();
    const bool failing = !failure.empty() || !journal.empty();
    if (notice) notice->setActive(failing);
    // With both failing, the store's reason is the one shown. Once nothing fails, the last text is
    // left as it was.
    if (reason && failing)
        reason->text = failure.empty() ? LanguageManager::getLanguageText(engine(), journalLead) + journal
                                       : LanguageManager::getLanguageText(engine(), lead) + failure;
}

} // namespace cr
