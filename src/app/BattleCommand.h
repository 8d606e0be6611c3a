#pragma once
// `caseroll battle [OPTIONS]`: one case battle against bots, headless, through the openings
// the game plays.
#include <string>

#include "game/Battle.h"
#include "game/Catalogue.h"

namespace cr {

class Opener;

// Fills `battle`'s seats: every seat's opening of every round a real one on `opener`, with
// its own draws (Battle::drawSeed). Throws std::invalid_argument for a setup that is not
// valid() and std::runtime_error for an opening that does not stop.
void playBattle(Opener& opener, Battle& battle);

// The battle as `--json` writes it: the setup, `seats` (seat 0 the player's), each with its
// `drops` and `total`, and `winner`, the winning seat's index.
std::string battleJson(const Battle& battle, const Catalogue& catalogue);
// The same as lines to read.
std::string battleText(const Battle& battle, const Catalogue& catalogue);

int runBattle(int argc, char** argv);
std::string battleUsage();

} // namespace cr
