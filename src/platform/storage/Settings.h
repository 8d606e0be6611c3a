#pragma once
// The process-wide settings store the game reads and writes.
#include "platform/storage/SettingsStore.h"

namespace cr {

// Throws std::logic_error when no store is installed.
SettingsStore& settings();
// Does not take ownership; nullptr uninstalls.
void setSettings(SettingsStore* store);
// Commits the installed store's pending writes; nothing without a store.
void commitSettings();

} // namespace cr
