/*
 * Measures drop shares by running real openings on several threads and prints them as a table or
 * as JSON. measureOdds loads the catalogue, picks the cases and hands them to Workers, whose
 * threads claim batches from a shared counter, count into tallies of their own and merge those
 * under a lock when they end. The merged tallies are then matched with the catalogue's weapons by
 * item id. An error in one thread stops the others and is thrown again in the calling thread,
 * where runOdds turns it into an exit code.
 */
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

#include <unistd.h>
#include <vector>

#include "app/AssetsPath.h"
#include "app/CommandLine.h"
#include "app/Format.h"
#include "app/FrameLoop.h"
#include "app/Numbers.h"
#include "app/Opener.h"
#include "game/Catalogue.h"
#include "game/Rarity.h"
#include "platform/core/Random.h"
#include "platform/resources/Resources.h"

namespace cr {
namespace {

// Wilson score interval: sound at shares near 0, which the rare levels are.
std::pair<double, double> interval95(long hits, long n) {
    // No openings give an empty interval instead of a division by zero.
    if (n == 0) return {0, 0};
    // z is the two-sided 95 % point of the normal distribution. With 0 hits in 10000, centre and
    // half are equal, and the interval runs from 0 to about 0.038 %; a plain normal interval would
    // shrink to a single point there.
    const double z = 1.959964, p = static_cast<double>(hits) / n, nn = static_cast<double>(n);
    double centre = (p + z * z / (2 * nn)) / (1 + z * z / nn);
    double half = z * std::sqrt(p * (1 - p) / nn + z * z / (4 * nn * nn)) / (1 + z * z / nn);
    return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

// The drops of one item id, and of them those per condition and the tallied ones.
struct ItemTally {
    long drops = 0;
    // Indexed like Grading::conditions; empty until a drop with an id is counted.
    std::vector<long> conditions;
    long tallied = 0;

    void add(const ItemTally& o) {
        drops += o.drops;
        // The two vectors can differ in length, as one that has counted nothing is still empty.
        // Growing to the longer first keeps the loop inside both.
        conditions.resize(std::max(conditions.size(), o.conditions.size()));
        for (size_t k = 0; k < o.conditions.size(); ++k) conditions[k] += o.conditions[k];
        tallied += o.tallied;
    }
};

struct Tally {
    std::map<std::string, ItemTally> byItem;
    long frames = 0;
    double paid = 0; // the drops' own prices together

    void add(const Tally& o) {
        for (const auto& [id, n] : o.byItem) byItem[id].add(n);
        frames += o.frames;
        paid += o.paid;
    }
};

// What one opening adds to its case's figures.
void count(const Opened& opened, const Grading& g, Tally& into) {
    into.frames += opened.frames;
    ItemTally& item = into.byItem[opened.itemName];
    ++item.drops;
    // An opening without an id still counts its frames and a drop under its item name, but adds no
    // price, condition or tallied mark. The conditions can therefore sum to less than the drops.
    if (!opened.id) return;
    into.paid += opened.price;
    item.conditions.resize(g.conditions.size());
    ++item.conditions[static_cast<size_t>(opened.identity.condition(g))];
    item.tallied += opened.identity.tallied;
}

// The openings go out in batches to whichever worker is free; every opening has its own
// stream, so who runs it does not matter.
class Workers {
public:
    // Members are initialised in the order of their declaration, so `totals` takes its size from
    // the member `cases`, already filled; `c` has been moved from by then. `run` and `grading` are
    // kept as references and have to outlive the object.
    Workers(const OddsRun& r, const Grading& g, std::vector<int32_t> c)
        : run(r), grading(g), cases(std::move(c)), totals(cases.size()) {}

    std::vector<Tally> runAll(const std::function<void(long)>& progress) {
        const long all = run.openings * static_cast<long>(cases.size());
        // Never more threads than openings, and never none: 3 openings with 8 jobs start 3
        // threads, 1000 openings start 8.
        unsigned jobs = std::clamp<long>(all, 1, std::max(1u, run.jobs));
        std::vector<std::thread> threads;
        for (unsigned j = 0; j < jobs; ++j) threads.emplace_back([this, all] { work(all); });
        {
            std::unique_lock hold(lock);
            while (finished < jobs) {
                // The timeout lets progress be reported while no worker has ended. The callback
                // runs on the calling thread with the lock held, so a slow one holds up workers
                // that want to merge.
                changed.wait_for(hold, std::chrono::milliseconds(500));
                if (progress) progress(done.load());
            }
        }
        // After the joins no other thread touches `failure` or `totals`, so both are read without
        // the lock. A failure discards the counts gathered so far.
        for (auto& t : threads) t.join();
        if (failure) throw std::runtime_error(*failure);
        return totals;
    }

private:
    static constexpr long batch = 64;

    // Opening i is opening i % openings of the (i / openings)-th case measured.
    void work(long all) {
        std::vector<Tally> mine(cases.size());
        std::optional<std::string> failed;
        try {
            // Each worker has an opener of its own, built inside the try so that an error while
            // setting it up is reported like one from an opening.
            Opener opener(run.assets);
            // The atomic add gives each batch to one worker. With 100 openings the claims are 0 to
            // 63 and 64 to 99; a claim that starts at 128 or later ends its worker's loop. `stop`
            // is looked at between batches, so a batch already begun runs to its end unless it
            // throws.
            for (long first; !stop && (first = next.fetch_add(batch)) < all;) {
                long last = std::min(all, first + batch);
                for (long i = first; i < last; ++i) {
                    // With 1000 openings a case, i = 2500 is opening 500 of cases[2]. The seed
                    // below uses the catalogue's number cases[c] and not the position c, so a case
                    // measured alone gets the same draws as among all cases under the same run
                    // seed.
                    size_t c = static_cast<size_t>(i / run.openings);
                    // Opening n of case c draws from the stream seeded by (seed, c, n).
                    const uint64_t seed =
                        Random::streamSeed(Random::streamSeed(run.seed, static_cast<uint64_t>(cases[c])),
                                           static_cast<uint64_t>(i % run.openings));
                    count(opener.open(cases[c], seed), grading, mine[c]);
                }
                done += last - first;
            }
        } catch (const std::exception& e) {
            // An exception that left the thread's function would end the whole program, so its
            // text is kept here for runAll to throw.
            failed = e.what();
            stop = true;
        }
        // Failed workers come through here too: without their step of `finished`, runAll would
        // wait for ever. Of several failures the first to arrive is kept.
        std::lock_guard hold(lock);
        for (size_t c = 0; c < cases.size(); ++c) totals[c].add(mine[c]);
        if (failed && !failure) failure = failed;
        ++finished;
        changed.notify_all();
    }

    const OddsRun& run;
    const Grading& grading;
    const std::vector<int32_t> cases;
    std::atomic<long> next{0};
    std::atomic<long> done{0};
    std::atomic<bool> stop{false};
    std::mutex lock;
    std::condition_variable changed;
    // `finished`, `totals` and `failure` are changed by the workers under `lock`; the three
    // atomics above are used without it.
    unsigned finished = 0;
    std::vector<Tally> totals;
    std::optional<std::string> failure;
};

} // namespace

OddsMeasured measureOdds(const OddsRun& run, const std::function<void(long)>& progress) {
    // The catalogue's names, read once here; the workers check nothing but their openings.
    const Catalogue catalogue = Catalogue::load(Resources(run.assets), Catalogue::shippedFile);
    const long count = static_cast<long>(catalogue.cases.size());
    // Checked before the number is narrowed to 32 bits and before any thread starts. The exception
    // type matters: runOdds answers this one with exit code 2.
    if (run.caseIndex && (*run.caseIndex < 0 || *run.caseIndex >= count))
        throw std::invalid_argument(format("no case %ld (the catalogue has %ld)", *run.caseIndex, count));
    std::vector<int32_t> cases;
    // With case 3 chosen the loop runs for 3 alone; without a choice it runs from 0 to count - 1.
    for (long c = run.caseIndex.value_or(0); c < (run.caseIndex ? *run.caseIndex + 1 : count); ++c)
        cases.push_back(static_cast<int32_t>(c));
    std::vector<Tally> tallies = Workers(run, catalogue.grading, cases).runAll(progress);

    OddsMeasured out;
    out.odds.seed = run.seed;
    out.grading = catalogue.grading;
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& c = catalogue.cases[static_cast<size_t>(cases[i])];
        CaseOdds odds;
        odds.caseIndex = cases[i];
        odds.caseName = c.caseName;
        odds.openings = run.openings;
        odds.keyPrice = c.keyPrice;
        // The mean price of a drop per opening. The division needs at least one opening, which the
        // command line's range ensures.
        odds.expectedReturn = tallies[i].paid / static_cast<double>(run.openings);
        for (int l = 0; l < 5; ++l)
            for (size_t w = 0; w < c.level(l)->size(); ++w) {
                // A weapon that never dropped has no entry and gets an empty tally, grown to the
                // full number of conditions so that its row shows zeros in each column.
                auto hit = tallies[i].byItem.find(fillItemId(cases[i], l, static_cast<int32_t>(w)));
                ItemTally item = hit == tallies[i].byItem.end() ? ItemTally() : hit->second;
                item.conditions.resize(catalogue.grading.conditions.size());
                // Only the conditions are moved out of `item`; its drops are still read for the
                // level's sum below.
                odds.weapons[static_cast<size_t>(l)].push_back(
                    {(*c.level(l))[w].itemName, item.drops, std::move(item.conditions), item.tallied});
                odds.levelDrops[static_cast<size_t>(l)] += item.drops;
            }
        out.odds.cases.push_back(std::move(odds));
        // 3,000,000 frames over 10000 openings are 300 frames each, or 5 seconds at 60 frames a
        // second.
        out.meanRollSeconds.push_back(static_cast<double>(tallies[i].frames) * frameStep /
                                      static_cast<double>(run.openings));
    }
    return out;
}

std::string oddsTable(const OddsMeasured& measured) {
    std::string out;
    for (size_t i = 0; i < measured.odds.cases.size(); ++i) {
        const CaseOdds& c = measured.odds.cases[i];
        if (i > 0) out += "\n";
        out += format("case %d \"%s\": %ld openings, mean roll %.2f s\n\n", c.caseIndex, c.caseName.c_str(), c.openings,
                      measured.meanRollSeconds[i]);
        out += format("%-8s %8s %8s   %s\n", "level", "drops", "share", "95% interval");
        for (int l = 0; l < 5; ++l) {
            // Shares and bounds are fractions of all the case's openings, multiplied by 100 when
            // printed.
            auto [lo, hi] = interval95(c.levelDrops[static_cast<size_t>(l)], c.openings);
            out += format("%-8s %8ld %7.3f%%   %.3f%% - %.3f%%\n", rarityNames[l], c.levelDrops[static_cast<size_t>(l)],
                          100 * c.levelShare(l), 100 * lo, 100 * hi);
        }
        out += format("\n%-10s %-34s %8s %8s   %s\n", "item", "weapon", "drops", "share", "95% interval");
        for (int l = 0; l < 5; ++l)
            for (size_t w = 0; w < c.weapons[static_cast<size_t>(l)].size(); ++w) {
                const CaseOdds::Weapon& weapon = c.weapons[static_cast<size_t>(l)][w];
                auto [lo, hi] = interval95(weapon.drops, c.openings);
                out += format("%-10s %-34s %8ld %7.3f%%   %.3f%% - %.3f%%\n",
                              fillItemId(c.caseIndex, l, static_cast<int32_t>(w)).c_str(), weapon.name.c_str(),
                              weapon.drops, 100 * c.weaponShare(l, w), 100 * lo, 100 * hi);
            }
        out += "\nof each weapon's drops:\n";
        out += format("%-10s", "item");
        // These headings stand over the right columns because measureOdds gave each weapon's
        // conditionDrops the length and order of this list.
        for (const Condition& k : measured.grading.conditions) out += format(" %10s", k.name.c_str());
        out += format(" %10s\n", measured.grading.tallied.name.c_str());
        for (int l = 0; l < 5; ++l)
            for (size_t w = 0; w < c.weapons[static_cast<size_t>(l)].size(); ++w) {
                const CaseOdds::Weapon& weapon = c.weapons[static_cast<size_t>(l)][w];
                out += format("%-10s", fillItemId(c.caseIndex, l, static_cast<int32_t>(w)).c_str());
                for (size_t k = 0; k < weapon.conditionDrops.size(); ++k)
                    out += format(" %9.2f%%", 100 * weapon.conditionShare(k));
                out += format(" %9.2f%%\n", 100 * weapon.talliedShare());
            }
    }
    return out;
}

namespace {

struct OddsArgs {
    long openings = 10000;
    // hardware_concurrency may return 0 when the number of cores is unknown; one thread is used
    // then.
    long jobs = std::max(1u, std::thread::hardware_concurrency());
    // Optional, so that a given --case 0 can be told from none: the first conflicts with --all,
    // the second means case 0.
    std::optional<long> caseIndex;
    std::optional<uint64_t> seed;
    bool all = false;
    bool json = false;
};

CommandLine oddsCommandLine(OddsArgs& a) {
    CommandLine c("odds", "[OPTIONS]",
                  "Real openings, headless, at the game's fixed step: the drops per rarity level and per\n"
                  "weapon, with 95 % intervals. Progress goes to standard error when it is a terminal.");
    c.value("case", "N", "the case to open (default 0)", "a case number from 0",
            wholeNumberInto<long>(a.caseIndex, 0, 1000000))
        .flag("all", "every case of the catalogue", a.all)
        // A billion openings take hours already; more is a slip of the keyboard.
        .value("openings", "N", "openings of each case (default 10000)", "a whole number from 1 to 1000000000",
               wholeNumberInto(a.openings, 1, 1000000000))
        .value("seed", "N", "repeatable draws (default: from the clock)",
               "a whole number from 0 to 18446744073709551615", wholeNumberInto<uint64_t>(a.seed, 0, UINT64_MAX))
        .value("jobs", "N", "engines on threads of their own (default: one a core)",
               "a number of threads from 1 to 1024", wholeNumberInto(a.jobs, 1, 1024))
        .flag("json", "the figures as the odds panel reads them", a.json);
    return c;
}

} // namespace

std::string oddsUsage() {
    OddsArgs unused;
    return oddsCommandLine(unused).usage();
}

int runOdds(int argc, char** argv) {
    OddsArgs a;
    CommandLine c = oddsCommandLine(a);
    const auto words = [&]() -> std::string {
        if (!c.words.empty()) return "unexpected argument " + c.words.front();
        return a.all && a.caseIndex ? "--case and --all exclude each other" : "";
    };
    if (auto exit = c.parseOrExit(argc, argv, 2, words)) return *exit;
    OddsRun run;
    run.assets = findAssets();
    run.caseIndex = a.all ? std::nullopt : std::optional<long>(a.caseIndex.value_or(0));
    run.openings = a.openings;
    // A seed taken from the clock is printed with the closing line, so the same draws can be had
    // again with --seed.
    run.seed = a.seed ? *a.seed : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    run.jobs = static_cast<unsigned>(a.jobs);
    // A log or a pipe takes the figures, not a line redrawn twice a second.
    const bool terminal = isatty(STDERR_FILENO) == 1;
    try {
        OddsMeasured measured = measureOdds(run, [&](long done) {
            if (terminal) std::fprintf(stderr, "\rodds: %ld openings", done);
        });
        // Goes to the error stream, which leaves standard output to the table or the JSON alone.
        std::fprintf(stderr, "%sodds: %ld openings of each of %zu cases, seed %llu\n", terminal ? "\r" : "", a.openings,
                     measured.odds.cases.size(), static_cast<unsigned long long>(run.seed));
        std::fputs((a.json ? measured.odds.json() : oddsTable(measured)).c_str(), stdout);
    } catch (const std::invalid_argument& e) {
        // Caught ahead of std::exception, its base. Errors from the workers arrive as
        // std::runtime_error whatever they were, and so end in exit code 1.
        std::fprintf(stderr, "caseroll odds: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%scaseroll odds: %s\n", terminal ? "\n" : "", e.what());
        return 1;
    }
    return 0;
}

} // namespace cr
