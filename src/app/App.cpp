#include "app/App.h"

#include <SDL.h>
#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>

#ifndef __EMSCRIPTEN__
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "app/AssetsPath.h"
#include "app/Config.h"
#include "app/FrameLoop.h"
#include "app/Scenario.h"
#include "channel/ADManager.h"
#include "game/Condition.h"
#include "game/Journal.h"
#include "localisation/LanguageManager.h"
#include "platform/audio/SdlMixerAudio.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/host/DevelopmentHost.h"
#include "platform/host/RecordingHost.h"
#include "platform/net/HttpBackend.h"
#include "platform/render/HeadlessTarget.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/resources/Resources.h"
#include "platform/scene/SceneManager.h"
#include "platform/storage/DataFolderLock.h"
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

// The part of a script one game runs: from `firstLine` on. `killReport`, when there is one, is
// the pipe on which a game that a `kill` line ends writes the line it dies in; `killedIn` is
// the line that ended the game before this one.
struct ScriptPart {
    int firstLine = 1;
    int killReport = -1;
    int killedIn = 0;
};

#ifndef __EMSCRIPTEN__
// Arms `kill` in a game of its own process: at the stage asked of the next commit that writes,
// the line that runs goes down the pipe and the process ends as kill -9 ends it, with nothing
// closed, flushed or unlocked.
void armKills(Scenario& s, SqliteSettingsStore& store, int report) {
    s.armKill = [&s, &store, report](Scenario::KillAt at) -> std::string {
        const auto stage = at == Scenario::KillAt::BeforeCommit ? SqliteSettingsStore::CommitStage::Written
                                                                : SqliteSettingsStore::CommitStage::Landed;
        store.onCommit = [&s, report, stage](SqliteSettingsStore::CommitStage now) {
            if (now != stage) return;
            const int line = s.currentLine();
            (void)!write(report, &line, sizeof line);
            kill(getpid(), SIGKILL);
            pause();
        };
        return "";
    };
}
#endif

