#pragma once
// The player's configuration file, $XDG_CONFIG_HOME/caseroll/config.toml, and the CASEROLL_*
// environment variables that override it.
#include <filesystem>
#include <string>

#include "menus/SteamSettings.h"

namespace cr {

class Log;

std::filesystem::path defaultConfigFile();

// [steam] api_key and api_base from `file` (a missing file is no error), then
// CASEROLL_STEAM_API_KEY and CASEROLL_STEAM_API_BASE over them when set and not empty. A file that cannot be read
// or parsed is reported to `log` by its place, never by its contents, and leaves the
// defaults.
SteamSettings loadSteamSettings(const std::filesystem::path& file, Log& log);

} // namespace cr
