#pragma once

namespace cr {

// `caseroll odds [--case N] [--openings N] [--seed N]`: real openings, headless, at the
// fixed step; prints the share of drops per rarity level and per weapon with 95 % intervals.
int runOdds(int argc, char** argv);

} // namespace cr
