#include "app/App.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/Scenario.h"
#include "channel/ADManager.h"
#include "platform/audio/SdlMixerAudio.h"
#include "platform/host/DevelopmentHost.h"
#include "platform/host/RecordingHost.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/render/HeadlessTarget.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/resources/Resources.h"
#include "platform/storage/Settings.h"
#include "platform/storage/SqliteSettingsStore.h"
#include "platform/ui/Layout.h"
#include "platform/ui/PointerSystem.h"

namespace cr {
namespace fs = std::filesystem;

namespace {

fs::path findAssets() {
    if (const char* env = std::getenv("CASEROLL_ASSETS"); env && *env) return env;
    return CASEROLL_SOURCE_ASSETS;
}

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
        logLine("screenshot: " + file);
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
            logLine("caseroll: cannot open the script " + o.script);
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
    Window window(o.width ? o.width : 540, o.height ? o.height : 960);
    Renderer& renderer = window.renderer();
    auto last = std::chrono::steady_clock::now();
    bool shot = o.screenshot.empty();
    while (!engine.quitRequested()) {
        window.pumpEvents(engine);
        auto now = std::chrono::steady_clock::now();
        // A long stall (a dragged window, a breakpoint) counts as one short frame.
        float dt = std::min(std::chrono::duration<float>(now - last).count(), 0.1f);
        last = now;
        engine.frame(dt);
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
    Resources::setRoot(findAssets());
    if (!Resources::exists("scenes/build.json"))
        throw std::runtime_error("no game content at " + Resources::root().string() +
                                 " (set CASEROLL_ASSETS to the assets folder)");
    if (o.seed) Random::seed(*o.seed);

    auto store = SqliteSettingsStore::open(fs::path(o.dataDir) / "settings.sqlite3");
    setSettings(store.get());
    struct Uninstall {
        ~Uninstall() { setSettings(nullptr); }
    } uninstall;

    // Headless runs make no sound and open no device.
    std::unique_ptr<SdlMixerAudio> mixer;
    if (!o.headless) {
        mixer = std::make_unique<SdlMixerAudio>();
        setAudio(mixer.get());
    } else {
        logLine("audio is off: headless run");
    }

    Engine engine;
    engine.setBuildList(BuildList::load("scenes/build.json"));
    PointerSystem pointer(engine);
    engine.pointerSystem = [&] { pointer.step(); };
    engine.layoutSystem = [&] { layoutTree(engine); };
    if (o.market == "CN") ADManager::marketOverride = ADManager::gnhw::CN;
    if (o.market == "EN") ADManager::marketOverride = ADManager::gnhw::EN;

    // A script drives the host itself; any other run gets the development host's overlay.
    RecordingHost recorder;
    recorder.adMode = o.adMode;
    std::unique_ptr<DevelopmentHost> dev;
    if (o.script.empty() || o.devHost) {
        DevelopmentHostConfig cfg;
        cfg.adMode = o.adMode;
        cfg.video = *videoOutcomeFromName(o.video);
        cfg.fullScreenInterstitials = o.devHostFullAds;
        dev = std::make_unique<DevelopmentHost>(cfg);
        setHost(dev.get());
    } else {
        setHost(&recorder);
    }
    struct Unplug {
        ~Unplug() {
            setHost(nullptr);
            setAudio(nullptr);
        }
    } unplug;

    int w = o.width ? o.width : (o.headless ? 1080 : 540);
    int h = o.height ? o.height : (o.headless ? 1920 : 960);
    engine.setScreenSize(w, h);
    engine.loadSceneNow(0);
    return o.headless ? runHeadless(engine, o, w, h, recorder) : runWindow(engine, o);
}

} // namespace cr
