#include "app/Odds.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "app/AssetsPath.h"
#include "game/CasesSort.h"
#include "game/SavedState.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/resources/Resources.h"
#include "platform/scene/SceneLoader.h"
#include "platform/storage/MemorySettingsStore.h"
#include "platform/storage/Settings.h"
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

bool number(const char* text, long& out) {
    char* end = nullptr;
    out = std::strtol(text, &end, 10);
    return *text && !*end;
}

} // namespace

int runOdds(int argc, char** argv) {
    long caseIndex = 0, openings = 10000, seed = -1;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        long* target = a == "--case" ? &caseIndex : a == "--openings" ? &openings : a == "--seed" ? &seed : nullptr;
        if (!target || i + 1 >= argc || !number(argv[++i], *target) || *target < 0) {
            std::fprintf(stderr, "usage: caseroll odds [--case N] [--openings N] [--seed N]\n");
            return 2;
        }
    }
    Resources::setRoot(findAssets());
    if (seed >= 0) Random::seed(static_cast<uint64_t>(seed));
    else Random::seed(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));

    MemorySettingsStore store;
    setSettings(&store);
    Log::setEcho(false);
    Engine engine;
    engine.layoutSystem = [&] { layoutTree(engine); };

    // One pristine screen, kept asleep; every opening runs on a fresh copy of it, as every
    // opening in the game runs on a freshly loaded screen.
    Object* holder = engine.createObject("Pristine");
    holder->setActive(false);
    auto loaded = SceneLoader::load("scenes/odds.json");
    Object* pristine = loaded[0].get();
    engine.addRoots(std::move(loaded));
    pristine->setParent(holder, false);
    const CasesSort& catalogue = *pristine->getComponent<CasesSort>();
    if (caseIndex >= static_cast<long>(catalogue.casesList.size())) {
        std::fprintf(stderr, "caseroll odds: no case %ld (the catalogue has %zu)\n", caseIndex, catalogue.casesList.size());
        return 2;
    }

    const float step = 1.f / 60;
    std::map<std::string, long> byItem;
    long byLevel[5] = {};
    double totalSeconds = 0;
    auto lastReport = std::chrono::steady_clock::now();
    for (long n = 0; n < openings; ++n) {
        Object* screen = engine.instantiate(*pristine, pristine->worldPosition(), nullptr);
        store.setInt(numberedKey("key", static_cast<int32_t>(caseIndex)), 1);
        engine.frame(step); // the screen's start-up
        CasesSort& cs = *screen->getComponent<CasesSort>();
        cs.caseOpenButton(static_cast<int32_t>(caseIndex));
        long frames = 0;
        while (!cs.dropedWeaponPanel->activeSelf()) {
            engine.frame(step);
            if (++frames > 60L * 120) {
                std::fprintf(stderr, "caseroll odds: opening %ld did not stop within 120 s\n", n);
                return 1;
            }
        }
        totalSeconds += static_cast<double>(frames) * step;
        std::string id = cs.checkSprite->object().name;
        ++byItem[id];
        if (auto p = parseItemId(id); p && p->level >= 0 && p->level < 5) ++byLevel[p->level];
        engine.destroy(*screen);
        Log::clear();

        auto now = std::chrono::steady_clock::now();
        if (now - lastReport > std::chrono::milliseconds(500) || n + 1 == openings) {
            std::fprintf(stderr, "\rodds: %ld / %ld openings", n + 1, openings);
            lastReport = now;
        }
    }
    std::fprintf(stderr, "\n");

    const char* levels[5] = {"blue", "purple", "pink", "red", "gold"};
    const auto& c = catalogue.casesList[static_cast<size_t>(caseIndex)];
    std::printf("case %ld \"%s\": %ld openings, mean roll %.2f s\n\n", caseIndex, c.caseName.c_str(), openings,
                openings ? totalSeconds / static_cast<double>(openings) : 0.0);
    std::printf("%-8s %8s %8s   %s\n", "level", "drops", "share", "95% interval");
    for (int l = 0; l < 5; ++l) {
        auto [lo, hi] = interval95(byLevel[l], openings);
        std::printf("%-8s %8ld %7.3f%%   %.3f%% - %.3f%%\n", levels[l], byLevel[l],
                    100.0 * static_cast<double>(byLevel[l]) / static_cast<double>(std::max(1L, openings)), 100 * lo, 100 * hi);
    }
    std::printf("\n%-10s %-34s %8s %8s   %s\n", "item", "weapon", "drops", "share", "95% interval");
    for (int l = 0; l < 5; ++l) {
        const auto& list = *c.level(l);
        for (size_t w = 0; w < list.size(); ++w) {
            std::string id = fillItemId(static_cast<int32_t>(caseIndex), l, static_cast<int32_t>(w));
            long hits = byItem.count(id) ? byItem[id] : 0;
            auto [lo, hi] = interval95(hits, openings);
            std::printf("%-10s %-34s %8ld %7.3f%%   %.3f%% - %.3f%%\n", id.c_str(), list[w].itemName.c_str(), hits,
                        100.0 * static_cast<double>(hits) / static_cast<double>(std::max(1L, openings)), 100 * lo, 100 * hi);
        }
    }
    setSettings(nullptr);
    return 0;
}

} // namespace cr
