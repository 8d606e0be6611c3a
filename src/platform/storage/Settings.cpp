/*
 * Holds one unowned pointer to the installed store, which must be set before settings() is called
 * and must outlive its use; commitSettings() tolerates none.
 */
#include "platform/storage/Settings.h"

#include <stdexcept>

namespace cr {
namespace {
SettingsStore* installed = nullptr;
}

SettingsStore& settings() {
    if (!installed)
        throw std::logic_error("settings() was called before a settings store was installed "
                               "with setSettings()");
    return *installed;
}

void setSettings(SettingsStore* store) { installed = store; }

void commitSettings() {
    if (installed) installed->commit();
}

} // namespace cr