int runHeadless(Engine& engine, const Options& o, int w, int h, RecordingHost& recorder,
                [[maybe_unused]] SqliteSettingsStore& store, const ScriptPart& part) {
    Offscreen shots(w, h);
    if (!o.script.empty()) {
        // A folder opens as a stream that reads nothing: the script would pass without a line.
        std::error_code error;
        std::ifstream in;
        if (fs::is_regular_file(o.script, error)) in.open(o.script);
        if (!in.is_open()) {
            engine.log().warn("caseroll: cannot open the script " + o.script +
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
#ifndef __EMSCRIPTEN__
        if (part.killReport >= 0) armKills(s, store, part.killReport);
#endif
        if (part.killedIn)
            engine.log().line("scenario: started again on " + o.dataDir + " after the kill in line " +
                              std::to_string(part.killedIn));
        bool ok = s.runScript(in, o.script, part.firstLine);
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

// The window as the frame loop's screen. `shown` runs after the first present, which does not
// wait for the sound device to settle.
class WindowScreen final : public FrameLoop::Screen {
public:
    WindowScreen(Window& w, std::function<void()> shown) : window(w), firstShown(std::move(shown)) {}
    void pumpEvents(Engine& engine) override { window.pumpEvents(engine); }
    void waitEvents(float seconds) override { window.waitEvents(seconds); }
    bool drawIfChanged(Engine& engine, bool force) override { return window.drawIfChanged(engine, force); }
    void present() override {
        window.present();
        if (firstShown) std::exchange(firstShown, {})();
    }
    void savePng(const std::string& file) override { window.savePng(file); }

private:
    Window& window;
    std::function<void()> firstShown;
};

class SteadyPace final : public FrameLoop::Pace {
public:
    double now() override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    void sleep(double seconds) override { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }
};

// The window's size, place and full screen between runs: not the player's game, so not in the
// data folder or the save.
fs::path windowStateFile() {
    if (const char* x = std::getenv("XDG_STATE_HOME"); x && *x) return fs::path(x) / "caseroll/window";
    if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local/state/caseroll/window";
    return {};
}

// The line every run writes to stderr, verbose or not: what runs, from where, on what.
void sayStart(Engine& e, const Options& o, const std::string& video, const std::string& audio) {
    e.log().warn("caseroll " CASEROLL_VERSION ": data " + o.dataDir + ", assets " + e.resources().root().string() +
                 ", video " + video + ", audio " + audio);
}

// The window and what the loop sees it through. On the heap, as the game: in the browser the
// frame loop goes on once this call's frame is gone.
struct Shown {
    Shown(Engine& engine, const Options& o, SdlMixerAudio& mixer)
        : window(engine.log(),
                 {o.width, o.height, windowStateFile(), engine.resources().root() / "sprites/ui/logo.svg"}),
          screen(window, [&engine, o, &mixer] { sayStart(engine, o, SDL_GetCurrentVideoDriver(), mixer.driver()); }) {}
    Window window;
    WindowScreen screen;
    SteadyPace pace;
};

int runWindow(Engine& engine, const Options& o, SdlMixerAudio& mixer) {
    auto shown = std::make_unique<Shown>(engine, o, mixer);
    FrameLoop(engine, shown->screen, shown->pace).run(o.frames, o.screenshot);
    return 0;
}

Resources gameContent() {
    Resources content(findAssets());
    if (!content.exists("scenes/build.json"))
        throw std::runtime_error("no game content at " + content.root().string() +
                                 " (set CASEROLL_ASSETS to the assets folder)");
    return content;
}

// What a run of the game is made of, made in this order and gone in the reverse: the
// backends before the engine and after it, installed for as long as the engine runs. On the
// heap: in the browser the frame loop goes on once the call that made it is gone.
class Game {
public:
    explicit Game(const Options& o);
    int run(const ScriptPart& part = {});

private:
    const Options options;
    const Resources content;
    // One game per data folder, held until the store has made its last save.
    const DataFolderLock folderLock;
    std::unique_ptr<SdlMixerAudio> mixer; // reports to the engine's log
    RecordingHost recorder;
    std::unique_ptr<DevelopmentHost> dev;
    const std::unique_ptr<HttpBackend> http = platformHttp();
    Engine engine;
    // The store goes before the engine: its last save, of what a refused save kept, may
    // still report to the engine's log.
    std::unique_ptr<SqliteSettingsStore> store;
    std::optional<Engine::Installed> storeIn;
    std::optional<Engine::Installed> httpIn;
    std::optional<Engine::Installed> audioIn;
    std::optional<Engine::Installed> hostIn;
    PointerSystem pointer;
    int width = 0;
    int height = 0;
};

Game::Game(const Options& o)
    : options(o), content(gameContent()), folderLock(o.dataDir), engine(content), pointer(engine) {
    engine.log().setVerbose(o.verbose);
    if (o.seed) engine.random().seed(*o.seed);
    // The inventory's numbered keys, most of a big save, are read while the game starts.
    store =
        SqliteSettingsStore::open(settingsFile(o), engine.log(), StoreMode::Play, {"InvId", wearPrefix, tallyPrefix});
    JournalTable::of(*store); // the game's table, before the first frame
    storeIn.emplace(engine.install(*store));
    httpIn.emplace(engine.install(*http));

    // Headless runs make no sound and open no device.
    if (!o.headless) {
        mixer = std::make_unique<SdlMixerAudio>(engine.resources(), engine.log());
        audioIn.emplace(engine.install(*mixer));
    } else {
        engine.log().line("audio is off: headless run");
    }

    SteamSettings::shared(engine) = loadSteamSettings(defaultConfigFile(), engine.log());
    SceneManager::of(engine).setBuildList(BuildList::load(engine.resources(), "scenes/build.json"));
    engine.pointerSystem = [this] { pointer.step(); };
    engine.layoutSystem = [this] { layoutTree(engine); };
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
        cfg.drawAdverts = o.devHostAds;
        cfg.translate = [this](const std::string& text) { return LanguageManager::getLanguageText(engine, text); };
        dev = std::make_unique<DevelopmentHost>(engine, cfg);
    }
    hostIn.emplace(engine.install(dev ? static_cast<ChannelHost&>(*dev) : recorder));

    width = o.width ? o.width : (o.headless ? 1080 : 540);
    height = o.height ? o.height : (o.headless ? 1920 : 960);
    engine.setScreenSize(width, height);
    SceneManager::of(engine).loadSceneNow(0);
    if (ADManager* ads = ADManager::shared(engine)._instance.get(); ads && o.adModeGiven && !ads->isGuoNei) {
        const std::string why =
            "--ad-mode " + std::to_string(o.adMode) +
            " is not used: a build that is not domestic always runs in ad mode 3 (--market CN takes it)";
        engine.log().warn(why);
    }
}

int Game::run(const ScriptPart& part) {
    if (options.headless) {
        sayStart(engine, options, "none (headless)", "none (headless)");
        return runHeadless(engine, options, width, height, recorder, *store, part);
    }
    int status = runWindow(engine, options, *mixer);
    // The window is gone; the player should not wait for the sound device to close.
    if (mixer) mixer->leaveDeviceToProcessEnd();
    return status;
}

#ifndef __EMSCRIPTEN__
// The first `kill` line of the script from line `from` on; none also for a script that cannot
// be read, which the game then reports.
std::optional<int> killLineFrom(const std::string& script, int from) {
    std::ifstream in(script);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::istringstream words(line);
        std::string first;
        if (number >= from && words >> first && first == "kill") return number;
    }
    return std::nullopt;
}

// A script with `kill` lines runs in parts, a game each: while a kill lies ahead, the part
// runs in a forked child, before anything of a game is opened (an SQLite connection must not
// cross a fork), and the game starts again on the data folder from the line after the one the
// child died in. The last part runs here.
int runScriptAcrossKills(const Options& o) {
    ScriptPart part;
    while (const std::optional<int> killLine = killLineFrom(o.script, part.firstLine)) {
        int report[2];
        if (pipe(report) != 0) throw std::runtime_error("kill: cannot make a pipe for the game's report");
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child < 0) throw std::runtime_error("kill: cannot fork a game to kill");
        if (child == 0) {
            close(report[0]);
            part.killReport = report[1];
            int status = 1;
            try {
                status = std::make_unique<Game>(o)->run(part);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "caseroll: %s\n", e.what());
            }
            std::fflush(nullptr);
            _exit(status);
        }
        close(report[1]);
        int diedIn = 0;
        const bool reported = read(report[0], &diedIn, sizeof diedIn) == static_cast<ssize_t>(sizeof diedIn);
        close(report[0]);
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        if (killed && reported) {
            part.firstLine = diedIn + 1;
            part.killedIn = diedIn;
            continue;
        }
        // The game's own failure is reported already; any other end of the game is the kill's.
        if (WIFEXITED(status) && WEXITSTATUS(status) != 0) return WEXITSTATUS(status);
        const std::string how = WIFEXITED(status) ? "ended by itself (exit status 0)"
                                : killed          ? "was killed from outside"
                                                  : "died of signal " + std::to_string(WTERMSIG(status));
        std::fprintf(stderr, "%s:%d: kill\n  the game %s instead of being killed by the kill of this line\n",
                     o.script.c_str(), *killLine, how.c_str());
        return 1;
    }
    return std::make_unique<Game>(o)->run(part);
}
#endif

} // namespace

int runGame(const Options& o) {
#ifndef __EMSCRIPTEN__
    if (o.headless && !o.script.empty()) return runScriptAcrossKills(o);
#endif
    return std::make_unique<Game>(o)->run();
}

} // namespace cr
