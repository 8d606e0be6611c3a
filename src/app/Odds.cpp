#include "app/Odds.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/AssetsPath.h"
#include "app/Numbers.h"
#include "game/CasesSort.h"
#include "game/SavedState.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/resources/Resources.h"
#include "platform/scene/SceneLoader.h"
#include "platform/storage/MemorySettingsStore.h"
#include "platform/storage/SettingsStore.h"
#include "platform/ui/Layout.h"

namespace cr {
namespace {

// Wilson score interval: sound at shares near 0, which the rare levels are.
std::pair<double, double> interval95(long hits, long n) {
    if (n == 0) return {0, 0};
    const double z = 1.959964, p = static_cast<double>(hits) / n, nn = static_cast<double>(n);
    double centre = (p + z * z / (2 * nn)) / (1 + z * z / nn);
    double half = z * std::sqrt(p * (1 - p) / nn + z * z / (4 * nn * nn)) / (1 + z * z / nn);
    return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

std::string format(const char* pattern, auto... values) {
    std::string line(static_cast<size_t>(std::snprintf(nullptr, 0, pattern, values...)), '\0');
    std::snprintf(line.data(), line.size() + 1, pattern, values...);
    return line;
}

struct Tally {
    std::map<std::string, long> byItem;
    long byLevel[5] = {};
    long frames = 0;

    void add(const Tally& o) {
        for (const auto& [id, n] : o.byItem) byItem[id] += n;
        for (int l = 0; l < 5; ++l) byLevel[l] += o.byLevel[l];
        frames += o.frames;
    }
};

constexpr float step = 1.f / 60;

// One engine with its own store and a pristine screen, kept asleep; every opening runs on a
// fresh copy of it, as every opening in the game runs on a freshly loaded screen. An engine
// lives on one thread: each worker makes its own.
class Opener {
public:
    explicit Opener(const OddsRun& r) : run(r), engine(Resources(r.assets)), storeIn(engine.install(store)) {
        engine.log().setEcho(false);
        engine.layoutSystem = [this] { layoutTree(engine); };
        Object* holder = engine.createObject("Pristine");
        holder->setActive(false);
        auto loaded = SceneLoader::load(engine.resources(), "scenes/odds.json");
        pristine = loaded[0].get();
        engine.addRoots(std::move(loaded));
        pristine->setParent(holder, false);
    }

    const CasesSort& catalogue() const { return *pristine->getComponent<CasesSort>(); }

    // Throws std::runtime_error when the roll does not stop.
    void open(long n, Tally& into) {
        engine.random().seed(Random::streamSeed(run.seed, static_cast<uint64_t>(n)));
        Object* screen = engine.instantiate(*pristine, pristine->worldPosition(), nullptr);
        store.setInt(numberedKey("key", static_cast<int32_t>(run.caseIndex)), 1);
        engine.frame(step); // the screen's start-up
        CasesSort& cs = *screen->getComponent<CasesSort>();
        cs.caseOpenButton(static_cast<int32_t>(run.caseIndex));
        long frames = 0;
        while (!cs.dropedWeaponPanel->activeSelf()) {
            engine.frame(step);
            if (++frames > 60L * 120) throw std::runtime_error(format("opening %ld did not stop within 120 s", n));
        }
        into.frames += frames;
        std::string id = cs.checkSprite->object().name;
        ++into.byItem[id];
        if (auto p = parseItemId(id); p && p->level >= 0 && p->level < 5) ++into.byLevel[p->level];
        engine.destroy(*screen);
        engine.log().clear();
        // Nothing of one opening goes to the next: not its counters, nor its journal row, which
        // would otherwise pile up over a long run.
        store.deleteAll();
    }

private:
    const OddsRun& run;
    MemorySettingsStore store;
    Engine engine;
    Engine::Installed storeIn;
    Object* pristine = nullptr;
};

// The openings go out in batches to whichever worker is free; every opening has its own
// stream, so who runs it does not matter.
class Workers {
public:
    explicit Workers(const OddsRun& r) : run(r) {}

    Tally runAll(const std::function<void(long)>& progress) {
        unsigned jobs = std::clamp<long>(run.openings, 1, std::max(1u, run.jobs));
        std::vector<std::thread> threads;
        for (unsigned j = 0; j < jobs; ++j) threads.emplace_back([this] { work(); });
        {
            std::unique_lock hold(lock);
            while (finished < jobs) {
                changed.wait_for(hold, std::chrono::milliseconds(500));
                if (progress) progress(done.load());
            }
        }
        for (auto& t : threads) t.join();
        if (failure) throw std::runtime_error(*failure);
        return total;
    }

private:
    static constexpr long batch = 64;

    void work() {
        Tally mine;
        std::optional<std::string> failed;
        try {
            Opener opener(run);
            for (long first; !stop && (first = next.fetch_add(batch)) < run.openings;) {
                long last = std::min(run.openings, first + batch);
                for (long n = first; n < last; ++n) opener.open(n, mine);
                done += last - first;
            }
        } catch (const std::exception& e) {
            failed = e.what();
            stop = true;
        }
        std::lock_guard hold(lock);
        total.add(mine);
        if (failed && !failure) failure = failed;
        ++finished;
        changed.notify_all();
    }

    const OddsRun& run;
    std::atomic<long> next{0};
    std::atomic<long> done{0};
    std::atomic<bool> stop{false};
    std::mutex lock;
    std::condition_variable changed;
    unsigned finished = 0;
    Tally total;
    std::optional<std::string> failure;
};

} // namespace

std::string oddsTable(const OddsRun& run, const std::function<void(long)>& progress) {
    // The catalogue's names, read once here; the workers check nothing but their openings.
    Opener names(run);
    const CasesSort& catalogue = names.catalogue();
    if (run.caseIndex >= static_cast<long>(catalogue.casesList.size()))
        throw std::invalid_argument(format("no case %ld (the catalogue has %zu)", run.caseIndex, catalogue.casesList.size()));
    Tally t = Workers(run).runAll(progress);

    const long openings = run.openings;
    const double per = 1.0 / static_cast<double>(std::max(1L, openings));
    const char* levels[5] = {"blue", "purple", "pink", "red", "gold"};
    const auto& c = catalogue.casesList[static_cast<size_t>(run.caseIndex)];
    std::string out = format("case %ld \"%s\": %ld openings, mean roll %.2f s\n\n", run.caseIndex, c.caseName.c_str(),
                             openings, openings ? static_cast<double>(t.frames) * step * per : 0.0);
    out += format("%-8s %8s %8s   %s\n", "level", "drops", "share", "95% interval");
    for (int l = 0; l < 5; ++l) {
        auto [lo, hi] = interval95(t.byLevel[l], openings);
        out += format("%-8s %8ld %7.3f%%   %.3f%% - %.3f%%\n", levels[l], t.byLevel[l], 100.0 * static_cast<double>(t.byLevel[l]) * per,
                      100 * lo, 100 * hi);
    }
    out += format("\n%-10s %-34s %8s %8s   %s\n", "item", "weapon", "drops", "share", "95% interval");
    for (int l = 0; l < 5; ++l) {
        const auto& list = *c.level(l);
        for (size_t w = 0; w < list.size(); ++w) {
            std::string id = fillItemId(static_cast<int32_t>(run.caseIndex), l, static_cast<int32_t>(w));
            long hits = t.byItem.count(id) ? t.byItem[id] : 0;
            auto [lo, hi] = interval95(hits, openings);
            out += format("%-10s %-34s %8ld %7.3f%%   %.3f%% - %.3f%%\n", id.c_str(), list[w].itemName.c_str(), hits,
                          100.0 * static_cast<double>(hits) * per, 100 * lo, 100 * hi);
        }
    }
    return out;
}

int runOdds(int argc, char** argv) {
    long caseIndex = 0, openings = 10000, jobs = std::max(1u, std::thread::hardware_concurrency());
    std::optional<uint64_t> seed;
    const auto refuse = [](const std::string& why) {
        std::fprintf(stderr, "caseroll odds: %s\nusage: caseroll odds [--case N] [--openings N] [--seed N] [--jobs N]\n",
                     why.c_str());
        return 2;
    };
    for (int i = 2; i < argc; i += 2) {
        const std::string a = argv[i];
        const bool given = i + 1 < argc;
        const std::string v = given ? argv[i + 1] : "";
        const std::string got = given ? ", got \"" + v + "\"" : ", got nothing";
        if (a == "--case") {
            auto n = wholeNumber<long>(v, 0, 1000000);
            if (!n) return refuse("--case expects a case number from 0" + got);
            caseIndex = *n;
        } else if (a == "--openings") {
            // A billion openings take hours already; more is a slip of the keyboard.
            auto n = wholeNumber<long>(v, 1, 1000000000);
            if (!n) return refuse("--openings expects a whole number from 1 to 1000000000" + got);
            openings = *n;
        } else if (a == "--seed") {
            seed = wholeNumber<uint64_t>(v, 0, UINT64_MAX);
            if (!seed) return refuse("--seed expects a whole number from 0 to " + std::to_string(UINT64_MAX) + got);
        } else if (a == "--jobs") {
            auto n = wholeNumber<long>(v, 1, 1024);
            if (!n) return refuse("--jobs expects a number of threads from 1 to 1024" + got);
            jobs = *n;
        } else {
            return refuse("unknown option " + a);
        }
    }
    OddsRun run;
    run.assets = findAssets();
    run.caseIndex = caseIndex;
    run.openings = openings;
    run.seed = seed ? *seed : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    run.jobs = static_cast<unsigned>(jobs);
    try {
        std::string table = oddsTable(run, [&](long done) { std::fprintf(stderr, "\rodds: %ld / %ld openings", done, openings); });
        std::fprintf(stderr, "\rodds: %ld / %ld openings\n", openings, openings);
        std::fputs(table.c_str(), stdout);
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "caseroll odds: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "\ncaseroll odds: %s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace cr
