#pragma once
#include <filesystem>
#include <string>

namespace cr {

// `caseroll extract-texts [--out FILE]`: loads every scene of the build list headless with the
// language manager's printTextArrr on, and writes a row with an empty Chinese column for every
// label text that the phrase table does not hold yet (default file: languageconfig.txt in the
// current folder). Returns the exit code; file and content errors throw std::runtime_error.
int runExtractTexts(int argc, char** argv);
std::string extractTextsUsage();

// The texts of the scenes under `assets` missing from its table, as rows in `file`; returns how
// many.
int extractTexts(const std::filesystem::path& assets, const std::string& file);

} // namespace cr
