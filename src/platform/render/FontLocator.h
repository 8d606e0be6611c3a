#pragma once
#include <optional>
#include <string>

namespace cr {

struct FontFile {
    std::string path;
    int index = 0; // face within a collection (.ttc)
};

// The one font the game draws all text with: the file named by the environment variable
// CASEROLL_FONT, else fontconfig's best match with Simplified Chinese coverage (such fonts
// carry Latin too). Throws std::runtime_error when there is none, or fontconfig cannot be
// loaded.
FontFile locateFont();

// The file CASEROLL_FONT names, when it is set; throws std::runtime_error when it names no
// regular file. Both locators start with it.
std::optional<FontFile> chosenFont();

// The installed font that fontconfig matches for `name` ("DejaVu Sans", "DejaVu Sans:bold"),
// only when it is of the family asked for: nothing for a family that is not installed. Throws
// std::runtime_error when fontconfig cannot be loaded.
std::optional<FontFile> findFont(const std::string& name);

} // namespace cr
