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

    // The endpoint of a page's own server, which adds its key itself and answers 503 when it
    // has none (tools/webserve.py): the page holds no key.
    static constexpr const char* serverNeedsKey =
        "The profile needs the Steam Web API key of the page's server: [steam] api_key in its web-server.toml";

    std::string steamApiKey;
    std::string steamApiBase = defaultBase;
    bool keyAtServer = false; // steamApiBase is such an endpoint; no key is sent
    bool keyMissingLogged = false;

    // 32 upper-case hexadecimal characters.
    bool keyUsable() const;
    static SteamSettings& shared(Engine& e) { return e.shared<SteamSettings>(); }
};

} // namespace cr
