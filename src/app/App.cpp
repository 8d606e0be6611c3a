#include "app/App.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <memory>

#include "app/AssetsPath.h"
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
#include "platform/ui/Layout.h"
#include "platform/ui/PointerSystem.h"

namespace cr {
namespace fs = std::filesystem;

namespace {

// Headless: draws into an offscreen surface only when a picture is asked for.
class Offscreen {
public:
    Offscreen(int w, int h) : w(w), h(h) {}
    void save(Engine& e, const std::string& file) {
        if (!target) {
            target = std::make_unique<HeadlessTarget>(w, h);
            renderer = std::make_unique<Renderer>(target->sdlRenderer());
        }
        e.ensureLayout();
        renderer->draw(e);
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
        std::ifstream in(o.script);
        if (!in) {
            engine.log().line("caseroll: cannot open the script " + o.script);
            return 1;
        }
        Scenario s(engine);
        s.screenshot = [&](const std::string& f) { shots.save(engine, f); };
        if (!o.devHost) {
            s.hostSend = [&](const std::string& m, const std::string& t) { recorder.send(m, t); };
            s.hostCount = [&](const std::string& m) { return recorder.count(m); };
        }
        bool ok = s.runScript(in, o.script);
        if (ok && !o.screenshot.empty()) shots.save(engine, o.screenshot);
        return ok ? 0 : 1;
    }
    // Without a script: one second of the game, then the picture if one was asked for.
    Scenario s(engine);
    s.frames(60);
    if (!o.screenshot.empty()) shots.save(engine, o.screenshot);
    return 0;
}

int runWindow(Engine& engine, const Options& o) {
    Window window(engine.log(), o.width ? o.width : 540, o.height ? o.height : 960);
    Renderer& renderer = window.renderer();
    auto last = std::chrono::steady_clock::now();
    bool shot = o.screenshot.empty();
    while (!engine.quitRequested()) {
        window.pumpEvents(engine);
        auto now = std::chrono::steady_clock::now();
        // The real time, also after a stall: timers keep their pace, and the roll clamps its
        // own step (Time::steadyDeltaTime).
        engine.frame(std::chrono::duration<float>(now - last).count());
        last = now;
        renderer.draw(engine);
        if (!shot && engine.time().unscaledTime >= 1.0) {
            window.savePng(o.screenshot);
            shot = true;
        }
        window.present();
    }
    return 0;
}

} // namespace

int runGame(const Options& o) {
    Resources content(findAssets());
    if (!content.exists("scenes/build.json"))
        throw std::runtime_error("no game content at " + content.root().string() +
                                 " (set CASEROLL_ASSETS to the assets folder)");

    // The backends are made before the engine and go after it; they are installed for as
    // long as the engine runs. The store and the mixer report to the engine's log.
    std::unique_ptr<SqliteSettingsStore> store;
    std::unique_ptr<SdlMixerAudio> mixer;
    RecordingHost recorder;
    std::unique_ptr<DevelopmentHost> dev;

    Engine engine(content);
    if (o.seed) engine.random().seed(*o.seed);
    store = SqliteSettingsStore::open(fs::path(o.dataDir) / "settings.sqlite3", engine.log());
    auto storeIn = engine.install(*store);

    // Headless runs make no sound and open no device.
    std::optional<Engine::Installed> audioIn;
    if (!o.headless) {
        mixer = std::make_unique<SdlMixerAudio>(engine.resources(), engine.log());
        audioIn.emplace(engine.install(*mixer));
    } else {
        engine.log().line("audio is off: headless run");
    }

    engine.setBuildList(BuildList::load(engine.resources(), "scenes/build.json"));
    PointerSystem pointer(engine);
    engine.pointerSystem = [&] { pointer.step(); };
    engine.layoutSystem = [&] { layoutTree(engine); };
    auto& market = ADManager::shared(engine).marketOverride;
    if (o.market == "CN") market = ADManager::gnhw::CN;
    if (o.market == "EN") market = ADManager::gnhw::EN;

    // A script drives the host itself; any other run gets the development host's overlay.
    recorder.adMode = o.adMode;
    if (o.script.empty() || o.devHost) {
        DevelopmentHostConfig cfg;
        cfg.adMode = o.adMode;
        cfg.video = *videoOutcomeFromName(o.video);
        dev = std::make_unique<DevelopmentHost>(engine, cfg);
    }
    auto hostIn = engine.install(dev ? static_cast<ChannelHost&>(*dev) : recorder);

    int w = o.width ? o.width : (o.headless ? 1080 : 540);
    int h = o.height ? o.height : (o.headless ? 1920 : 960);
    engine.setScreenSize(w, h);
    engine.loadSceneNow(0);
    return o.headless ? runHeadless(engine, o, w, h, recorder) : runWindow(engine, o);
}

} // namespace cr
