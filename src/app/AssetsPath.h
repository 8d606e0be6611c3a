#pragma once
#include <filesystem>

namespace cr {

// The content folder: CASEROLL_ASSETS when set, else the one installed beside the executable
// (PREFIX/share/caseroll/assets for PREFIX/bin/caseroll), else the source tree's.
std::filesystem::path findAssets();

} // namespace cr
