#pragma once
// One run of the game over a data folder, headless at the fixed step, wired the way the
// command line wires a scenario run: the settings file, the recording host, libcurl, no sound. This is
// the only file of the harnesses that knows how the engine is put together.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/Scenario.h"
#include "platform/core/Engine.h"
#include "platform/host/RecordingHost.h"
#include "platform/net/CurlHttp.h"

namespace cr {

class SqliteSettingsStore;
class SettingsStore;
class PointerSystem;

class GameSession {
public:
    // Opens <dataDir>/settings.sqlite3, seeds the engine's random source and loads scene 0;
    // nothing has run yet.
    GameSession(const std::filesystem::path& dataDir, int adMode, uint64_t seed);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    static std::filesystem::path settingsFile(const std::filesystem::path& dataDir);
    // The content folder, found as the game finds it.
    static Resources content();

    Engine& engine() { return *game; }
    Scenario& scenario() { return *driver; }
    RecordingHost& host() { return recorder; }
    SettingsStore& settings();

private:
    // The backends outlive the engine; what is installed in it goes before it.
    std::unique_ptr<SqliteSettingsStore> store;
    RecordingHost recorder;
    CurlHttp curl;
    std::unique_ptr<Engine> game;
    std::optional<Engine::Installed> storeIn;
    std::optional<Engine::Installed> hostIn;
    std::optional<Engine::Installed> httpIn;
    std::unique_ptr<PointerSystem> pointer;
    std::unique_ptr<Scenario> driver;
};

} // namespace cr
