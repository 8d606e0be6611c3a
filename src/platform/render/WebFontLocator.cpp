#include "platform/render/FontLocator.h"

#include <strings.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace cr {

namespace {

// A page has no fontconfig: its fonts are the files packaged into CASEROLL_WEB_FONTS, named
// here as a fontconfig query would name them.
struct PageFont {
    const char* name;
    const char* file;
    int index;
};

const PageFont pageFonts[] = {
    {"WenQuanYi Micro Hei", "wqy-microhei.ttf", 0}, // cut to the game's characters
    {"DejaVu Sans", "DejaVuSans.ttf", 0},
    {"DejaVu Sans:bold", "DejaVuSans-Bold.ttf", 0},
};

FontFile pageFont(const PageFont& font) { return {std::string(CASEROLL_WEB_FONTS) + "/" + font.file, font.index}; }

} // namespace

FontFile locateFont() {
    if (auto chosen = chosenFont()) return *chosen;
    FontFile game = pageFont(pageFonts[0]);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(game.path, ec))
        throw std::runtime_error("the page's font " + game.path + " is missing from its files");
    return game;
}

std::optional<FontFile> findFont(const std::string& name) {
    for (const PageFont& font : pageFonts)
        if (strcasecmp(font.name, name.c_str()) == 0) return pageFont(font);
    return std::nullopt;
}

} // namespace cr
