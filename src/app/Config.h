#pragma once
// The player's configuration file, $XDG_CONFIG_HOME/caseroll/config.toml, and the CASEROLL_*
// environment variables that override it.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "menus/SteamSettings.h"

namespace cr {

class Log;

// A config file holds two settings: a larger one is not the player's.
inline constexpr size_t configSizeLimit = 64 * 1024;
// Tables, dotted key parts, arrays and inline tables inside one another. The TOML library
// recurses once a level, while reading and while freeing: 100,000 dotted parts crash it.
inline constexpr int configNesting = 32;

std::filesystem::path defaultConfigFile();

// [steam] api_key and api_base from `file` (a missing file is no error), then
// CASEROLL_STEAM_API_KEY and CASEROLL_STEAM_API_BASE over them when set and not empty. A file
// that cannot be read, is not a regular file (a FIFO would never end), is larger than
// configSizeLimit, nests deeper than configNesting or does not parse is reported to `log` by
// its place, never by its contents, and leaves the defaults.
SteamSettings loadSteamSettings(const std::filesystem::path& file, Log& log);

// The same from the text of a file, without the environment; `source` names it in log lines.
SteamSettings steamSettingsFromToml(std::string_view text, const std::string& source, Log& log);

// The line of the first place in a TOML text that nests deeper than `limit`, counted on the
// text so that the library never sees it; none when the text stays within it.
std::optional<size_t> tomlTooDeep(std::string_view text, int limit);

} // namespace cr
