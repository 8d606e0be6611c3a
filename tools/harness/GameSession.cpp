#include "harness/GameSession.h"

#include <cstdlib>

#include "platform/core/Log.h"
#include "platform/host/ChannelHost.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/resources/Resources.h"
#include "platform/storage/Settings.h"
#include "platform/storage/SqliteSettingsStore.h"
#include "platform/ui/Layout.h"
#include "platform/ui/PointerSystem.h"

namespace cr {

std::filesystem::path GameSession::settingsFile(const std::filesystem::path& dataDir) {
    return dataDir / "settings.sqlite3";
}

void GameSession::prepareProcess(bool echoLog) {
    const char* assets = std::getenv("CASEROLL_ASSETS");
    Resources::setRoot(assets && *assets ? assets : CASEROLL_SOURCE_ASSETS);
    Log::setEcho(echoLog);
}

GameSession::GameSession(const std::filesystem::path& dataDir, int adMode) {
    // Process-wide game values (manager instances, the roll speed) start afresh, as in a new
    // process.
    Registry::resetStatics();
    store = SqliteSettingsStore::open(settingsFile(dataDir));
    setSettings(store.get());
    recorder.adMode = adMode;
    setHost(&recorder);
    game = std::make_unique<Engine>();
    game->setBuildList(BuildList::load("scenes/build.json"));
    pointer = std::make_unique<PointerSystem>(*game);
    game->pointerSystem = [this] { pointer->step(); };
    game->layoutSystem = [this] { layoutTree(*game); };
    game->setScreenSize(1080, 1920);
    game->loadSceneNow(0);
    driver = std::make_unique<Scenario>(*game);
    driver->hostSend = [this](const std::string& m, const std::string& t) { recorder.send(m, t); };
    driver->hostCount = [this](const std::string& m) { return recorder.count(m); };
}

GameSession::~GameSession() {
    // Components still reach the store and the host while they go.
    driver.reset();
    game.reset();
    pointer.reset();
    setHost(nullptr);
    setSettings(nullptr);
}

SettingsStore& GameSession::settings() { return *store; }

} // namespace cr
