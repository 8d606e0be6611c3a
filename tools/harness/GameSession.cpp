#include "harness/GameSession.h"

#include "app/AssetsPath.h"
#include "game/Journal.h"
#include "platform/scene/SceneManager.h"
#include "platform/storage/SqliteSettingsStore.h"
#include "platform/ui/Layout.h"
#include "platform/ui/PointerSystem.h"

namespace cr {

std::filesystem::path GameSession::settingsFile(const std::filesystem::path& dataDir) {
    return dataDir / "settings.sqlite3";
}

Resources GameSession::content() { return Resources(findAssets()); }

GameSession::GameSession(const std::filesystem::path& dataDir, int adMode, uint64_t seed) {
    game = std::make_unique<Engine>(content());
    // The harness reports what it finds; the game's log is read, not echoed.
    game->log().setEcho(false);
    game->random().seed(seed);
    store = SqliteSettingsStore::open(settingsFile(dataDir), game->log(), StoreMode::Play);
    JournalTable::of(*store); // the game's table, before the first frame, as the game opens it
    storeIn.emplace(game->install(*store));
    recorder.adMode = adMode;
    hostIn.emplace(game->install(recorder));
    httpIn.emplace(game->install(curl));
    SceneManager::of(*game).setBuildList(BuildList::load(game->resources(), "scenes/build.json"));
    pointer = std::make_unique<PointerSystem>(*game);
    game->pointerSystem = [this] { pointer->step(); };
    game->layoutSystem = [this] { layoutTree(*game); };
    game->setScreenSize(1080, 1920);
    SceneManager::of(*game).loadSceneNow(0);
    driver = std::make_unique<Scenario>(*game);
    driver->hostSend = [this](const std::string& m, const std::string& t) { recorder.send(m, t); };
    driver->hostCount = [this](const std::string& m) { return recorder.count(m); };
}

GameSession::~GameSession() {
    // As the command line does: the backends are taken out, then the engine goes.
    driver.reset();
    pointer.reset();
    httpIn.reset();
    hostIn.reset();
    storeIn.reset();
    game.reset();
}

SettingsStore& GameSession::settings() { return *store; }

} // namespace cr
