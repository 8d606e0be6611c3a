/*
 * Plays the game at random over one data folder and holds the settings file to the ledger rules as
 * it goes. run() starts a game, then for each event draws a step from the one seeded generator,
 * plays it through the scenario, and reads the file back on a separate connection. The generator,
 * the event count and the notes outlive a restart, while the game object is replaced, so stop()
 * has to come before a repeated start(). The first broken rule ends the run with a report of the
 * seed, the place and the latest notes.
 */
#include "harness/Monkey.h"

#include <climits>

#include "game/CasesSort.h"
#include "game/SavedState.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/storage/SettingsStore.h"
#include "platform/ui/Button.h"

namespace cr {

namespace {
// Notes kept for the report. The oldest is dropped beyond this, so memory stays level however long
// the run is.
constexpr size_t keptEvents = 24;
// Three below the maximum, 2147483644: three steps of one reach the limit and a fourth tests what
// happens beyond it.
constexpr int32_t nearLimit = INT32_MAX - 3;
// The draw in randomEvent() is below(4), so its bound has to change with the length of this list.
const char* const hostAnswers[] = {"onVideoComplete", "onVideoClose", "onVideoFailed", "onVideoShow"};
} // namespace

Monkey::Monkey(MonkeyOptions options) : o(std::move(options)), rng(o.seed) {}

Monkey::~Monkey() { stop(); }

// Zero while no game is loaded, so the report and the frame total can be asked for between
// sessions.
long Monkey::frameOfSession() const { return game ? game->engine().time().frameCount : 0; }
long Monkey::frames() const { return framesBefore + frameOfSession(); }

void Monkey::note(std::string what) {
    recent.push_back(std::to_string(done) + ": " + std::move(what));
    if (recent.size() > keptEvents) recent.pop_front();
}

// Reads the file, not the game's memory, so what is judged is what a restart would find. An empty
// result means the rules held; callers test for that, so the report's heading is added only when
// there is a problem.
std::vector<std::string> Monkey::check(const std::string& when) {
    const StoredSettings stored = file->read();
    std::vector<std::string> problems = ledgerProblems(stored, catalogue);
    if (!o.nearLimits)
        for (auto& p : booksProblems(stored, file->readJournal(), catalogue)) problems.push_back(std::move(p));
    return problems.empty() ? problems : report(when, problems);
}

std::vector<std::string> Monkey::report(const std::string& what, std::vector<std::string> problems) {
    problems.insert(problems.begin(), "seed " + std::to_string(o.seed) + ", " + what + ", after event " +
                                          std::to_string(done) + " (start " + std::to_string(sessions) + ", frame " +
                                          std::to_string(frameOfSession()) + "):");
    problems.push_back("the last events:");
    for (const auto& e : recent) problems.push_back("  " + e);
    return problems;
}

void Monkey::raiseCountersToLimit() {
    SettingsStore& s = game->settings();
    auto raise = [&](const std::string& key) {
        // Only lifts: a counter that play has carried past nearLimit keeps its value, so a restart
        // does not pull it back from the limit.
        if (s.getInt(key) < nearLimit) s.setInt(key, nearLimit);
    };
    for (size_t c = 0; c < catalogue.levels.size(); ++c) raise(numberedKey("key", static_cast<int32_t>(c)));
    for (int i = 0; i < 5; ++i) raise(numberedKey("achievement", i));
    raise("CasesAll");
    if (s.getFloat("Balance") < 1e6f) s.setFloat("Balance", 1e6f);
}

void Monkey::start() {
    // Counted before the game is built because the session's seed uses it: seed 1 gives 1000004
    // for the first start and 1000005 for the second, seed 2 begins at 2000007.
    ++sessions;
    // Each start draws from its own sequence, the same on every run of the seed.
    game = std::make_unique<GameSession>(o.dataDir, o.adMode, o.seed * 1000003 + static_cast<uint64_t>(sessions));
    if (!file) file = std::make_unique<SettingsFile>(GameSession::settingsFile(o.dataDir));
    // Read from the first game and kept for later ones. Reading it again would lose the
    // startBalance that run() fills in.
    if (catalogue.levels.empty()) catalogue = CatalogueFacts::of(game->engine());
    if (o.nearLimits) raiseCountersToLimit();
    note("start " + std::to_string(sessions));
}

void Monkey::stop() {
    // The frame count goes with the game, so it is added to the total before the reset. A second
    // call finds no game and adds nothing.
    if (game) framesBefore += game->engine().time().frameCount;
    game.reset();
}

// Returns an empty text when the line worked. An exception becomes an error text too, so a step
// that cannot be done now is noted and the caller chooses whether to go on.
std::string Monkey::cmd(const std::string& line) {
    std::string error;
    try {
        error = game->scenario().run(line);
    } catch (const std::exception& e) {
        error = e.what();
    }
    note(line + (error.empty() ? "" : "  (" + error + ")"));
    return error;
}

Vec2 Monkey::somewhere() {
    Vec2 size = game->engine().canvasSize();
    return {static_cast<float>(below(static_cast<int>(size.x))), static_cast<float>(below(static_cast<int>(size.y)))};
}

void Monkey::wait(int n) {
    game->scenario().frames(n);
    note("frames " + std::to_string(n));
}

// Takes steps + 2 frames: one for the press, one per move and one for the release. With 4 steps
// the pointer stands at 0.25, 0.5, 0.75 and 1 of the way, so it is at the target before it is let
// go.
void Monkey::drag(Vec2 from, Vec2 to, int steps) {
    Input& in = game->engine().input();
    in.pointer = from;
    in.pointerDown = in.pointerHeld = true;
    game->scenario().frames(1);
    for (int i = 1; i <= steps; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(steps);
        in.pointer = from + (to - from) * t;
        game->scenario().frames(1);
    }
    in.pointerHeld = false;
    in.pointerUp = true;
    game->scenario().frames(1);
    note("drag " + std::to_string(from.x) + "," + std::to_string(from.y) + " -> " + std::to_string(to.x) + "," +
         std::to_string(to.y));
}

void Monkey::randomEvent() {
    Engine& e = game->engine();
    // Pressing what is there finds the game's paths far sooner than taps anywhere.
    std::vector<Object*> buttons;
    // Objects about to be destroyed or inactive are passed over, as are buttons that are disabled
    // or not interactable. The pointers are good for this event only, since a played frame may
    // destroy what they name.
    e.forEachObject([&](Object& obj) {
        if (obj.destroyRequested() || !obj.activeInHierarchy()) return;
        if (auto* b = obj.getComponent<Button>(); b && b->enabled() && b->interactable) buttons.push_back(&obj);
    });
    e.ensureLayout();
    int roll = below(100);
    // With no button to press, these rolls fall through to the tap anywhere, which then has 55
    // chances in 100 instead of 15.
    if (roll < 40 && !buttons.empty()) {
        Object* b = buttons[static_cast<size_t>(below(static_cast<int>(buttons.size())))];
        // The tap may destroy the button (a reload, cleared saves): its name is taken first.
        note("tap the button " + b->name);
        game->scenario().clickAt(b->worldRect().center());
    } else if (roll < 55) {
        Vec2 p = somewhere();
        game->scenario().clickAt(p);
        note("tap " + std::to_string(p.x) + "," + std::to_string(p.y));
    } else if (roll < 63) {
        Vec2 from = !buttons.empty() && below(2)
                        ? buttons[static_cast<size_t>(below(static_cast<int>(buttons.size())))]->worldRect().center()
                        : somewhere();
        drag(from, somewhere(), 1 + below(20));
    } else if (roll < 66) {
        e.input().wheel = static_cast<float>(below(7) - 3);
        wait(1);
    } else if (roll < 70) {
        cmd("back");
    } else if (roll < 72) {
        cmd("host " + std::string(hostAnswers[below(4)]));
        wait(1);
    } else if (roll < 90) {
        wait(1 + below(20));
    } else if (roll < 96) {
        wait(60 + below(660)); // long enough for a roll to stop
    } else if (roll < 99) {
        cmd("reload " + std::to_string(below(2)));
    } else {
        stop();
        start();
    }
}

void Monkey::tradeEvent() {
    SettingsStore& s = game->settings();
    int cases = static_cast<int>(catalogue.levels.size());
    // At least 1 is passed because below(0) would ask for the range 0 to -1, which the
    // distribution does not allow.
    int c = below(std::max(cases, 1));
    int roll = below(100);
    if (roll < 40) {
        cmd("press Navigation.MainPanel");
        cmd("click @CasesSort.caseContent/**/" + std::to_string(c));
        // One opening in eight is cancelled after 0 to 299 frames, whatever the roll is doing
        // then. The others wait for the dropped weapon's panel, and three in four of those keep
        // it.
        if (below(8) == 0) {
            wait(below(300));
            cmd("press CasesSort.CanselButton");
        } else if (cmd("wait-visible @CasesSort.dropedWeaponPanel 15").empty()) {
            cmd(below(4) ? "press CasesSort.ApplyButton" : "press CasesSort.CanselButton");
        }
    } else if (roll < 65) {
        std::vector<std::string> owned;
        // Sold entries stay in the list under the marker and are skipped. An id held twice is
        // listed twice, so it is drawn twice as often. The cap bounds the loop when the stored
        // count is huge, as in a near-limits run.
        for (int32_t n = 0, count = s.getInt("inv_count"); n < count && n < 100000; ++n)
            if (std::string id = s.getString(numberedKey("InvId", n)); !id.empty() && id != soldMarker)
                owned.push_back(id);
        cmd("press Navigation.InventoryPanel");
        if (!owned.empty() && cmd("click @Inventory.inventorySlots/**/" +
                                  owned[static_cast<size_t>(below(static_cast<int>(owned.size())))])
                                  .empty())
            cmd("press CasesSort.SellThisItem");
    } else if (roll < 85) {
        cmd("press Navigation.StorePanel");
        cmd("press Navigation.BuyKeyButton " + std::to_string(c));
    } else if (roll < 93) {
        cmd("press IAP_Rewarded.GetMoney");
        cmd("press IAP_Rewarded.ShowRewardedAd");
        cmd("host onVideoComplete");
    } else if (roll < 95) {
        cmd("press Navigation.ProfilePanel");
        cmd("press Navigation.ClearSaves");
    } else if (roll < 98) {
        cmd("reload " + std::to_string(below(2)));
    } else {
        stop();
        start();
        return; // the next check sees the file as the restart found it
    }
    wait(1 + below(3));
}

void Monkey::event() {
    if (o.trade) tradeEvent();
    else
        randomEvent();
    game->host().clear();
    if (game->engine().quitRequested()) {
        note("the game quit");
        stop();
        start();
    }
}

// Each restart is checked twice, before its first frames and after them, so a fault in the file
// left behind is told apart from one made by starting up.
std::vector<std::string> Monkey::run() {
    start();
    long lastStart = sessions;
    if (auto p = check("as the game found the file"); !p.empty()) return p;
    // The start-up frames create what a first start creates.
    wait(2);
    // Taken before the next check, because the books measure the balance from this value.
    catalogue.startBalance = game->settings().getFloat("Balance");
    if (auto p = check("after start-up"); !p.empty()) return p;
    while (done < o.events) {
        // Counted before the event is played, so its notes and any report carry its own number,
        // from 1 up.
        ++done;
        // An exception out of the frame loop ends the real game.
        try {
            event();
        } catch (const std::exception& e) {
            return report("the game failed with \"" + std::string(e.what()) + "\"", {});
        }
        // The event may have restarted the game by choice or after a quit; the session count shows
        // both.
        if (sessions != lastStart) {
            lastStart = sessions;
            if (auto p = check("as the restarted game found the file"); !p.empty()) return p;
            wait(2);
        }
        if (auto p = check("after the event"); !p.empty()) return p;
        game->engine().log().clear();
    }
    return {};
}

} // namespace cr
