#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/OddsData.h"

namespace cr {

struct OddsRun {
    std::filesystem::path assets;
    std::optional<long> caseIndex = 0; // none: every case of the catalogue
    long openings = 10000;             // of each case
    uint64_t seed = 0;
    unsigned jobs = 1; // engines, each on its own thread
};

struct OddsMeasured {
    OddsData odds;
    std::vector<double> meanRollSeconds; // per case, as in odds.cases
    Grading grading;                     // the catalogue's, naming the conditions counted
};

// Real openings, headless, at the fixed step, spread over `jobs` engines: the drops per rarity
// level and per weapon of each case measured. Opening n of case c draws from a stream seeded
// by (seed, c, n), so the figures depend on the seed alone, not on `jobs`.
// `progress` is called now and then on the calling thread with the openings done so far.
// Throws std::invalid_argument for a case the catalogue does not have and
// std::runtime_error for an opening that does not stop.
OddsMeasured measureOdds(const OddsRun& run, const std::function<void(long)>& progress = {});

// The measured figures as a table, with 95 % intervals; then per weapon, of its drops, the
// share in each condition and tallied.
std::string oddsTable(const OddsMeasured& measured);

// `caseroll odds [OPTIONS]`: prints the table, or with --json the data the odds panel reads;
// --jobs defaults to the number of cores.
int runOdds(int argc, char** argv);
std::string oddsUsage();

} // namespace cr
