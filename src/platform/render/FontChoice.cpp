/*
 * Reads the font override from the environment and checks it before use.
 */
#include "platform/render/FontLocator.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace cr {

std::optional<FontFile> chosenFont() {
    const char* chosen = std::getenv("CASEROLL_FONT");
    if (!chosen || !*chosen) return std::nullopt;
    // With an error code, a failed file check returns false and reaches the throw below.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(chosen, ec))
        throw std::runtime_error(std::string("CASEROLL_FONT is set to ") + chosen + ", which is not a font file");
    return FontFile{chosen, 0};
}

} // namespace cr
