/*
 * Takes a battle from command-line words to printed result. The options are parsed and
 * range-checked into plain values, `playBattle` fills the seats with one opening per seat and
 * round, and one of two writers turns the filled battle into a string. The writers only read the
 * battle, so they need it played first. A drop stores catalogue indices instead of names, so the
 * writers also need a catalogue whose indices match the one behind the openings.
 */
#include "app/BattleCommand.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "app/AssetsPath.h"
#include "app/CommandLine.h"
#include "app/Format.h"
#include "app/Opener.h"
#include "platform/resources/Resources.h"

namespace cr {

void playBattle(Opener& opener, Battle& battle) {
    if (!battle.valid()) throw std::invalid_argument("a battle has 1 to 3 bots and 1 to 5 rounds");
    // Replaces whatever an earlier run left, so a battle can be played again. Drops are then added
    // one by one, and an exception midway leaves the seats partly filled.
    battle.seats.assign(static_cast<size_t>(battle.seatCount()), {});
    for (int32_t round = 0; round < battle.rounds; ++round)
        for (int32_t seat = 0; seat < battle.seatCount(); ++seat) {
            // The seed depends on seat and round. With 3 seats and 2 rounds this runs 6 times, and
            // the drop of round 1 ends up at index 1 of its seat.
            const Opened opened = opener.open(battle.caseIndex, battle.drawSeed(seat, round));
            // Must come before the push: the id is dereferenced there, and the writers later index
            // the catalogue with it.
            if (!opened.id) throw std::runtime_error("an opening dropped " + opened.itemName + ", no catalogue weapon");
            battle.seats[static_cast<size_t>(seat)].push_back({*opened.id, opened.identity, opened.price});
        }
}

namespace {

// Halves round away from zero: 2.346 becomes 234.6, then 235, then 2.35.
double cents(double amount) { return std::round(amount * 100) / 100; }

// The indices are used as they are, so `id` must belong to this catalogue. The reference points
// into the catalogue and lives no longer than it.
const CasesSort::Item& weaponOf(const Catalogue& catalogue, const ItemId& id) {
    return (*catalogue.cases[static_cast<size_t>(id.caseIndex)].level(id.level))[static_cast<size_t>(id.weapon)];
}

const std::string& conditionName(const Catalogue& catalogue, const DropIdentity& identity) {
    return catalogue.grading.conditions[static_cast<size_t>(identity.condition(catalogue.grading))].name;
}

} // namespace

std::string battleJson(const Battle& battle, const Catalogue& catalogue) {
    using Json = nlohmann::ordered_json;
    // An explicit array, because a default Json value with nothing pushed would print as null
    // instead of [].
    Json seats = Json::array();
    for (int32_t s = 0; s < battle.seatCount(); ++s) {
        Json drops = Json::array();
        for (const Battle::Drop& d : battle.seats[static_cast<size_t>(s)])
            drops.push_back({{"item", fillItemId(d.id.caseIndex, d.id.level, d.id.weapon)},
                             {"weapon", weaponOf(catalogue, d.id).itemName},
                             {"condition", conditionName(catalogue, d.identity)},
                             {"wear", std::round(d.identity.wear * 1e6) / 1e6},
                             {"tallied", d.identity.tallied},
                             {"price", cents(d.price)}});
        // The total is rounded from `battle.total`, not summed from the rounded prices, so it can
        // differ from their sum by a cent or so.
        seats.push_back({{"seat", s}, {"bot", s > 0}, {"drops", std::move(drops)}, {"total", cents(battle.total(s))}});
    }
    // `ordered_json` keeps the keys in the order written here; plain `json` would sort them by
    // name.
    const Json out = {{"case", battle.caseIndex}, {"bots", battle.bots},
                      {"rounds", battle.rounds},  {"mode", Battle::modeName(battle.mode)},
                      {"seed", battle.seed},      {"seats", std::move(seats)},
                      {"winner", battle.winner()}};
    return out.dump(2) + "\n";
}

std::string battleText(const Battle& battle, const Catalogue& catalogue) {
    const CasesSort::Case& c = catalogue.cases[static_cast<size_t>(battle.caseIndex)];
    std::string out =
        format("battle: case %d \"%s\", %d bots, %d rounds, %s total wins, seed %llu\n", battle.caseIndex,
               c.caseName.c_str(), battle.bots, battle.rounds, battle.mode == Battle::Mode::High ? "highest" : "lowest",
               static_cast<unsigned long long>(battle.seed));
    const int32_t winner = battle.winner();
    for (int32_t s = 0; s < battle.seatCount(); ++s) {
        out += format("\nseat %d (%s)%s: total %.2f\n", s, s == 0 ? "player" : "bot", s == winner ? ", winner" : "",
                      battle.total(s));
        for (const Battle::Drop& d : battle.seats[static_cast<size_t>(s)])
            out +=
                format("  %-8s %-34s %-16s %.3f %8.2f%s\n", fillItemId(d.id.caseIndex, d.id.level, d.id.weapon).c_str(),
                       weaponOf(catalogue, d.id).itemName.c_str(), conditionName(catalogue, d.identity).c_str(),
                       d.identity.wear, d.price, d.identity.tallied ? " tallied" : "");
    }
    return out;
}

namespace {

struct BattleArgs {
    long caseIndex = 0;
    long bots = 1;
    long rounds = 1;
    std::string mode = "high";
    // Kept optional because 0 is a valid seed, so no number could mean "not given".
    std::optional<uint64_t> seed;
    bool json = false;
};

// The setters keep references into `a`, which must outlive the returned parser. The defaults
// quoted in the help are plain text and have to be changed together with those in BattleArgs.
CommandLine battleCommandLine(BattleArgs& a) {
    CommandLine c("battle", "[OPTIONS]",
                  "One case battle against bots, headless, at the game's fixed step: every seat opens the\n"
                  "case once a round with draws of its own; the best total takes every drop.");
    // The upper bound only keeps the number within int32_t; `runBattle` compares it with the real
    // number of cases once the catalogue is loaded.
    c.value("case", "N", "the case every seat opens (default 0)", "a case number from 0",
            wholeNumberInto<long>(a.caseIndex, 0, 1000000))
        .value("bots", "K", "the bots against the player (default 1)", "a number of bots from 1 to 3",
               wholeNumberInto<long>(a.bots, 1, Battle::maxBots))
        .value("rounds", "R", "cases each seat opens (default 1)", "a number of rounds from 1 to 5",
               wholeNumberInto<long>(a.rounds, 1, Battle::maxRounds))
        .value("mode", "high|low", "the highest total wins, or the lowest (default high)", "high or low",
               choiceInto(a.mode, {"high", "low"}))
        .value("seed", "S", "repeatable draws (default: from the clock)",
               "a whole number from 0 to 18446744073709551615", wholeNumberInto<uint64_t>(a.seed, 0, UINT64_MAX))
        .flag("json", "the seats, their drops and totals, and the winner as JSON", a.json);
    return c;
}

} // namespace

std::string battleUsage() {
    BattleArgs unused;
    return battleCommandLine(unused).usage();
}

int runBattle(int argc, char** argv) {
    BattleArgs a;
    CommandLine c = battleCommandLine(a);
    // Holds `c` by reference and is called after parsing, when `words` has been filled.
    const auto words = [&]() -> std::string { return c.words.empty() ? "" : "unexpected argument " + c.words.front(); };
    if (auto exit = c.parseOrExit(argc, argv, 2, words)) return *exit;
    const std::filesystem::path assets = findAssets();
    const Catalogue catalogue = Catalogue::load(Resources(assets), Catalogue::shippedFile);
    if (a.caseIndex >= static_cast<long>(catalogue.cases.size())) {
        std::fprintf(stderr, "caseroll battle: no case %ld (the catalogue has %zu)\n", a.caseIndex,
                     catalogue.cases.size());
        return 2;
    }
    Battle battle;
    battle.caseIndex = static_cast<int32_t>(a.caseIndex);
    battle.bots = static_cast<int32_t>(a.bots);
    battle.rounds = static_cast<int32_t>(a.rounds);
    // Dereferenced without a check, since the parser lets through only "high" and "low", and the
    // default is one of them.
    battle.mode = *Battle::parseMode(a.mode);
    // The chosen seed is stored in the battle and both writers print it, so a run seeded from the
    // clock can be repeated with --seed.
    battle.seed = a.seed ? *a.seed : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    Opener opener(assets);
    playBattle(opener, battle);
    // The whole text is built before anything is written, so an exception up to here leaves
    // standard output empty.
    std::fputs((a.json ? battleJson(battle, catalogue) : battleText(battle, catalogue)).c_str(), stdout);
    return 0;
}

} // namespace cr
