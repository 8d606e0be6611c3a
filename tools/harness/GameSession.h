#pragma once
// One run of the game over a data folder, headless at the fixed step, wired the way the
// command line wires a scenario run: the settings file, the recording host, no sound. This is
// the only file of the harnesses that knows how the engine is put together.
#include <filesystem>
#include <memory>

#include "app/Scenario.h"
#include "platform/core/Engine.h"
#include "platform/host/RecordingHost.h"

namespace cr {

class SqliteSettingsStore;
class SettingsStore;
class PointerSystem;

class GameSession {
public:
    // Opens <dataDir>/settings.sqlite3 and loads scene 0; nothing has run yet.
    GameSession(const std::filesystem::path& dataDir, int adMode);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    static std::filesystem::path settingsFile(const std::filesystem::path& dataDir);
    // Points the content at the shipped assets (or $CASEROLL_ASSETS) and silences the log echo.
    static void prepareProcess(bool echoLog);

    Engine& engine() { return *game; }
    Scenario& scenario() { return *driver; }
    RecordingHost& host() { return recorder; }
    SettingsStore& settings();

private:
    std::unique_ptr<SqliteSettingsStore> store;
    RecordingHost recorder;
    std::unique_ptr<Engine> game;
    std::unique_ptr<PointerSystem> pointer;
    std::unique_ptr<Scenario> driver;
};

} // namespace cr
