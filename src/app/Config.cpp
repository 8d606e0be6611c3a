#include "app/Config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <toml++/toml.h>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/net/PageAddress.h"

namespace cr {
namespace {

// The end of the string that starts at `at` (a quote mark), or of its line when it does not
// close there: what is inside a string never counts as a key part or a bracket.
size_t stringEnd(std::string_view t, size_t at, size_t& line) {
    const char quote = t[at];
    const bool basic = quote == '"';
    const std::string three(3, quote);
    if (t.substr(at, 3) == three) {
        size_t i = at + 3;
        while (i < t.size()) {
            if (t[i] == '\n') ++line;
            if (basic && t[i] == '\\') { // the escaped character, a line break too
                if (i + 1 < t.size() && t[i + 1] == '\n') ++line;
                i += 2;
                continue;
            }
            if (t.substr(i, 3) == three) {
                i += 3;
                // Up to two quote marks right before the closing three belong to the text.
                for (int extra = 0; extra < 2 && i < t.size() && t[i] == quote; ++extra) ++i;
                return i;
            }
            ++i;
        }
        return i;
    }
    size_t i = at + 1;
    while (i < t.size() && t[i] != '\n') {
        if (basic && t[i] == '\\' && i + 1 < t.size() && t[i + 1] != '\n') {
            i += 2;
            continue;
        }
        if (t[i] == quote) return i + 1;
        ++i;
    }
    return std::min(i, t.size());
}

} // namespace

std::optional<size_t> tomlTooDeep(std::string_view t, int limit) {
    size_t line = 1;
    int header = 0;                         // the depth of the table the last header named
    std::vector<std::pair<char, int>> open; // the arrays and inline tables the reader is in, with their depth
    bool inKey = true, inHeader = false;
    int parts = 1; // dotted parts of the key or header being read
    int valueDepth = 0;
    for (size_t i = 0; i < t.size();) {
        const char c = t[i];
        if (c == '"' || c == '\'') {
            i = stringEnd(t, i, line);
            continue;
        }
        if (c == '#') {
            while (i < t.size() && t[i] != '\n') ++i;
            continue;
        }
        ++i;
        if (c == '\n') {
            ++line;
            if (open.empty()) inKey = true, inHeader = false, parts = 1; // an array may go on over lines
        } else if (inHeader) {
            if (c == '.') ++parts;
            else if (c == ']') {
                header = parts;
                inHeader = false;
                if (header > limit) return line;
            }
        } else if (inKey) {
            if (c == '.') {
                ++parts;
            } else if (c == '=') {
                inKey = false;
                valueDepth = (open.empty() ? header : open.back().second) + parts;
                if (valueDepth > limit) return line;
            } else if (c == '[' && open.empty()) {
                inHeader = true;
                parts = 1;
                if (i < t.size() && t[i] == '[') ++parts, ++i; // an array of tables is one level more
            } else if (c == '}' && !open.empty()) {
                open.pop_back();
                inKey = false;
            }
        } else if (c == '[' || c == '{') {
            const int depth = open.empty() || open.back().first == '{' ? valueDepth : open.back().second + 1;
            if (depth > limit) return line;
            open.emplace_back(c, depth);
            if (c == '{') inKey = true, parts = 1;
        } else if (c == ']' || c == '}') {
            if (!open.empty()) open.pop_back();
        } else if (c == ',' && !open.empty() && open.back().first == '{') {
            inKey = true;
            parts = 1;
        }
    }
    return std::nullopt;
}

std::filesystem::path defaultConfigFile() {
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
        return std::filesystem::path(x) / "caseroll/config.toml";
    if (const char* h = std::getenv("HOME"); h && *h) return std::filesystem::path(h) / ".config/caseroll/config.toml";
    return ".caseroll/config.toml";
}

SteamSettings steamSettingsFromToml(std::string_view text, const std::string& source, Log& log) {
    SteamSettings s;
    if (auto line = tomlTooDeep(text, configNesting)) {
        log.warn("config: " + source + " line " + std::to_string(*line) + " nests deeper than " +
                 std::to_string(configNesting) + " tables, keys and arrays; its settings are ignored");
        return s;
    }
    try {
        toml::table config = toml::parse(text, source);
        auto steam = config["steam"];
        if (auto key = steam["api_key"].value<std::string>()) s.steamApiKey = *key;
        if (auto base = steam["api_base"].value<std::string>()) s.steamApiBase = *base;
    } catch (const toml::parse_error& e) {
        // Only the place: the message could quote the line, and the line may hold the key.
        const auto& at = e.source().begin;
        log.warn("config: " + source + " line " + std::to_string(at.line) + " column " + std::to_string(at.column) +
                 " is not valid TOML; its settings are ignored");
    }
    return s;
}

namespace {

// The file's text, or none with the reason logged. Opened without waiting, so that a FIFO or
// a device is seen for what it is before anything is read from it.
std::optional<std::string> readConfig(const std::filesystem::path& file, Log& log) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT)
            log.warn("config: " + file.string() + " cannot be read (" + std::strerror(errno) +
                     "); its settings are ignored");
        return std::nullopt;
    }
    std::optional<std::string> text;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        log.warn("config: " + file.string() + " is not a regular file; its settings are ignored");
    } else {
        std::string bytes(configSizeLimit + 1, '\0');
        size_t got = 0;
        ssize_t n = 0;
        while (got < bytes.size() &&
               ((n = ::read(fd, bytes.data() + got, bytes.size() - got)) > 0 || (n < 0 && errno == EINTR)))
            if (n > 0) got += size_t(n);
        if (n < 0) {
            log.warn("config: " + file.string() + " cannot be read (" + std::strerror(errno) +
                     "); its settings are ignored");
        } else if (got > configSizeLimit) {
            log.warn("config: " + file.string() + " is larger than " + std::to_string(configSizeLimit / 1024) +
                     " KiB; its settings are ignored");
        } else {
            bytes.resize(got);
            text = std::move(bytes);
        }
    }
    ::close(fd);
    return text;
}

} // namespace

SteamSettings loadSteamSettings(const std::filesystem::path& file, Log& log) {
    SteamSettings s;
    if (auto text = readConfig(file, log)) s = steamSettingsFromToml(*text, file.string(), log);
    if (const char* key = std::getenv("CASEROLL_STEAM_API_KEY"); key && *key) s.steamApiKey = key;
    if (const char* base = std::getenv("CASEROLL_STEAM_API_BASE"); base && *base) s.steamApiBase = base;
    while (!s.steamApiBase.empty() && s.steamApiBase.back() == '/') s.steamApiBase.pop_back();
    // A page holds no key: it asks its own server, which adds one (tools/webserve.py).
    if (auto endpoint = pageAddress("steam-api"); endpoint && s.steamApiKey.empty()) {
        s.steamApiBase = *endpoint;
        s.keyAtServer = true;
    }
    return s;
}

} // namespace cr
