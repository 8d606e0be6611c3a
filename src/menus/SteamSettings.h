#pragma once
#include <string>

#include "platform/core/Engine.h"

namespace cr {

// Where the profile lookup asks and with which key; filled by the program from its
// configuration before the first scene runs. The key is a secret: it goes into the request
// address and nowhere else, never into a log line, a label or the stored settings.
struct SteamSettings {
    static constexpr const char* defaultBase = "https://api.steampowered.com";
    // One line for the profile panel and the log when no usable key is set.
    static constexpr const char* howToSetKey =
        "Set a Steam Web API key: CASEROLL_STEAM_API_KEY or [steam] api_key in config.toml";

    std::string steamApiKey;
    std::string steamApiBase = defaultBase;
    bool keyMissingLogged = false;

    // 32 upper-case hexadecimal characters.
    bool keyUsable() const;
    static SteamSettings& shared(Engine& e) { return e.shared<SteamSettings>(); }
};

} // namespace cr
