#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace cr {

struct OddsRun {
    std::filesystem::path assets;
    long caseIndex = 0;
    long openings = 10000;
    uint64_t seed = 0;
    unsigned jobs = 1; // engines, each on its own thread
};

// Real openings, headless, at the fixed step, spread over `jobs` engines; returns the table
// of drops per rarity level and per weapon with 95 % intervals. Opening n draws from a
// stream seeded by (seed, n), so the table depends on the seed alone, not on `jobs`.
// `progress` is called now and then on the calling thread with the openings done so far.
// Throws std::invalid_argument for a case the catalogue does not have and
// std::runtime_error for an opening that does not stop.
std::string oddsTable(const OddsRun& run, const std::function<void(long)>& progress = {});

// `caseroll odds [--case N] [--openings N] [--seed N] [--jobs N]`: prints oddsTable; --jobs
// defaults to the number of cores.
int runOdds(int argc, char** argv);

} // namespace cr
