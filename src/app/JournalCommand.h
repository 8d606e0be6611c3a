#pragma once
// `caseroll journal [OPTIONS]`: the luck journal's figures and rows, or the rows as CSV.
#include <string>

#include "app/SaveFile.h"
#include "game/Journal.h"

namespace cr {

// The figures `f` over `rows`, as the profile's journal shows them, then one line per row.
std::string journalText(const Journal& rows, const JournalFigures& f, float balanceNow, const SaveRules& rules);
// A header line, then one line per row; fields with a comma or a quote are quoted.
std::string journalCsv(const Journal& rows, const SaveRules& rules);

// Returns the exit code; file errors throw std::runtime_error.
int runJournal(int argc, char** argv);
std::string journalUsage();

} // namespace cr
