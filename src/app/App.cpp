#include "app/App.h"

#include <SDL.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <memory>
#include <thread>

#include "app/AssetsPath.h"
#include "app/Config.h"
#include "app/FrameLoop.h"
#include "app/Scenario.h"
#include "channel/ADManager.h"
#include "platform/audio/SdlMixerAudio.h"
#include "platform/host/DevelopmentHost.h"
#include "platform/host/RecordingHost.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/HeadlessTarget.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/resources/Resources.h"
#include "platform/storage/SqliteSettingsStore.h"
#include "platform/ui/DrawPass.h"
#include "platform/ui/Layout.h"
#include "platform/ui/PointerSystem.h"

namespace cr {
namespace fs = std::filesystem;

namespace {

fs::path settingsFile(const Options& o) { return settingsFileIn(o.dataDir); }

// A second connection to the settings file that holds its write lock: every save of the game
// is then refused, as when another program is writing the file.
class SettingsFileLock {
public:
    explicit SettingsFileLock(fs::path file) : file(std::move(file)) {}
    std::string take() {
        if (db) return "";
        sqlite3* raw = nullptr;
        sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        db.reset(raw);
        if (!db || sqlite3_exec(db.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
            std::string why = db ? sqlite3_errmsg(db.get()) : "out of memory";
            db.reset();
            return "cannot lock " + file.string() + ": " + why;
        }
        return "";
    }
    std::string release() {
        db.reset(); // closing ends the transaction unwritten
        return "";
    }

private:
    fs::path file;
    std::unique_ptr<sqlite3, SqliteDeleter> db;
};

// Headless: draws into an offscreen surface only when a picture is asked for.
class Offscreen {
public:
    Offscreen(int w, int h) : w(w), h(h) {}
    void save(Engine& e, const std::string& file) {
        if (!target) {
            target = std::make_unique<HeadlessTarget>(w, h);
            renderer = std::make_unique<Renderer>(target->sdlRenderer());
        }
        drawTree(e, *renderer);
        target->savePng(file);
        e.log().line("screenshot: " + file);
    }

private:
    int w, h;
    std::unique_ptr<HeadlessTarget> target;
    std::unique_ptr<Renderer> renderer;
};

int runHeadless(Engine& engine, const Options& o, int w, int h, RecordingHost& recorder) {
    Offscreen shots(w, h);
    if (!o.script.empty()) {
        // A folder opens as a stream that reads nothing: the script would pass without a line.
        std::error_code error;
        std::ifstream in;
        if (fs::is_regular_file(o.script, error)) in.open(o.script);
        if (!in.is_open()) {
            engine.log().line("caseroll: cannot open the script " + o.script +
                              (fs::is_directory(o.script, error) ? ": it is a folder" : ""));
            return 1;
        }
        Scenario s(engine);
        s.screenshot = [&](const std::string& f) { shots.save(engine, f); };
        SettingsFileLock lock(settingsFile(o));
        s.holdSettingsLock = [&](bool hold) { return hold ? lock.take() : lock.release(); };
        if (!o.devHost) {
            s.hostSend = [&](const std::string& m, const std::string& t) { recorder.send(m, t); };
            s.hostCount = [&](const std::string& m) { return recorder.count(m); };
        }
        bool ok = s.runScript(in, o.script);
        if (ok && !o.screenshot.empty()) shots.save(engine, o.screenshot);
        return ok ? 0 : 1;
    }
    // Without a script: one second of the game unless told otherwise, then the picture if
    // one was asked for.
    Scenario s(engine);
    s.frames(o.frames ? o.frames : 60);
    if (!o.screenshot.empty()) shots.save(engine, o.screenshot);
    return 0;
}

// The window as the frame loop's screen.
class WindowScreen final : public FrameLoop::Screen {
public:
    explicit WindowScreen(Window& w) : window(w) {}
    void pumpEvents(Engine& engine) override { window.pumpEvents(engine); }
    void waitEvents(float seconds) override { window.waitEvents(seconds); }
    bool drawIfChanged(Engine& engine, bool force) override { return window.drawIfChanged(engine, force); }
    void present() override { window.present(); }
    void savePng(const std::string& file) override { window.savePng(file); }

private:
    Window& window;
};

class SteadyPace final : public FrameLoop::Pace {
public:
    double now() override { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }
    void sleep(double seconds) override { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }
};

int runWindow(Engine& engine, const Options& o) {
    Window window(engine.log(), o.width ? o.width : 540, o.height ? o.height : 960);
    WindowScreen screen(window);
    SteadyPace pace;
    FrameLoop(engine, screen, pace).run(o.frames, o.screenshot);
    return 0;
}

} // namespace

int runGame(const Options& o) {
    Resources content(findAssets());
    if (!content.exists("scenes/build.json"))
        throw std::runtime_error("no game content at " + content.root().string() +
                                 " (set CASEROLL_ASSETS to the assets folder)");

    // The backends are made before the engine and go after it; they are installed for as
    // long as the engine runs. The mixer reports to the engine's log.
    std::unique_ptr<SdlMixerAudio> mixer;
    RecordingHost recorder;
    std::unique_ptr<DevelopmentHost> dev;

    Engine engine(content);
    if (o.seed) engine.random().seed(*o.seed);
    // The store goes before the engine: its last save, of what a refused save kept, may
    // still report to the engine's log.
    auto store = SqliteSettingsStore::open(settingsFile(o), engine.log());
    auto storeIn = engine.install(*store);

    // Headless runs make no sound and open no device.
    std::optional<Engine::Installed> audioIn;
    if (!o.headless) {
        mixer = std::make_unique<SdlMixerAudio>(engine.resources(), engine.log());
        audioIn.emplace(engine.install(*mixer));
    } else {
        engine.log().line("audio is off: headless run");
    }

    SteamSettings::shared(engine) = loadSteamSettings(defaultConfigFile(), engine.log());
    engine.setBuildList(BuildList::load(engine.resources(), "scenes/build.json"));
    PointerSystem pointer(engine);
    engine.pointerSystem = [&] { pointer.step(); };
    engine.layoutSystem = [&] { layoutTree(engine); };
    auto& market = ADManager::shared(engine).marketOverride;
    if (o.market == "CN") market = ADManager::gnhw::CN;
    if (o.market == "EN") market = ADManager::gnhw::EN;
    if (o.moreGames) ADManager::shared(engine).moreGamesOverride = true;

    // A script drives the host itself; any other run gets the development host's overlay.
    recorder.adMode = o.adMode;
    if (o.script.empty() || o.devHost) {
        DevelopmentHostConfig cfg;
        cfg.adMode = o.adMode;
        cfg.video = *videoOutcomeFromName(o.video);
        cfg.fullScreenInterstitials = o.devHostFullAds;
        dev = std::make_unique<DevelopmentHost>(engine, cfg);
    }
    auto hostIn = engine.install(dev ? static_cast<ChannelHost&>(*dev) : recorder);

    int w = o.width ? o.width : (o.headless ? 1080 : 540);
    int h = o.height ? o.height : (o.headless ? 1920 : 960);
    engine.setScreenSize(w, h);
    engine.loadSceneNow(0);
    if (o.headless) return runHeadless(engine, o, w, h, recorder);
    int status = runWindow(engine, o);
    // The window is gone; the player should not wait for the sound device to close.
    if (mixer) mixer->leaveDeviceToProcessEnd();
    return status;
}

} // namespace cr
