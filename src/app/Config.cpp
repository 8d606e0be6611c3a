#include "app/Config.h"

#include <cstdlib>
#include <toml++/toml.h>

#include "platform/core/Log.h"

namespace cr {

std::filesystem::path defaultConfigFile() {
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return std::filesystem::path(x) / "caseroll/config.toml";
    if (const char* h = std::getenv("HOME"); h && *h) return std::filesystem::path(h) / ".config/caseroll/config.toml";
    return ".caseroll/config.toml";
}

SteamSettings loadSteamSettings(const std::filesystem::path& file, Log& log) {
    SteamSettings s;
    std::error_code error;
    if (std::filesystem::exists(file, error)) {
        try {
            toml::table config = toml::parse_file(file.string());
            auto steam = config["steam"];
            if (auto key = steam["api_key"].value<std::string>()) s.steamApiKey = *key;
            if (auto base = steam["api_base"].value<std::string>()) s.steamApiBase = *base;
        } catch (const toml::parse_error& e) {
            // Only the place: the message could quote the line, and the line may hold the key.
            const auto& at = e.source().begin;
            log.warn("config: " + file.string() + " line " + std::to_string(at.line) + " column " +
                     std::to_string(at.column) + " is not valid TOML; its settings are ignored");
        }
    }
    if (const char* key = std::getenv("CASEROLL_STEAM_API_KEY"); key && *key) s.steamApiKey = key;
    if (const char* base = std::getenv("CASEROLL_STEAM_API_BASE"); base && *base) s.steamApiBase = base;
    while (!s.steamApiBase.empty() && s.steamApiBase.back() == '/') s.steamApiBase.pop_back();
    return s;
}

} // namespace cr
