#pragma once
#include <string>

namespace cr {

struct FontFile {
    std::string path;
    int index = 0; // face within a collection (.ttc)
};

// The one font the game draws all text with: the file named by the environment variable
// CASEROLL_FONT, else fontconfig's best match with Simplified Chinese coverage (such fonts
// carry Latin too). Throws std::runtime_error when there is none.
FontFile locateFont();

} // namespace cr
